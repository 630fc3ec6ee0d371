// Level 52 as shipped, on a first arrival: the help panel on the key mark, the mark over the
// carrier that stays where it was made, the fitter just killed who rises in a helmet, and the key
// on the floor 2 s after the carrier dies.
#include <cmath>

#include "engine/core/ContentPath.h"
#include "engine/core/GameObject.h"
#include "engine/core/PlayerPrefs.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/ui/Button.h"
#include "game/core/GameManagerScript.h"
#include "game/humans/HumanScript.h"
#include "game/story/CutSceneScript52.h"
#include "game/zombies/ZombieScript.h"
#include "tests/support/GameRunFixture.h"
#include "tests/support/StoryKeys.h"

namespace {

using ash::GameObject;

class Level52Story : public ashtest::GameRunTest {
protected:
    static float Flat(const ash::Vector3& a, const ash::Vector3& b) { return std::hypot(a.x - b.x, a.z - b.z); }
    void SetUp() override {
        GameRunTest::SetUp();
        ash::PlayerPrefs::DeleteAll();  // a first arrival: the story and the help are due
        ASSERT_TRUE(game::StartRun(-1, ash::ContentPath("levels/052.json")));
        Frames(1);
        cut = GameObject::Find("CutScene");
        carrier = GameObject::Find("Characters/KeyZombie");
        ASSERT_TRUE(cut && carrier);
        script = cut->GetComponent<game::CutSceneScript52>();
        ASSERT_TRUE(script && script->zombies.size() > game::CutSceneScript52::kCarrier);
        ASSERT_EQ(script->zombies[game::CutSceneScript52::kCarrier].Get(), carrier) << "the mark is not on the key zombie";
    }
    static GameObject* Key() { return ashtest::DroppedKey(); }
    static GameObject* Mark() { return ashtest::KeyMark(); }
    // The help panel comes up 0.6 s in with the game held; its close button lets the game go on.
    void CloseTheHelp() {
        ASSERT_TRUE(script->showHelp) << "no help due on a first arrival";
        GameObject* help = script->helpMenu.Get();
        ASSERT_TRUE(help);
        for (int f = 0; f < 60 && ash::Time::timeScale != 0.0f; ++f) Frames(1);
        ASSERT_EQ(ash::Time::timeScale, 0.0f) << "the help panel did not hold the game";
        ASSERT_TRUE(help->activeInHierarchy());
        script->CloseHelpButton();
        Frames(1);
        EXPECT_EQ(ash::Time::timeScale, 1.0f);
        EXPECT_FALSE(script->helpMenu) << "the help panel is still there";
    }
    GameObject* cut = nullptr;
    GameObject* carrier = nullptr;
    game::CutSceneScript52* script = nullptr;
};

// 0.7 s in the key pulses 2 m over the carrier; the carrier walks off and the mark stays where it
// was made until it has shrunk away. Put down, the carrier leaves the key on the floor 2 s later.
TEST_F(Level52Story, TheMarkStaysWhereTheCarrierStoodAndTheKeyDropsTwoSecondsAfterItDies) {
    CloseTheHelp();
    ASSERT_TRUE(Until(1.0f, [] { return Mark() != nullptr; })) << "no mark over the carrier";
    const ash::Vector3 madeAt = Mark()->transform()->position(), stood = carrier->transform()->position();
    EXPECT_LT(Flat(madeAt, stood), 0.1f);
    EXPECT_NEAR(madeAt.y - stood.y, 2.0f, 0.05f);
    carrier->transform()->SetPosition(stood + ash::Vector3{1.5f, 0, 0});
    Frames(30);
    ASSERT_TRUE(Mark());
    EXPECT_LT(Flat(Mark()->transform()->position(), madeAt), 1e-3f) << "the mark followed the carrier";
    ASSERT_TRUE(Until(4.0f, [] { return Mark() == nullptr; })) << "the mark never went";
    EXPECT_FALSE(Key());

    ashtest::ExpectCarrierDropsKeyTwoSecondsAfterDying(carrier, [this] { Frames(1); });
}

// The fitter lies just killed from the first frames and gets up as a zombie in a safety helmet.
TEST_F(Level52Story, TheFitterRisesWearingAHelmet) {
    CloseTheHelp();
    GameObject* fitter = GameObject::Find("Characters/Fitter");
    ASSERT_TRUE(fitter);
    auto* h = fitter->GetComponent<game::HumanScript>();
    ASSERT_TRUE(h && h->isDead) << "the fitter is not down";
    ashtest::TakeTheZombiesAway(*game::GameManagerScript::instance());
    ASSERT_TRUE(Until(30.0f, [&] { return fitter->CompareTag("zombie"); })) << "the fitter never rose";
    Frames(2);
    auto* risen = fitter->GetComponent<game::ZombieScript>();
    ASSERT_TRUE(risen);
    EXPECT_TRUE(risen->haveHelmet);
}

}  // namespace
