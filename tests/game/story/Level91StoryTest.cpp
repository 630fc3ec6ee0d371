// Level 91 as shipped: stepping into the elevator hall starts the talk by the lift; after it the
// office zombie starts its beat and the sign over the lift blinks six times and stays lit. Only
// then does the cabin take them down, and only with both of them inside.
#include <cmath>

#include "engine/core/ContentPath.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/Rigidbody.h"
#include "game/core/GameSetup.h"
#include "game/humans/PlayersDetectorScript.h"
#include "game/persistence/PrefKeys.h"
#include "game/story/CutSceneScript91.h"
#include "game/world/ElevatorInsideScript.h"
#include "game/zombies/ZombieScript.h"
#include "tests/support/GameRunFixture.h"

namespace {

class Level91Story : public ashtest::GameRunTest {
protected:
    void SetUp() override {
        GameRunTest::SetUp();
        game::PrefKeys::isCutSceneShowed.Set(0);
        ASSERT_TRUE(game::StartRun(-1, ash::ContentPath("levels/091.json")));
        Frames(3);
        ash::GameObject* cut = ash::GameObject::Find("CutScene");
        script = cut ? cut->GetComponent<game::CutSceneScript91>() : nullptr;
        ASSERT_TRUE(script && script->Jason && script->Emily && script->exitSign && script->elevInsideScript && script->ZS);
        inside = script->elevInsideScript.Get();
    }
    static void Put(ash::GameObject* who, ash::Vector3 p) {
        who->transform()->SetPosition({p.x, who->transform()->position().y, p.z});
        if (auto* rb = who->GetComponent<ash::Rigidbody>()) rb->SetVelocity(ash::Vector3::zero());
    }
    game::CutSceneScript91* script = nullptr;
    game::ElevatorInsideScript* inside = nullptr;
};

TEST_F(Level91Story, TheTalkThenSixBlinksOfTheSignThenTheLiftGoesWithBothInside) {
    ash::GameObject* sign = script->exitSign.Get();
    // The story removes itself once the sign is lit: what the rest needs is kept here.
    ash::Ref<ash::GameObject> jason = script->Jason, emily = script->Emily;
    EXPECT_FALSE(sign->activeSelf()) << "the sign is lit before the talk";
    EXPECT_FALSE(inside->toNextLevelButton) << "the lift would go before the sign has blinked";
    ash::Ref<game::ZombieScript> zs(script->ZS->GetComponent<game::ZombieScript>());
    ASSERT_TRUE(zs && zs->stayIdle);

    Put(script->Jason.Get(), {script->Jason->transform()->position().x, 0, 7.0f});
    ASSERT_TRUE(Until(3.0f, [&] { return script->skipCutSceneButton && script->skipCutSceneButton->activeInHierarchy(); }))
        << "stepping into the hall did not start the talk";
    script->SkipButton();

    // Skip step (2 s), 0.7 s, then six blinks at 7 per second each way: six times lit and put
    // out, then lit for good.
    int blinks = 0;
    bool was = false;
    ash::Ref<game::CutSceneScript91> alive(script);
    ASSERT_TRUE(Until(8.0f, [&] {
        if (!alive) return true;
        const bool on = sign->activeSelf();
        if (!on && was) ++blinks;
        was = on;
        return inside->toNextLevelButton;
    }));
    EXPECT_EQ(blinks, 6);
    EXPECT_TRUE(sign->activeSelf()) << "the sign does not stay lit";
    EXPECT_TRUE(inside->toNextLevelButton);
    Frames(2);
    EXPECT_FALSE(alive) << "the story stays on after the sign";
    EXPECT_FALSE(zs->stayIdle) << "the office zombie never left its spot";

    // Both are needed in the cabin: one inside is not enough.
    auto* pd = ash::GameObject::Find("Enviroment/Elevator/Lift/CabinVolume")->GetComponent<game::PlayersDetectorScript>();
    ASSERT_TRUE(pd);
    ash::Vector3 cabin = pd->transform()->position();
    ASSERT_TRUE(jason && emily);
    Put(jason.Get(), cabin + ash::Vector3{-0.4f, 0, 0});
    ASSERT_TRUE(Until(1.0f, [&] { return pd->JasonInside; }));
    EXPECT_FALSE(inside->MayDepart()) << "the lift would leave Emily behind";
    Put(emily.Get(), cabin + ash::Vector3{0.4f, 0, 0});
    ASSERT_TRUE(Until(1.0f, [&] { return pd->EmilyInside; }));
    EXPECT_TRUE(inside->MayDepart());
}

}  // namespace
