// Level 45 as shipped: the SWAT officer in the guard post has two rounds left; the zombies walking
// the post get him, and 3.5 s after he falls his key lies at his hand. On a first arrival the help
// panel comes up with every zombie held.
#include <cmath>
#include <string>

#include "engine/core/ContentPath.h"
#include "engine/core/GameObject.h"
#include "engine/core/PlayerPrefs.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "game/core/GameManagerScript.h"
#include "game/humans/NPCScript.h"
#include "game/story/CutSceneScript45.h"
#include "game/zombies/ZombieScript.h"
#include "tests/support/GameRunFixture.h"
#include "tests/support/StoryKeys.h"

namespace {

using ash::GameObject;

class Level45Story : public ashtest::GameRunTest {
protected:
    static GameObject* Key() { return ashtest::DroppedKey(); }
};

TEST_F(Level45Story, TheOfficerFallsAndHisKeyDropsAtHisHand) {
    ASSERT_TRUE(game::StartRun(-1, ash::ContentPath("levels/045.json")));
    Frames(1);
    GameObject* officerObj = GameObject::Find("Characters/Officer");
    GameObject* cut = GameObject::Find("CutScene");
    ASSERT_TRUE(officerObj && cut);
    auto* officer = officerObj->GetComponent<game::NPCScript>();
    auto* script = cut->GetComponent<game::CutSceneScript45>();
    ASSERT_TRUE(officer && script && script->leftHand);
    EXPECT_FALSE(Key());
    Until(0.3f, [] { return false; });
    ASSERT_GE(officer->bullets.size(), 1u);
    EXPECT_LE(officer->bullets[0], 2);
    std::string states;
    if (!Until(100.0f, [&] { return officer->isDead; }))
        for (auto& z : game::GameManagerScript::instance()->zombieList)
            if (auto* zs = z ? z->GetComponent<game::ZombieScript>() : nullptr)
                states += z->name + ":" + std::to_string(static_cast<int>(zs->state)) + (zs->isDead ? "dead " : " ");
    ASSERT_TRUE(officer->isDead) << states
        << "the officer still stands: attacked " << officer->attacked << ", bullets " << officer->bullets[0];
    const double fell = ash::Time::time;
    ASSERT_TRUE(Until(5.0f, [] { return Key() != nullptr; })) << "no key after he fell";
    EXPECT_NEAR(ash::Time::time - fell, 3.5, 0.2);
    // At his hand, or where his revolver hangs when the hand lies off the floor: beside him.
    const ash::Vector3 k = Key()->transform()->position(), o = officerObj->transform()->position();
    EXPECT_LT(std::hypot(k.x - o.x, k.z - o.z), 1.5f) << "the key is not by him";
    EXPECT_FLOAT_EQ(k.y, 0.5f);
}

// A first arrival: the help panel 0.6 s in, the game held and every zombie switched off until
// the panel is closed.
TEST_F(Level45Story, TheHelpPanelHoldsEveryZombieUntilClosed) {
    ash::PlayerPrefs::DeleteAll();
    ASSERT_TRUE(game::StartRun(-1, ash::ContentPath("levels/045.json")));
    Frames(1);
    GameObject* cut = GameObject::Find("CutScene");
    ASSERT_TRUE(cut);
    auto* script = cut->GetComponent<game::CutSceneScript45>();
    ASSERT_TRUE(script && script->showHelp);
    auto* gm = game::GameManagerScript::instance();
    auto zombiesOn = [&] {
        int on = 0;
        for (auto& z : gm->zombieList)
            if (auto* zs = z ? z->GetComponent<game::ZombieScript>() : nullptr) on += zs->enabled() ? 1 : 0;
        return on;
    };
    const int all = zombiesOn();
    ASSERT_GT(all, 0);
    ASSERT_TRUE(Until(1.0f, [] {
        GameObject* h = GameObject::Find("Canvas/HelpMenu");
        return h && h->activeInHierarchy();
    }));
    EXPECT_EQ(ash::Time::timeScale, 0.0f);
    EXPECT_EQ(zombiesOn(), 0);
    script->CloseHelpButton();
    EXPECT_EQ(ash::Time::timeScale, 1.0f);
    EXPECT_EQ(zombiesOn(), all);
    EXPECT_FALSE(gm->disableInput);
}

}  // namespace
