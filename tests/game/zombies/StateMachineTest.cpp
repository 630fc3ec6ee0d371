/*
 * Checks how a zombie moves between its states when it is touched, gets stuck, patrols or wanders.
 * Contacts are made by hand: Touch builds the collision and the test passes it to
 * OnCollisionEnter, so no bodies need to meet. Tests often write the state directly to start from
 * a chosen point, then read it back at once or after a measured time. Where a rule has a time
 * limit, the test looks just before and just after it, such as at 0.9 s and 1.1 s for a limit of
 * one second.
 */
#include <gtest/gtest.h>

#include "engine/physics/Collision.h"
#include "game/zombies/ZombieCollisionResolver.h"
#include "tests/game/zombies/ZombieScene.h"

namespace {

using ash::Vector3;
using State = game::ZombieScript::State;
using zombietest::ZombieTest;

// The nav mesh is baked on the bare floor before a test adds anything, so walls and characters
// come after the bake.
class StateMachineTest : public ZombieTest {
protected:
    void SetUp() override {
        ZombieTest::SetUp();
        Floor();
        BakeNavMesh();
    }
    // What the zombie's body learns when `other`'s main collider starts touching it.
    static ash::Collision Touch(ash::GameObject* otherRoot) {
        // Three fields are filled, and they name the MainCollider child rather than the root. The
        // object passed in must have that child with a capsule collider.
        ash::Collision c;
        ash::GameObject* mc = otherRoot->transform()->Find("MainCollider")->gameObject();
        c.gameObject = mc;
        c.transform = mc->transform();
        c.collider = mc->GetComponent<ash::CapsuleCollider>();
        return c;
    }
};

TEST_F(StateMachineTest, DarkGrabComesFirstAndTakesOnlyAFreeHuman) {
    world->lightMode = game::LightMode::dark;
    game::ZombieScript* z = Zombie({0, 0, 0});
    game::HumanScript* h = Human({0, 0, 0.6f});
    Frames(1);
    h->escaped = true;
    z->OnCollisionEnter(Touch(h->gameObject()));
    EXPECT_EQ(z->state, State::rotate);  // not grabbed: only turned to (rule 2)
    // Outlasts the 0.2 s in which a second touch is ignored, so the first touch cannot influence
    // the second.
    Seconds(0.3f);
    h->escaped = false;
    z->state = State::idle;
    z->OnCollisionEnter(Touch(h->gameObject()));
    EXPECT_EQ(z->state, State::attack);
    EXPECT_TRUE(h->attacked);
    EXPECT_EQ(z->attackTarget.Get(), h->gameObject());
}

TEST_F(StateMachineTest, ATouchTurnsTheZombieOncePerFifthOfASecondButNeverMidChase) {
    game::ZombieScript* z = Zombie({0, 0, 0});
    game::HumanScript* h = Human({1, 0, 0});
    Frames(1);
    z->state = State::patrol;
    z->OnCollisionEnter(Touch(h->gameObject()));
    EXPECT_EQ(z->state, State::rotate);
    EXPECT_NEAR(z->rotateDirection.x, 1.0f, 1e-3f);
    EXPECT_TRUE(z->anim->GetBool("isWalking"));
    z->state = State::patrol;
    z->OnCollisionEnter(Touch(h->gameObject()));
    EXPECT_EQ(z->state, State::patrol);  // within 0.2 s of the first
    // With the 0.2 s limit over, the chase itself must be what makes the next touch have no
    // effect.
    Seconds(0.25f);
    z->state = State::chase;
    z->isPause = true;
    z->OnCollisionEnter(Touch(h->gameObject()));
    EXPECT_EQ(z->state, State::chase);
    // After the turn a zombie that never wanders stays where it stands, facing the touch: it has no
    // route to resume, and its old prowl point (or none at all) is not one.
    const ash::Vector3 stood = z->transform()->position();
    z->state = State::idle;
    z->isPause = false;
    // No time has passed since the touch refused during the chase, yet this one must turn the
    // zombie, so a refused touch may not start a new 0.2 s wait.
    z->OnCollisionEnter(Touch(h->gameObject()));
    // If it stayed, the zombie would see it once turned and start a chase instead of going idle.
    h->gameObject()->SetActive(false);  // steps away before the zombie has turned
    ASSERT_TRUE(RunUntil([&] { return z->state != State::rotate; }, 3.0f));
    EXPECT_EQ(z->state, State::idle);
    Seconds(3.0f);
    EXPECT_EQ(z->state, State::idle);
    EXPECT_LT(ash::Vector3::Distance(z->transform()->position(), stood), 0.1f);
    EXPECT_FALSE(z->anim->GetBool("isWalking"));
    // A dot product of 0.95 allows about 18° between the facing and the direction of the touch.
    EXPECT_GT(ash::Vector3::Dot(z->transform()->forward(), {1, 0, 0}), 0.95f) << "faces where it was touched";
}

TEST_F(StateMachineTest, AZombieStandingAtTheCheckedPointEndsTheCheck) {
    game::ZombieScript* z = Zombie({0, 0, 0});
    // What counts is that this zombie stands on the checked point; the first one is still 3 m away
    // from it when the contact is reported.
    game::ZombieScript* other = Zombie({3, 0, 0});
    Frames(1);
    z->CheckPosWalkTo({3, 0, 0});
    z->state = State::checkPos;
    z->OnCollisionEnter(Touch(other->gameObject()));
    EXPECT_EQ(z->state, State::idle);
    EXPECT_FALSE(z->isCheckPos);
    // Vector3::zero() means that there is no point to check, so the tests here choose their points
    // away from the origin.
    EXPECT_EQ(z->lastKnownTargetPos, Vector3::zero());
}

TEST_F(StateMachineTest, TwoZombiesPressedTogetherGiveUpAfterOneSecond) {
    game::ZombieScript* z = Zombie({0, 0, 0});
    // Placed about 2.1 m off, so the bodies do not really touch, and almost 4 m from the checked
    // point, so the rule about a zombie standing there does not end the check.
    game::ZombieScript* other = Zombie({0.6f, 0, 2});
    Frames(1);
    z->CheckPosWalkTo({4, 0, 0});
    z->state = State::checkPos;
    // Keeps the zombie 4 m from its goal, so neither arriving nor the rule for being stuck within
    // a metre can end the check first.
    z->StopAgent(true);
    const ash::Collision touch = Touch(other->gameObject());
    z->OnCollisionEnter(touch);
    // The first contact adds this component to the zombie, and its OnCollisionStay, called by hand
    // below, is what gives up once a second has passed.
    auto* resolver = z->gameObject()->GetComponent<game::ZombieCollisionResolver>();
    ASSERT_TRUE(resolver);
    Seconds(0.9f);
    resolver->OnCollisionStay(touch);
    EXPECT_EQ(z->state, State::checkPos);
    Seconds(0.2f);
    resolver->OnCollisionStay(touch);
    EXPECT_EQ(z->state, State::idle);
    EXPECT_FALSE(z->isCheckPos);
}

TEST_F(StateMachineTest, TheResolverGoesWhenTheContactEnds) {
    game::ZombieScript* z = Zombie({0, 0, 0});
    game::ZombieScript* other = Zombie({0.6f, 0, 2});
    Frames(1);
    z->CheckPosWalkTo({4, 0, 0});
    z->state = State::checkPos;
    z->StopAgent(true);
    const ash::Collision touch = Touch(other->gameObject());
    z->OnCollisionEnter(touch);
    auto* resolver = z->gameObject()->GetComponent<game::ZombieCollisionResolver>();
    ASSERT_TRUE(resolver);
    resolver->OnCollisionExit(touch);
    // The component is looked for one frame after the contact ends, not straight after the call.
    Frames(1);
    EXPECT_FALSE(z->gameObject()->GetComponent<game::ZombieCollisionResolver>());
    EXPECT_EQ(z->state, State::checkPos);
}

TEST_F(StateMachineTest, ABumpWhileProwlingPicksANewPoint) {
    game::ZombieScript* z = Zombie({0, 0, 0});
    ash::GameObject* wall = Wall({0, 1.25f, 1}, {2, 2.5f, 0.2f});
    Frames(1);
    z->state = State::prowl;
    ash::Collision c;
    c.gameObject = wall;
    z->OnCollisionEnter(c);
    // The bump ends the leg within the call itself, with no frame in between.
    EXPECT_EQ(z->state, State::idle);
    EXPECT_TRUE(z->agentIsStopped);
}

TEST_F(StateMachineTest, ACheckWithoutAPointIsAbandoned) {
    game::ZombieScript* z = Zombie({0, 0, 0});
    Frames(1);
    z->isCheckPos = true;
    z->state = State::checkPos;
    z->lastKnownTargetPos = Vector3::zero();
    Frames(1);
    EXPECT_EQ(z->state, State::idle);
    EXPECT_FALSE(z->isCheckPos);
}

TEST_F(StateMachineTest, ACheckStuckWithinAMetreGivesUpAfterOneSecond) {
    game::ZombieScript* z = Zombie({0, 0, 0});
    Frames(1);
    z->CheckPosWalkTo({0.6f, 0, 0});
    z->state = State::checkPos;
    // Stops the zombie 0.6 m short, near enough for the one-second limit to run but unable to
    // arrive.
    z->StopAgent(true);
    Seconds(0.9f);
    EXPECT_EQ(z->state, State::checkPos);
    // The flag is up while the limit is running and must be down again after giving up, ready for
    // the next check.
    EXPECT_TRUE(z->checkPosBreaker);
    Seconds(0.2f);
    EXPECT_EQ(z->state, State::idle);
    EXPECT_FALSE(z->checkPosBreaker);
    EXPECT_FALSE(z->isCheckPos);
}

TEST_F(StateMachineTest, PatrolWalksTheWaypointsInTurn) {
    game::ZombieScript* z = Zombie({0, 0, 0}, {.stayIdle = false, .waypoints = {{3, 0, 0}, {3, 0, 3}}});
    Frames(1);
    EXPECT_NEAR(z->targetWP.x, 3.0f, 1e-4f);
    ASSERT_TRUE(RunUntil([&] { return z->state == State::patrol; }, 6.0f));
    EXPECT_TRUE(z->anim->GetBool("isDumbWalking"));
    // The index moves on when a waypoint is reached, so the position is compared with the point
    // just finished: index 1 at the first point, and back to 0 at the second.
    ASSERT_TRUE(RunUntil([&] { return z->waypointNum == 1; }, 20.0f));
    EXPECT_LT(Vector3::Distance(z->transform()->position(), {3, 0, 0}), 0.3f);
    ASSERT_TRUE(RunUntil([&] { return z->waypointNum == 0; }, 20.0f));
    EXPECT_LT(Vector3::Distance(z->transform()->position(), {3, 0, 3}), 0.3f);
}

TEST_F(StateMachineTest, AProwlerWandersToRandomPointsAndAReanimatedOneWaits) {
    // With no waypoints and stayIdle off the zombie prowls. The second zombie has the same setup,
    // so the reanimated flag alone explains why it stays idle.
    game::ZombieScript* prowler = Zombie({-5, 0, 0}, {.stayIdle = false});
    // Brisk enough (0.8 m/s wandering) that the stuck check, 0.2 m in 0.6 s, lets its legs run.
    prowler->speed = 2.0f;
    game::ZombieScript* risen = Zombie({5, 0, 0}, {.stayIdle = false});
    risen->reanimated = true;
    ASSERT_TRUE(RunUntil([&] { return prowler->state == State::prowl; }, 8.0f));
    // Point after point: a leg may end early (stuck while it speeds up, a bump), the next follows.
    Seconds(20.0f);
    EXPECT_GT(Vector3::Distance(prowler->transform()->position(), {-5, 0, 0}), 1.0f);
    EXPECT_EQ(risen->state, State::idle);
    EXPECT_LT(Vector3::Distance(risen->transform()->position(), {5, 0, 0}), 0.05f);
}

}  // namespace
