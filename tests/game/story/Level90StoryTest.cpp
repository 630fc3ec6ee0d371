// Level 90 as shipped: Emily leads, the wounded Jason waits in the ward. Reaching him with the fat
// zombie on her heels loses the level at once; reaching him unfollowed starts the talk, whose
// skip leaves both standing where the talk ends and Jason marked as the one left behind.
#include <string>

#include "engine/core/ContentPath.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/Rigidbody.h"
#include "game/core/AssetsHolder.h"
#include "game/core/GameManagerScript.h"
#include "game/core/GameSetup.h"
#include "game/humans/PlayerScript.h"
#include "game/persistence/PrefKeys.h"
#include "game/story/CutSceneScript90.h"
#include "game/zombies/ZombieScript.h"
#include "tests/support/GameRunFixture.h"

namespace {

class Level90Story : public ashtest::GameRunTest {
protected:
    void SetUp() override {
        GameRunTest::SetUp();
        // A first arrival; the help panels stay away so that game time runs.
        game::PrefKeys::isCutSceneShowed.Set(0);
        game::PrefKeys::isHelpOff.Set(1);
        ASSERT_TRUE(game::StartRun(-1, ash::ContentPath("levels/090.json")));
        Frames(3);
        gm = game::GameManagerScript::instance();
        ash::GameObject* cut = ash::GameObject::Find("CutScene");
        script = cut ? cut->GetComponent<game::CutSceneScript90>() : nullptr;
        ASSERT_TRUE(gm && script && script->Emily && script->Jason && script->fatZombie && script->waypointsT.size() == 9);
    }
    // Emily steps onto the spot (at rest, as a walk there would leave her).
    void PutEmilyAt(const ash::Vector3& p) {
        script->Emily->transform()->SetPosition({p.x, script->Emily->transform()->position().y, p.z});
        if (auto* rb = script->Emily->GetComponent<ash::Rigidbody>()) rb->SetVelocity(ash::Vector3::zero());
    }
    bool LostMenuShown() const {
        ash::GameObject* lost = gm->AH ? gm->AH->lostMenuObj.Get() : nullptr;
        return lost && lost->activeInHierarchy();
    }
    game::GameManagerScript* gm = nullptr;
    game::CutSceneScript90* script = nullptr;
};

TEST_F(Level90Story, EmilyLeadsAndJasonCannotBeTakenOverBeforeTheTalk) {
    EXPECT_EQ(gm->player.Get(), script->Emily.Get());
    auto* jason = script->Jason->GetComponent<game::PlayerScript>();
    ASSERT_TRUE(jason);
    EXPECT_TRUE(jason->notControlled);
    EXPECT_FALSE(script->Emily->GetComponent<game::PlayerScript>()->notControlled);
}

TEST_F(Level90Story, ReachingJasonWhileTheFatZombieChasesLosesTheLevel) {
    auto* fat = script->fatZombie->GetComponent<game::ZombieScript>();
    ASSERT_TRUE(fat);
    fat->stayIdle = false;
    fat->ChaseRunTo(script->Emily->transform()->position());
    ASSERT_TRUE(Until(1.0f, [&] { return fat->state == game::ZombieScript::State::chase; }));
    PutEmilyAt(script->waypointsT[0]->transform()->position());
    ASSERT_TRUE(Until(2.0f, [&] { return LostMenuShown(); })) << "arriving chased did not lose the level";
    EXPECT_FALSE(ash::GameObject::Find("Canvas/DialogMenu")) << "the talk began though she was chased";
    EXPECT_TRUE(gm->disableInput);
}

TEST_F(Level90Story, ReachingJasonUnfollowedStartsTheTalkAndItsSkipLeavesBothReady) {
    PutEmilyAt(script->waypointsT[0]->transform()->position());
    ASSERT_TRUE(Until(3.0f, [&] { return script->skipCutSceneButton && script->skipCutSceneButton->activeInHierarchy(); }))
        << "no talk";
    EXPECT_FALSE(LostMenuShown());
    script->SkipButton();
    ASSERT_TRUE(Until(4.0f, [&] { return !gm->disableInput; })) << "the skip never gave the stick back";
    auto flat = [](ash::Vector3 a, ash::Vector3 b) { return std::hypot(a.x - b.x, a.z - b.z); };
    EXPECT_LT(flat(script->Emily->transform()->position(), script->waypointsT[2]->transform()->position()), 0.3f);
    EXPECT_LT(flat(script->Jason->transform()->position(), script->waypointsT[3]->transform()->position()), 0.3f);
    ASSERT_TRUE(gm->greenTarget) << "Jason is not marked as the one waiting";
    EXPECT_EQ(gm->greenTarget->transform()->parent()->gameObject(), script->Jason.Get());
    EXPECT_FALSE(ash::GameObject::Find("Canvas/DialogMenu"));
}

}  // namespace
