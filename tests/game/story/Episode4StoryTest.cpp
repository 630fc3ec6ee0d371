// The first story floors of episode 4 as shipped: the caption and Emily's first save on level 71,
// the drink locked on level 80, and the officer of level 81 who shoots Emily the moment she steps
// into his line of fire.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/PlayerPrefs.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics/Rigidbody.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/core/AssetsHolder.h"
#include "game/core/GameManagerScript.h"
#include "game/core/GameSetup.h"
#include "game/humans/PlayerScript.h"
#include "game/persistence/PrefKeys.h"
#include "game/persistence/SaveClass.h"
#include "game/story/CutSceneScript81.h"
#include "game/ui/Localization.h"
#include "tests/support/StoryRunFixture.h"

namespace {

using ash::GameObject;

using Episode4Story = ashtest::StoryRunTest;

// Level 71 on the first arrival: "Episode 4" on the fade, Emily's things saved under her name with
// Jason steered again after, the switching help held over a stopped game. A restart saves nothing.
TEST_F(Episode4Story, Level71ShowsCaptionFourAndSavesEmilyOnTheFirstArrivalOnly) {
    Begin(71);
    Frames(1);
    auto* caption = GameObject::Find("Canvas/SceneFadeImage/EpisodeText")->GetComponent<ash::Text>();
    ASSERT_TRUE(caption);
    EXPECT_EQ(caption->text, game::Txt("UI/EpisodeNum", 4));
    EXPECT_NE(caption->text.find('4'), std::string::npos);

    std::optional<game::SaveClass> save = gm->SaveGameFile();
    ASSERT_TRUE(save) << "no first-run save";
    EXPECT_EQ(save->level, 71);
    ASSERT_TRUE(save->EmilyWear && save->EmilyWear->size() == 3u) << "Emily's wear is not in the save";
    auto* emily = GameObject::Find("Characters/PlayerEmily")->GetComponent<game::PlayerScript>();
    ASSERT_TRUE(emily);
    EXPECT_EQ((*save->EmilyWear)[1].value_or(""), std::string(game::ToName(emily->clothes)));
    EXPECT_EQ(gm->player.Get(), GameObject::Find("Characters/PlayerJason")) << "Jason is not steered after the save";

    // The caption holds the start for a real second; the help comes 0.6 s of play after that.
    ASSERT_TRUE(Until(3.0f, [] { return Shown("Canvas/HelpMenu"); })) << "no help on switching survivors";
    EXPECT_EQ(ash::Time::timeScale, 0.0f);
    Press("Canvas/HelpMenu/Card/CloseButton");
    Frames(2);
    EXPECT_EQ(ash::Time::timeScale, 1.0f);
    EXPECT_FALSE(gm->disableInput);

    gm->DeleteSave();
    Restart();
    Frames(5);
    EXPECT_FALSE(gm->SaveGameFile()) << "a restart wrote the first-run save again";
    EXPECT_FALSE(GameObject::Find("Canvas/HelpMenu")) << "a restart showed the help again";
}

// Level 80: the drink is on screen (bought) but cannot be pressed, during the talk and after it.
TEST_F(Episode4Story, Level80KeepsTheAlcoholButtonLocked) {
    Begin(80);
    GameObject* drink = gm->AH->alcoholButtonObj.Get();
    ASSERT_TRUE(drink);
    drink->SetActive(true);
    Frames(2);
    auto* button = drink->GetComponent<ash::Button>();
    ASSERT_TRUE(button);
    EXPECT_FALSE(button->interactable);
    EXPECT_TRUE(gm->disableInput) << "the talk does not hold the survivors";
    ASSERT_TRUE(Until(3.0f, [] { return Shown("Canvas/SkipButton"); }));
    Press("Canvas/SkipButton");
    ASSERT_TRUE(Until(3.0f, [&] { return !gm->disableInput; })) << "the skip never gave the stick back";
    button->interactable = true;  // whatever turns it back on, the floor locks it again
    Frames(1);
    EXPECT_FALSE(button->interactable);
}

// Level 81: after the ambush Emily is safe below the glass; one step past z 4.7 and she is shot
// at once, and the level is lost.
TEST_F(Episode4Story, Level81ShootsEmilyTheMomentSheCrossesTheFireLine) {
    game::PrefKeys::isHelpOff.Set(1);
    Begin(81);
    auto* emily = GameObject::Find("Characters/PlayerEmily")->GetComponent<game::PlayerScript>();
    ASSERT_TRUE(emily);
    EXPECT_EQ(gm->player.Get(), emily->gameObject());
    ASSERT_TRUE(Until(3.0f, [] { return Shown("Canvas/SkipButton"); }));
    Press("Canvas/SkipButton");
    ASSERT_TRUE(Until(3.0f, [&] { return !gm->disableInput; })) << "the skip never gave Emily the stick";
    EXPECT_LT(emily->transform()->position().z, game::CutSceneScript81::kFireLineZ);
    Until(3.0f, [] { return false; });
    EXPECT_FALSE(emily->isDead) << "shot while under the line";

    ash::Vector3 p = emily->transform()->position();
    emily->transform()->SetPosition({p.x, p.y, game::CutSceneScript81::kFireLineZ + 0.3f});
    if (auto* rb = emily->GetComponent<ash::Rigidbody>()) rb->SetVelocity(ash::Vector3::zero());
    ASSERT_TRUE(Until(1.0f, [&] { return emily->isDead; })) << "she crossed the line and was not shot";
    EXPECT_TRUE(gm->disableInput);
    ASSERT_TRUE(Until(6.0f, [&] { return gm->playerIsDead; })) << "the level did not end as lost";
}

}  // namespace
