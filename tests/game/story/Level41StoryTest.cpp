// Level 41 as shipped: Jason pries the stalled cabin's doors apart, walks out to Bill's body and
// says goodbye there, unless a zombie is after him when he gets there; Bill's revolver holds what
// the last floor left in it, and its silencer comes with it only when Bill carried one.
#include <cmath>
#include <string>

#include "engine/core/ContentPath.h"
#include "engine/core/GameObject.h"
#include "engine/core/PlayerPrefs.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "game/core/GameManagerScript.h"
#include "game/humans/Pickups.h"
#include "game/humans/PlayerScript.h"
#include "game/persistence/PrefKeys.h"
#include "game/story/CutSceneScript41.h"
#include "game/zombies/ZombieScript.h"
#include "tests/support/GameRunFixture.h"

namespace {

using ash::GameObject;

class Level41Story : public ashtest::GameRunTest {
protected:
    void SetUp() override {
        GameRunTest::SetUp();
        ash::PlayerPrefs::DeleteAll();  // the first arrival at the floor
    }
    void Begin(int bullets, int silencer) {
        game::PrefKeys::shadersQuality.Set(bullets);
        game::PrefKeys::shadersQuality2.Set(silencer);
        ASSERT_TRUE(game::StartRun(-1, ash::ContentPath("levels/041.json")));
        Frames(1);
        gm = game::GameManagerScript::instance();
        player = GameObject::Find("Characters/PlayerJason");
        bill = GameObject::Find("Characters/Bill");
        GameObject* cut = GameObject::Find("CutScene");
        ASSERT_TRUE(gm && player && bill && cut);
        script = cut->GetComponent<game::CutSceneScript41>();
        ASSERT_TRUE(script && script->BillRevolver);
        ps = player->GetComponent<game::PlayerScript>();
        ASSERT_TRUE(ps);
    }
    // Puts the survivor at `at` on the floor, standing still.
    void PutPlayer(ash::Vector3 at) {
        at.y = 0;
        player->transform()->SetPosition(at);
    }
    static bool MenuShown() {
        GameObject* m = GameObject::Find("Canvas/DialogMenu");
        return m && m->activeInHierarchy();
    }
    game::GameManagerScript* gm = nullptr;
    GameObject* player = nullptr;
    GameObject* bill = nullptr;
    game::CutSceneScript41* script = nullptr;
    game::PlayerScript* ps = nullptr;
};

// The doors come apart in three pulls over some 9 s, with the survivor held; then he walks out,
// and at Bill's body the monologue runs with the controls hidden, and skipping it gives him back.
TEST_F(Level41Story, PriesTheDoorsThenSaysGoodbyeAtTheBody) {
    Begin(3, 0);
    EXPECT_TRUE(gm->disableInput);
    const ash::Vector3 start = player->transform()->position();
    ASSERT_TRUE(Until(12.0f, [&] { return !gm->disableInput; })) << "the doors were never pried open";
    EXPECT_GT(ash::Time::time, 8.5) << "the prying was cut short";
    EXPECT_LT(std::fabs(player->transform()->position().z - start.z), 0.3f) << "he moved while prying";
    PutPlayer(bill->transform()->position() + ash::Vector3{1.0f, 0, 0});
    ASSERT_TRUE(Until(5.0f, [] { return MenuShown(); })) << "no monologue at the body";
    EXPECT_TRUE(gm->disableInput);
    GameObject* skip = GameObject::Find("Canvas/SkipButton");
    ASSERT_TRUE(skip && skip->activeInHierarchy());
    script->SkipButton();
    ASSERT_TRUE(Until(3.0f, [&] { return !gm->disableInput; }));
    EXPECT_FALSE(MenuShown());
    EXPECT_FALSE(GameObject::Find("Canvas/SkipButton"));
    EXPECT_FALSE(script->monologueCancelled);
}

// A zombie on his heels at the body: no monologue then, and none when he comes back alone.
TEST_F(Level41Story, AZombieAfterHimAtTheBodyCancelsTheMonologueForGood) {
    Begin(0, 0);
    ASSERT_TRUE(Until(12.0f, [&] { return !gm->disableInput; }));
    GameObject* z = nullptr;
    for (auto& o : gm->zombieList)
        if (o) z = o.Get();
    ASSERT_TRUE(z);
    auto* zs = z->GetComponent<game::ZombieScript>();
    // The zombie stands a few steps off, looking at him.
    const ash::Vector3 body = bill->transform()->position();
    PutPlayer(body + ash::Vector3{2.5f, 0, 0});
    z->transform()->SetPosition(body + ash::Vector3{4.5f, 0, 0});
    z->transform()->SetRotation(ash::Quaternion::LookRotation({-1, 0, 0}));
    ASSERT_TRUE(Until(3.0f, [&] { return zs->state == game::ZombieScript::State::chase; })) << "the zombie never saw him";
    PutPlayer(body + ash::Vector3{1.0f, 0, 0});
    Frames(3);
    EXPECT_TRUE(script->monologueCancelled);
    ashtest::TakeTheZombiesAway(*gm);
    PutPlayer(body + ash::Vector3{3.0f, 0, 0});
    Frames(10);
    PutPlayer(body + ash::Vector3{1.0f, 0, 0});
    EXPECT_FALSE(Until(4.0f, [] { return MenuShown(); })) << "the monologue came after all";
    EXPECT_FALSE(gm->disableInput);
}

struct SilencerCase {
    const char* name;
    int bullets;
    int silencer;
    bool granted;
};

class Level41Silencer : public Level41Story, public ::testing::WithParamInterface<SilencerCase> {};

// The revolver holds what the last floor left in it; the silencer follows 1 s after it is taken,
// but only when the last floor said Bill carried one.
TEST_P(Level41Silencer, TheRevolverCarriesTheLastFloorsBulletsAndSilencer) {
    const SilencerCase& c = GetParam();
    Begin(c.bullets, c.silencer);
    auto* eq = script->BillRevolver->GetComponent<game::EquipmentScript>();
    ASSERT_TRUE(eq);
    EXPECT_EQ(eq->bullets, c.bullets);
    ASSERT_TRUE(Until(12.0f, [&] { return !gm->disableInput; }));
    PutPlayer(script->BillRevolver->transform()->position());
    ASSERT_TRUE(Until(1.0f, [&] { return !script->BillRevolver; })) << "the revolver was not taken";
    EXPECT_EQ(ps->weapons[1], "Revolver");
    EXPECT_EQ(ps->bullets[0], c.bullets);
    Until(0.9f, [] { return false; });
    EXPECT_FALSE(ps->haveMagnumSilencer) << "the silencer came before 1 s";
    Until(0.3f, [] { return false; });
    EXPECT_EQ(ps->haveMagnumSilencer, c.granted);
}

INSTANTIATE_TEST_SUITE_P(Cases, Level41Silencer,
                         ::testing::Values(SilencerCase{"NoSilencer", 4, 0, false}, SilencerCase{"Silencer", 2, 1, true},
                                           SilencerCase{"EmptyRevolver", 0, 1, true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
