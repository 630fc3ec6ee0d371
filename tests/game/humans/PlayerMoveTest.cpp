/*
 * Pushes the stick through an override and checks what the survivor's body and animator make of
 * it: walking or running, braking, turning, and the states in which steering is ignored. Some
 * tests call FixedUpdate by hand to see the effect of single steps, while others let simulated
 * time run so that physics moves the body. The last test follows the noise bar, which a steered
 * survivor's steps fill and time drains. The override is static, so the fixtures that use it
 * switch it off in their teardown.
 */
#include <gtest/gtest.h>

#include "engine/anim/Animator.h"
#include "engine/core/Input.h"
#include "engine/core/Time.h"
#include "engine/physics/Rigidbody.h"
#include "tests/game/humans/HumansFixture.h"

namespace humanstest {
namespace {

// One row of the table: stick position and running ban go in, animation flags and speed factor
// come out. The factor is 1 for walking and 2 for running.
struct StickCase {
    float h, v;
    bool noRun;
    bool running, walking;
    float speedFactor;  // velocity = direction × speed × factor × step × 75
};

class StickTest : public HumansTest, public ::testing::WithParamInterface<StickCase> {
protected:
    void TearDown() override {
        ash::Input::SetStickOverride(false);
        HumansTest::TearDown();
    }
};

TEST_P(StickTest, ThresholdsPickWalkOrRunAndSetTheVelocity) {
    auto c = GetParam();
    auto* p = MakeSurvivor();
    p->shoes = game::HumanScript::Shoes::Sneakers;
    p->noRun = c.noRun;
    p->SetStats();
    // This frame passes before the stick is pushed, so the velocity read below comes from the
    // single FixedUpdate call.
    Frames(1);
    ash::Input::SetStickOverride(true, {c.h, c.v});
    p->FixedUpdate();
    EXPECT_EQ(p->anim->GetBool("isRunning"), c.running);
    EXPECT_EQ(p->anim->GetBool("isWalking"), c.walking);
    ash::Vector3 dir = ash::Vector3(c.h, 0, c.v).normalized();
    // 0.95 is the speed that SetStats derives from sneakers. The direction is normalized, so
    // within walking or running the speed does not depend on how far the stick is pushed.
    ash::Vector3 want = dir * (0.95f * c.speedFactor * ash::Time::fixedDeltaTime * 75);
    ash::Vector3 got = p->GetComponent<ash::Rigidbody>()->velocity();
    EXPECT_NEAR(got.x, want.x, 1e-4);
    EXPECT_NEAR(got.z, want.z, 1e-4);
}

INSTANTIATE_TEST_SUITE_P(Table, StickTest,
                         ::testing::Values(StickCase{0.4f, 0.4f, false, false, true, 1},
                                           StickCase{0.0f, 0.51f, false, true, false, 2},
                                           StickCase{-0.51f, 0.1f, false, true, false, 2},
                                           StickCase{0.0f, 0.51f, true, false, true, 1},
                                           StickCase{0.5f, -0.5f, false, false, true, 1},
                                           StickCase{1.0f, 0.0f, true, false, true, 1}));

class MoveTest : public HumansTest {
protected:
    void TearDown() override {
        ash::Input::SetStickOverride(false);
        HumansTest::TearDown();
    }
};

// Released, the animations stop and the frictionless body brakes to a stand rather than sliding on.
TEST_F(MoveTest, ReleasingTheStickStopsTheAnimationsAndBrakesTheBody) {
    auto* p = MakeSurvivor();
    Frames(1);
    auto* rb = p->GetComponent<ash::Rigidbody>();
    ash::Input::SetStickOverride(true, {0, 0.3f});
    p->FixedUpdate();
    EXPECT_TRUE(p->anim->GetBool("isWalking"));
    // Overwrites the walking velocity, so that braking starts from a known length: the root of
    // 2.4² + 0.7² is 2.5.
    rb->SetVelocity({2.4f, 0, 0.7f});  // 2.5 m/s
    ash::Input::SetStickOverride(true, {0, 0});
    p->FixedUpdate();
    EXPECT_FALSE(p->anim->GetBool("isWalking"));
    EXPECT_FALSE(p->anim->GetBool("isRunning"));
    // One step takes kBrake × step off the speed, along the way it was going.
    const float after = 2.5f - game::PlayerScript::kBrake * ash::Time::fixedDeltaTime;
    EXPECT_NEAR(rb->velocity().x, 2.4f * after / 2.5f, 1e-4);
    EXPECT_NEAR(rb->velocity().z, 0.7f * after / 2.5f, 1e-4);
    // Four more steps have to use up the rest. The speed must end at exactly zero and not swing
    // past it into reverse.
    for (int i = 0; i < 4; ++i) p->FixedUpdate();
    EXPECT_FLOAT_EQ(rb->velocity().x, 0.0f);
    EXPECT_FLOAT_EQ(rb->velocity().z, 0.0f);
}

TEST_F(MoveTest, SurvivorRunsAlongTheStickAndTurnsToFaceIt) {
    auto* p = MakeSurvivor();
    p->shoes = game::HumanScript::Shoes::FlipFlops;  // speed 0.6: run 1.8 m/s
    p->SetStats();
    Frames(1);
    ash::Input::SetStickOverride(true, {1, 0});
    Seconds(1);
    ash::Vector3 pos = p->transform()->position();
    // Starting from x = 0, the place after one second equals the speed: 0.6 × 2 for running × 1.5
    // for step × 75 makes 1.8.
    EXPECT_NEAR(pos.x, 1.8f, 0.1f);
    EXPECT_NEAR(pos.z, 0.0f, 0.02f);
    // Turning is limited to 10 rad/s, so a quarter turn takes about 0.16 s: done after a second.
    EXPECT_NEAR(p->transform()->forward().x, 1.0f, 1e-3);
}

TEST_F(MoveTest, NoMovementWhileHeldDisabledOrNotSteered) {
    auto* p = MakeSurvivor();
    Frames(1);
    auto* rb = p->GetComponent<ash::Rigidbody>();
    ash::Input::SetStickOverride(true, {1, 0});
    for (int c = 0; c < 3; ++c) {
        // Each round sets one obstacle and clears the last. The stick points along x, so a step
        // that ignored the obstacle would show in that component.
        p->attacked = c == 0;
        host->disableInput = c == 1;
        p->notControlled = c == 2;
        p->FixedUpdate();
        EXPECT_FLOAT_EQ(rb->velocity().x, 0.0f) << "case " << c;
    }
}

TEST_F(MoveTest, AfterAnActionTheNextStickMoveGivesControlBack400msLater) {
    auto* p = MakeSurvivor();
    Frames(1);
    p->canMove = false;
    // AnimationDone alone does not hand control back. The next stick move uses up animDone and
    // starts the wait, so canMove stays false at 0.35 s and is true 0.1 s later.
    p->AnimationDone();
    ash::Input::SetStickOverride(true, {0, 1});
    Frames(3);
    EXPECT_FALSE(p->animDone);
    EXPECT_FALSE(p->canMove);
    Seconds(0.35f);
    EXPECT_FALSE(p->canMove);
    Seconds(0.1f);
    EXPECT_TRUE(p->canMove);
}

}  // namespace
}  // namespace humanstest

#include "engine/ui/Image.h"

namespace humanstest {
namespace {

// A noise of 1.8 fills the bar and one whole bar drains a second: 1.5 / 1.8 is 0.83, half a second
// later 0.33 is left, and after a full second nothing.
TEST_F(HumansTest, NoiseBarShowsTheStepsOfTheSteeredSurvivorAndDrainsOneBarASecond) {
    auto* p = MakeSurvivor("PlayerJason");
    auto* fill = ash::GameObject::Create("GreenFill")->AddComponent<ash::Image>();
    auto* plus = ash::GameObject::Create("PlusImage");
    plus->SetActive(false);
    host->assets.noiseBarGreenFill = fill;
    host->assets.plusImage = plus;
    p->shoes = game::HumanScript::Shoes::HighHeels;  // running steps of 1.5
    p->SetStats();
    Frames(1);

    p->RunSound("right");  // the host's noise list feeds the bar of the steered survivor
    EXPECT_NEAR(fill->fillAmount, 1.5f / 1.8f, 1e-5);
    EXPECT_FALSE(plus->activeSelf());
    Seconds(0.5f);
    EXPECT_NEAR(fill->fillAmount, 1.5f / 1.8f - 0.5f, 0.05f);
    Seconds(0.5f);
    EXPECT_FLOAT_EQ(fill->fillAmount, 0.0f);

    // Above the top the bar holds full with the plus sign for noise / 1.8 × 0.3 s, then drains.
    p->SetNoiseBar(3.6f);
    // The hold is 3.6 / 1.8 × 0.3 = 0.6 s, so the plus sign is still there at 0.5 s and gone at
    // 0.7 s.
    EXPECT_TRUE(plus->activeSelf());
    EXPECT_FLOAT_EQ(fill->fillAmount, 1.0f);
    Seconds(0.5f);
    EXPECT_TRUE(plus->activeSelf());
    EXPECT_FLOAT_EQ(fill->fillAmount, 1.0f);
    Seconds(0.2f);
    EXPECT_FALSE(plus->activeSelf());
    // A new noise replaces the running one.
    p->SetNoiseBar(0.9f);
    // The bar had drained for only about 0.1 s and was still nearly full. The new noise sets it
    // down to 0.9 / 1.8 = 0.5; it neither adds to the old level nor waits for it.
    EXPECT_NEAR(fill->fillAmount, 0.5f, 1e-5);
    Seconds(0.6f);
    EXPECT_FLOAT_EQ(fill->fillAmount, 0.0f);

    // Another survivor's steps do not move the bar.
    auto* emily = MakeSurvivor("PlayerEmily");
    // Makes Jason the steered survivor, so that Emily's step belongs to somebody else and the
    // empty bar stays empty.
    zombies->player = p->gameObject();
    emily->RunSound("left");
    EXPECT_FLOAT_EQ(fill->fillAmount, 0.0f);
}

}  // namespace
}  // namespace humanstest
