// The game's controllers from content, driven headless as the game drives them.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/anim/AnimationLibrary.h"
#include "engine/anim/AnimationSystem.h"
#include "engine/anim/Animator.h"
#include "tests/engine/anim/EventRecorder.h"
#include "tests/support/EngineFixture.h"

using namespace ash;
using animtest::Character;
using animtest::MakeCharacter;

namespace {

// Like the animator's own tests, each of these starts with the animation installed, but the
// controllers are taken from content by name.
class ControllersTest : public ashtest::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        InstallAnimation();
    }
};

// Every name the game's components use with each controller.
struct Vocabulary {
    const char* controller;
    // An empty bools list marks an entry that borrows all three lists from the first entry of the
    // table.
    std::vector<const char*> bools, triggers, states;
};

// The male controller has to stay first: the test below reads entry 0 for a controller whose own
// lists are empty.
const std::vector<Vocabulary> kVocabulary = {
    {"MaleAnimController",
     {"isWalking", "isRunning", "isFighting", "isMelee", "isPistol", "isPrimary", "isPanicking", "isRunPanicking",
      "isTalking", "isInteracting"},
     {"fight A", "fight B", "melee A", "melee B", "pistol", "primary", "death A", "death C", "death D", "death C old",
      "throw", "drinking", "interact A", "interact B"},
     {"Death A", "Death B", "Death C", "Death D", "Death C old", "Death A immediate", "Run Panicking", "Melee Attack A",
      "Melee Attack B", "Pistol", "Pistol Attack", "Primary", "Primary Attack"}},
    {"FemaleAnimController", {}, {}, {}},  // same vocabulary, checked against the male one below
    {"Z_AnimController",
     {"isDumbWalking", "isWalking", "isRunning", "isLookAround", "isEating"},
     {"hold", "fight A", "fight B", "bite", "wakeUp", "death A", "death B", "death C", "death D", "damage"},
     {"Death A", "Death B", "Death C", "Death D", "Death A immediate"}},
};

// A flag, trigger or state is looked up by its text, so a name changed in content would otherwise
// show only as a log line and a character that does not move.
TEST_F(ControllersTest, EveryNameTheGameUsesExists) {
    // A copy, not a reference, because the next line may fill in the borrowed lists.
    for (Vocabulary v : kVocabulary) {
        if (v.bools.empty()) v = {v.controller, kVocabulary[0].bools, kVocabulary[0].triggers, kVocabulary[0].states};
        auto c = AnimationLibrary::Controller(v.controller);
        ASSERT_TRUE(c) << v.controller;
        EXPECT_EQ(c->name, v.controller);
        const AnimatorController& def = c->definition();
        for (const char* b : v.bools) {
            // FindParameter gives a negative index for an unknown name. The test for that comes
            // first in the condition, so the cast to size_t and the array access are never reached
            // with it.
            int i = def.FindParameter(b);
            EXPECT_TRUE(i >= 0 && def.parameters[size_t(i)].type == AnimatorParameterType::Bool) << v.controller << " " << b;
        }
        // The kind is checked as well as the name: SetTrigger on a bool is refused, so a parameter
        // of the wrong kind would be as useless as none.
        for (const char* t : v.triggers) {
            int i = def.FindParameter(t);
            EXPECT_TRUE(i >= 0 && def.parameters[size_t(i)].type == AnimatorParameterType::Trigger)
                << v.controller << " " << t;
        }
        for (const char* s : v.states) EXPECT_GE(def.FindState(s), 0) << v.controller << " " << s;
    }
    auto male = AnimationLibrary::Controller("MaleAnimController");
    auto female = AnimationLibrary::Controller("FemaleAnimController");
    // Overrides replace clips by slot name, so these names must exist as slots, not just as clips.
    // The override tests below use several of them.
    for (const char* slot : {"m_idle_A", "m_walkNew", "m_runNew", "m_runPanick"})
        EXPECT_GE(male->definition().FindSlot(slot), 0) << slot;
    for (const char* slot : {"f_idle_A", "f_walkNew", "f_runNew", "f_runPanick"})
        EXPECT_GE(female->definition().FindSlot(slot), 0) << slot;
    // The clip sets of the assets holder: idle, walk and run per weapon kind and sex.
    for (const char* sex : {"m_", "f_"})
        for (const char* kind : {"fight", "melee", "primary"})
            for (const char* move : {"_idle", "_walk", "_run"})
                EXPECT_TRUE(AnimationLibrary::Clip(std::string(sex) + kind + move)) << sex << kind << move;
    auto coins = AnimationLibrary::Controller("CoinCounter");  // the shop button's coin counter
    ASSERT_TRUE(coins);
    EXPECT_GE(coins->definition().FindParameter("getCoin"), 0);
    // Checked last, so that it covers the files loaded by all the lookups above.
    EXPECT_FALSE(log.Contains("refused")) << "a content file was refused";
}

// Footsteps: a gait flag on, then the steps the clip raises.
struct Gait {
    const char* controller;
    const char* flag;
    const char* event;
    // There are two footfalls in a cycle: 0.5 s here means a 1 s clip. Playing at half speed
    // doubles the interval.
    float stepInterval;  // seconds between two footfalls: half the clip
};

// WithParamInterface and not TestWithParam, since the fixture already derives from gtest's Test
// and would otherwise have it as a base twice.
class GaitTest : public ControllersTest, public ::testing::WithParamInterface<Gait> {};

// Plays each gait at full and at half speed on the same character and compares the steps by foot
// and by time.
TEST_P(GaitTest, StepsAlternateFeetAtTheClipRate) {
    const Gait& g = GetParam();
    Character c = MakeCharacter(g.controller);
    for (float speed : {1.0f, 0.5f}) {
        c.recorder->heard.clear();
        // Puts the character back in its default state with its flags cleared, so the second speed
        // does not start in the middle of the first one's stride.
        c.anim->Rebind();
        c.anim->speed = speed;
        c.anim->SetBool(g.flag, true);
        // Room for six steps at the given speed plus half a second for getting into the gait. A
        // 0.5 s step takes 3.5 s at speed 1 and 6.5 s at speed 0.5.
        Seconds(6.0f * g.stepInterval / speed + 0.5f);
        auto steps = c.recorder->Only(g.event);
        // Fatal, because too few steps would leave the loop below with little or nothing to
        // compare.
        ASSERT_GE(steps.size(), 5u) << g.flag << " at speed " << speed;
        for (size_t i = 1; i < steps.size(); ++i) {
            EXPECT_NE(steps[i].argument, steps[i - 1].argument) << "feet must alternate";
            // Measured on 1/60 s frames: each step lands within one frame of its place.
            if (i >= 2) {
                // A step is heard on a whole frame, so a gap can be off by up to one. A 0.33 s
                // interval is 19.8 frames and is measured as 19 or 20. The extra hundredth allows
                // for rounding. The gap between the first two steps is not measured.
                EXPECT_NEAR(steps[i].at - steps[i - 1].at, g.stepInterval / speed, 1.01 / 60.0);
            }
        }
        // The comparison of neighbours would accept any two words that take turns; this pins down
        // the words the receivers get.
        for (const auto& s : steps) EXPECT_TRUE(s.argument == "right" || s.argument == "left");
        c.anim->SetBool(g.flag, false);
    }
}

INSTANTIATE_TEST_SUITE_P(Gaits, GaitTest,
                         ::testing::Values(Gait{"MaleAnimController", "isWalking", "WalkSound", 0.5f},
                                           Gait{"MaleAnimController", "isRunning", "RunSound", 0.33f},
                                           Gait{"FemaleAnimController", "isWalking", "WalkSound", 0.5f},
                                           Gait{"FemaleAnimController", "isRunning", "RunSound", 0.33f},
                                           Gait{"MaleAnimController", "isRunPanicking", "RunSound", 0.3f},
                                           Gait{"Z_AnimController", "isDumbWalking", "WalkSound", 0.8f},
                                           Gait{"Z_AnimController", "isWalking", "WalkSound", 0.6f},
                                           Gait{"Z_AnimController", "isRunning", "RunSound", 0.35f}));

// Walks down from run to walk to idle by clearing one flag at a time.
TEST_F(ControllersTest, StopFlagsReturnTheCharacterToIdle) {
    Character c = MakeCharacter("MaleAnimController");
    c.anim->SetBool("isWalking", true);
    c.anim->SetBool("isRunning", true);  // the player's run leaves isWalking as it was
    Seconds(1.0f);
    EXPECT_TRUE(c.anim->GetCurrentAnimatorStateInfo(0).IsName("Run"));
    // Both flags were set and the run won. With it cleared, the walk flag that is still set must
    // lead to "Walk" and not to "Idle".
    c.anim->SetBool("isRunning", false);
    Seconds(0.5f);
    EXPECT_TRUE(c.anim->GetCurrentAnimatorStateInfo(0).IsName("Walk"));
    c.anim->SetBool("isWalking", false);
    Seconds(0.5f);
    EXPECT_TRUE(c.anim->GetCurrentAnimatorStateInfo(0).IsName("Idle"));
    c.recorder->heard.clear();
    // Long enough for four walking steps at 0.5 s each, had the walk gone on unseen.
    Seconds(2.0f);
    EXPECT_TRUE(c.recorder->heard.empty()) << "an idle character makes no steps";
}

// One attack as the human's attack routine starts it: the stance flag, then the trigger.
struct Attack {
    const char* flag;
    // The state that the flag holds the character in before and after the attack; the trigger
    // leads from there to the attack state.
    const char* stance;
    const char* trigger;
    const char* state;
    // Written as the animator names it: the state left, an arrow, the state entered.
    const char* transition;  // the transition the routine waits for (firearms)
    // The expected events in order, with the argument in brackets where there is one.
    std::vector<std::string> events;
};

class AttackTest : public ControllersTest, public ::testing::WithParamInterface<Attack> {};

// Follows one attack from a walk through the stance into the swing and back, checking the names
// seen on the way, the events and their timing.
TEST_P(AttackTest, HitsThenEndsOnce) {
    const Attack& a = GetParam();
    Character c = MakeCharacter("FemaleAnimController");
    c.anim->SetBool("isWalking", true);
    Seconds(0.5f);
    c.anim->SetBool("isWalking", false);
    c.anim->SetBool(a.flag, true);
    // Set in the same frame as the stance flag, while the character is still coming from its walk.
    // The trigger has to stay pending until the stance is reached, since the awaited transition
    // starts there.
    c.anim->SetTrigger(a.trigger);
    c.recorder->heard.clear();
    bool sawState = false, sawTransition = false;
    double attackStart = -1;
    // Three seconds, looked at after every single frame: the transition is visible only while its
    // blend runs and could be missed between longer steps.
    for (int i = 0; i < 180; ++i) {
        Frames(1);
        if (c.anim->GetAnimatorTransitionInfo(0).IsName(a.transition)) sawTransition = true;
        // The attack counts as begun when it appears as the next state, so the time of the blend
        // into it is part of the swing.
        if (c.anim->GetCurrentAnimatorStateInfo(0).IsName(a.state) ||
            c.anim->GetNextAnimatorStateInfo(0).IsName(a.state)) {
            // Kept from the first sighting only, as the start for the share worked out below.
            if (!sawState) attackStart = Time::time;
            sawState = true;
        }
    }
    EXPECT_TRUE(sawState) << a.state;
    EXPECT_TRUE(sawTransition) << a.transition;
    EXPECT_EQ(c.recorder->ActionNames(), a.events);
    // The hit lands about 40 % into the swing (30 % for a shot), its end at the end.
    auto hit = c.recorder->Only("AttackAnimationHit");
    auto done = c.recorder->Only("AnimationDone");
    // Both sizes are fatal checks because the first elements are read right after.
    ASSERT_EQ(hit.size(), 1u);
    ASSERT_EQ(done.size(), 1u);
    // How far into the swing the hit falls, from 0 at the start to 1 at AnimationDone. The limits
    // of 0.25 and 0.5 leave room for frame steps around both the 40 % and the 30 % case.
    double share = (hit[0].at - attackStart) / (done[0].at - attackStart);
    EXPECT_GT(share, 0.25);
    EXPECT_LT(share, 0.5);
    EXPECT_TRUE(c.anim->GetCurrentAnimatorStateInfo(0).IsName(a.stance)) << "back in the stance while the flag is set";
    c.anim->SetBool(a.flag, false);
    Seconds(0.5f);
    EXPECT_TRUE(c.anim->GetCurrentAnimatorStateInfo(0).IsName("Idle"));
}

// The A attacks hit with the right hand and the B attacks with the left. The two firearm attacks
// do not raise EnableTorsoCollider, so their lists are shorter.
INSTANTIATE_TEST_SUITE_P(
    Attacks, AttackTest,
    ::testing::Values(
        Attack{"isFighting", "Fight", "fight A", "Fight Attack A", "Fight -> Fight Attack A",
               {"AttackAnimationHit(right)", "EnableTorsoCollider", "AnimationDone"}},
        Attack{"isFighting", "Fight", "fight B", "Fight Attack B", "Fight -> Fight Attack B",
               {"AttackAnimationHit(left)", "EnableTorsoCollider", "AnimationDone"}},
        Attack{"isMelee", "Melee", "melee A", "Melee Attack A", "Melee -> Melee Attack A",
               {"AttackAnimationHit(right)", "EnableTorsoCollider", "AnimationDone"}},
        Attack{"isMelee", "Melee", "melee B", "Melee Attack B", "Melee -> Melee Attack B",
               {"AttackAnimationHit(left)", "EnableTorsoCollider", "AnimationDone"}},
        Attack{"isPistol", "Pistol", "pistol", "Pistol Attack", "Pistol -> Pistol Attack", {"AttackAnimationHit(right)", "AnimationDone"}},
        Attack{"isPrimary", "Primary", "primary", "Primary Attack", "Primary -> Primary Attack",
               {"AttackAnimationHit(right)", "AnimationDone"}}));

// The stance flag stays on throughout, so only the state of the trigger decides whether another
// punch starts.
TEST_F(ControllersTest, TriggersAreUsedUpOrReset) {
    Character c = MakeCharacter("MaleAnimController");
    c.anim->SetBool("isFighting", true);
    c.anim->SetTrigger("fight A");
    // Time enough for a second punch, if the trigger were still set after the first.
    Seconds(4.0f);
    EXPECT_EQ(c.recorder->Only("AnimationDone").size(), 1u) << "one trigger, one punch";

    c.recorder->heard.clear();
    c.anim->SetTrigger("fight B");
    // Reset before a frame has run, so the animator never gets to act on it.
    c.anim->ResetTrigger("fight B");
    Seconds(2.0f);
    EXPECT_TRUE(c.recorder->heard.empty()) << "a reset trigger starts nothing";
    EXPECT_TRUE(c.anim->GetCurrentAnimatorStateInfo(0).IsName("Fight"));
}

TEST_F(ControllersTest, ZombieObstacleSwingCallsHandThenDoneAtHalfSpeedUntilTheHit) {
    Character z = MakeCharacter("Z_AnimController", "Zombie");
    // Has the recorder put the animator's speed back to 1 when the hit arrives, as the check after
    // the swing confirms.
    z.recorder->restoreSpeedOnHit = true;
    for (const char* trigger : {"fight A", "fight B"}) {
        z.recorder->heard.clear();
        // Set anew for each swing, because the hit of the swing before has put it back to 1.
        z.anim->speed = 0.5f;  // the first swing at an obstacle starts slow
        z.anim->SetTrigger(trigger);
        double start = Time::time;
        Seconds(3.0f);
        // The zombie reports the end of its swing through the same event as the hit: the argument
        // is a hand first and then "animDone".
        std::string hand = std::string(trigger) == "fight A" ? "right" : "left";
        EXPECT_EQ(z.recorder->Names(), (std::vector<std::string>{"AttackAnimationHit(" + hand + ")",
                                                                 "AttackAnimationHit(animDone)"}));
        ASSERT_EQ(z.recorder->heard.size(), 2u);
        EXPECT_EQ(z.anim->speed, 1.0f);
        // 1.1 s swing: hit at 40 % takes 0.88 s at half speed, the rest 0.66 s at full speed.
        EXPECT_NEAR(z.recorder->heard[0].at - start, 0.88, 0.04);
        // The speed changes in the middle of the clip, so this checks that it takes effect at
        // once. At the old speed the rest would take 1.32 s. The tolerance is a little over two
        // frames.
        EXPECT_NEAR(z.recorder->heard[1].at - z.recorder->heard[0].at, 0.66, 0.04);
        EXPECT_TRUE(z.anim->GetCurrentAnimatorStateInfo(0).IsName("Idle"));
    }
}

// A death trigger, then the fall and the end of the animation, once each; the body stays down.
struct Death {
    const char* controller;
    const char* trigger;
    const char* state;
};

class DeathTest : public ControllersTest, public ::testing::WithParamInterface<Death> {};

// Starts the death from a run and then tries to pull the character out of it again.
TEST_P(DeathTest, FallsOnceAndStaysDown) {
    const Death& d = GetParam();
    Character c = MakeCharacter(d.controller);
    c.anim->SetBool("isRunning", true);
    Seconds(0.5f);
    c.recorder->heard.clear();
    c.anim->SetTrigger(d.trigger);
    c.anim->SetBool("isRunning", false);
    Seconds(0.2f);
    // After 0.2 s the blend into the death may still be running, so the state can be either the
    // current or the next one.
    EXPECT_TRUE(c.anim->GetCurrentAnimatorStateInfo(0).IsName(d.state) ||
                c.anim->GetNextAnimatorStateInfo(0).IsName(d.state));
    // The trigger has to be one this controller knows: an unknown name would only be logged and
    // would prove nothing about leaving the death.
    c.anim->SetTrigger(d.controller == std::string("Z_AnimController") ? "hold" : "throw");  // no way out of a death
    Seconds(6.0f);
    EXPECT_EQ(c.recorder->ActionNames(), (std::vector<std::string>{"BodyFallSound", "DeathAnimDone"}));
    EXPECT_TRUE(c.anim->GetCurrentAnimatorStateInfo(0).IsName(d.state));
    // Compared exactly, because the body must be held in the very last pose and neither stop just
    // before it nor start over.
    EXPECT_EQ(c.anim->GetCurrentAnimatorStateInfo(0).poseTime(), 1.0f);
}

// A selection, not every pairing of controller and death; EveryNameTheGameUsesExists checks that
// the names exist.
INSTANTIATE_TEST_SUITE_P(Deaths, DeathTest,
                         ::testing::Values(Death{"MaleAnimController", "death A", "Death A"},
                                           Death{"FemaleAnimController", "death C", "Death C"},
                                           Death{"MaleAnimController", "death D", "Death D"},
                                           Death{"Z_AnimController", "death B", "Death B"},
                                           Death{"Z_AnimController", "death D", "Death D"}));

// Two ways to a silent body: a pose set directly at the end of an ordinary death, and a death
// whose own clip raises no events.
TEST_F(ControllersTest, PosedDeadBodiesAndStoryDeathsRaiseNoEvents) {
    Character corpse = MakeCharacter("MaleAnimController", "Corpse");
    // Playing from 1 skips the fall and also the end event at 1, so nothing that waits for a death
    // is told of this one.
    corpse.anim->Play("Death C", 0, 1.0f);
    Character doctor = MakeCharacter("MaleAnimController", "Doctor");
    doctor.anim->SetTrigger("death C old");  // the story plays the fall sound itself
    Seconds(4.0f);
    EXPECT_TRUE(corpse.recorder->heard.empty());
    EXPECT_TRUE(doctor.recorder->heard.empty());
    EXPECT_TRUE(corpse.anim->GetCurrentAnimatorStateInfo(0).IsName("Death C"));
    EXPECT_EQ(corpse.anim->GetCurrentAnimatorStateInfo(0).poseTime(), 1.0f);
    EXPECT_TRUE(doctor.anim->GetCurrentAnimatorStateInfo(0).IsName("Death C old"));
}

// The change of controller relies on both sides having a state of the same name, so the body can
// lie on in the same death.
TEST_F(ControllersTest, RisenHumanGetsUpFromItsDeathPose) {
    Character c = MakeCharacter("FemaleAnimController", "Nurse");
    c.anim->SetTrigger("death D");
    Seconds(3.0f);
    ASSERT_TRUE(c.anim->GetCurrentAnimatorStateInfo(0).IsName("Death D"));
    c.recorder->heard.clear();
    // What the reanimation does: the zombie controller, at the end of the same death.
    ASSERT_TRUE(c.anim->SetController("Z_AnimController"));
    // A different controller starts over in its default state, so this must follow before the next
    // frame or the body would stand up for a moment.
    c.anim->Play("Death D", 0, 1.0f);
    // Without "wakeUp" the body must stay down under the new controller too.
    Seconds(0.2f);
    EXPECT_TRUE(c.anim->GetCurrentAnimatorStateInfo(0).IsName("Death D"));
    c.anim->SetTrigger("wakeUp");
    Seconds(3.8f);
    EXPECT_TRUE(c.anim->GetCurrentAnimatorStateInfo(0).IsName("Idle"));
    // The recorder was cleared before the change of controller, so this covers the jump to the
    // pose as well as the getting up.
    EXPECT_TRUE(c.recorder->heard.empty()) << "getting up raises no death events";
    c.anim->SetBool("isLookAround", true);
    Seconds(0.5f);
    EXPECT_TRUE(c.anim->GetCurrentAnimatorStateInfo(0).IsName("Look Around"));
}

// Takes the zombie through hold, flinch, hold, bite and idle, with each trigger set at the point
// where the game would set it.
TEST_F(ControllersTest, ZombieHoldFlinchesAndHoldsAgainThenBites) {
    Character z = MakeCharacter("Z_AnimController", "Zombie");
    z.anim->SetBool("isRunning", true);
    Seconds(0.5f);
    z.anim->SetBool("isRunning", false);
    z.anim->SetTrigger("hold");
    Seconds(0.5f);
    EXPECT_TRUE(z.anim->GetCurrentAnimatorStateInfo(0).IsName("Hold"));
    z.anim->SetTrigger("damage");
    z.recorder->heard.clear();
    // Stops on the frame in which the flinch reports its end, or after 1.5 s, so that the answer
    // below comes right at that moment and not some time later.
    for (int i = 0; i < 90 && z.recorder->Only("DamageAnimDone").empty(); ++i) Frames(1);
    ASSERT_EQ(z.recorder->Only("DamageAnimDone").size(), 1u);
    z.anim->SetTrigger("hold");  // what the zombie answers while it still holds
    Seconds(0.3f);
    EXPECT_TRUE(z.anim->GetCurrentAnimatorStateInfo(0).IsName("Hold"));
    z.anim->SetTrigger("bite");
    Seconds(0.3f);
    EXPECT_TRUE(z.anim->GetCurrentAnimatorStateInfo(0).IsName("Bite"));
    // The bite ends by itself in "Idle" and does not fall back into "Hold".
    Seconds(1.5f);
    EXPECT_TRUE(z.anim->GetCurrentAnimatorStateInfo(0).IsName("Idle"));
}

// The flag is cleared and the trigger set in the same frame, so the throw starts out of a walk.
TEST_F(ControllersTest, ThrowRaisesReleaseThenEnd) {
    Character c = MakeCharacter("MaleAnimController", "PlayerJason");
    c.anim->SetBool("isWalking", true);
    Seconds(0.4f);
    c.recorder->heard.clear();
    c.anim->SetBool("isWalking", false);
    c.anim->SetTrigger("throw");
    Seconds(2.0f);
    EXPECT_EQ(c.recorder->ActionNames(), (std::vector<std::string>{"ThrowAnimation", "ThrowAnimDone"}));
    // The walk flag is off by now, so the end of the throw has to lead to "Idle".
    EXPECT_TRUE(c.anim->GetCurrentAnimatorStateInfo(0).IsName("Idle"));
}

// What a human's clip change does: an override of the controller it plays, named for its sex.
TEST_F(ControllersTest, OverrideNamedFemaleSwapsClipsKeepsStateAndName) {
    // Begins in a running walk, so that the change of clips has a state to preserve.
    Character c = MakeCharacter("FemaleAnimController", "Nurse");
    c.anim->SetBool("isWalking", true);
    Seconds(1.0f);
    ASSERT_TRUE(c.anim->GetCurrentAnimatorStateInfo(0).IsName("Walk"));
    EXPECT_EQ(c.anim->GetCurrentAnimatorStateInfo(0).clip, "f_walkNew");

    auto over = std::make_shared<AnimatorOverrideController>(c.anim->runtimeAnimatorController());
    over->name = "Female";
    // Assigned before its clips are filled in: the animator has to look up the clip in the
    // override as it plays, not take a copy at this point.
    c.anim->SetController(over);
    // Clips put in after the override is assigned still count.
    EXPECT_TRUE(over->SetClip("f_idle_A", AnimationLibrary::Clip("f_primary_idle")));
    EXPECT_TRUE(over->SetClip("f_walkNew", AnimationLibrary::Clip("f_primary_walk")));
    EXPECT_TRUE(over->SetClip("f_runNew", AnimationLibrary::Clip("f_primary_run")));
    // A slot that the base controller does not have is refused and logged, and nothing is added
    // under that name.
    EXPECT_FALSE(over->SetClip("m_walkNew", AnimationLibrary::Clip("m_primary_walk")));
    EXPECT_TRUE(log.Contains("no clip slot \"m_walkNew\""));

    EXPECT_EQ(c.anim->runtimeAnimatorController()->name, "Female");
    // The search minds upper and lower case: "Female" contains "male" but not "Male", so the two
    // sexes can be told apart by this text.
    EXPECT_EQ(c.anim->runtimeAnimatorController()->name.find("Male"), std::string::npos);
    // Read before another frame runs: the state has survived the change. An unrelated controller
    // would have put it back to the default, as AnotherControllerStartsOverFromItsDefaultState
    // shows.
    AnimatorStateInfo info = c.anim->GetCurrentAnimatorStateInfo(0);
    EXPECT_TRUE(info.IsName("Walk")) << "same state machine: the walk goes on";
    EXPECT_EQ(info.clip, "f_primary_walk");
    // The slot keeps the name it has in the base controller while the clip names its replacement,
    // so later replacements still go by the same slot name.
    EXPECT_EQ(info.slot, "f_walkNew");
    EXPECT_EQ(info.pose, "walk");
    // The shotgun walk is a slower stride: 1.1 s a cycle, a step every 0.55 s.
    c.recorder->heard.clear();
    Seconds(4.0f);
    auto steps = c.recorder->Only("WalkSound");
    ASSERT_GE(steps.size(), 4u);
    // The last two steps are compared, well clear of the moment of the change, within the
    // one-frame tolerance used for the gaits.
    EXPECT_NEAR(steps.back().at - steps[steps.size() - 2].at, 0.55, 1.01 / 60.0);

    // Another override made from this one keeps its replacements until it changes them.
    auto again = std::make_shared<AnimatorOverrideController>(c.anim->runtimeAnimatorController());
    EXPECT_EQ(again->name, "Female");
    EXPECT_EQ(again->GetClip("f_walkNew")->name, "f_primary_walk");
    // Changes the second override alone. If the two shared their table of clips, the first would
    // change with it, which the last check rules out.
    again->SetClip("f_walkNew", AnimationLibrary::Clip("f_melee_walk"));
    c.anim->SetController(again);
    EXPECT_EQ(c.anim->GetCurrentAnimatorStateInfo(0).clip, "f_melee_walk");
    EXPECT_EQ(over->GetClip("f_walkNew")->name, "f_primary_walk") << "the first override is untouched";
}

// The wounded survivor's limp: one clip swapped in a copy that keeps the base controller's name.
TEST_F(ControllersTest, WoundedRunPanicKeepsTheMaleName) {
    Character c = MakeCharacter("MaleAnimController", "PlayerJason");
    auto limp = std::make_shared<AnimatorOverrideController>(c.anim->runtimeAnimatorController());
    // Replaces the clip in the slot of the panic run by the ordinary walk; the state and the flag
    // that leads to it stay as they are.
    limp->SetClip("m_runPanick", AnimationLibrary::Clip("m_walkNew"));
    limp->name = "MaleAnimController";
    c.anim->SetController(limp);
    c.anim->SetBool("isRunPanicking", true);
    // Play goes into the state at once and from the clip's start, so the steps counted below are
    // not shifted by a blend. The flag set before it keeps the character there.
    c.anim->Play("Run Panicking", 0, 0.0f);
    Seconds(2.1f);
    AnimatorStateInfo info = c.anim->GetCurrentAnimatorStateInfo(0);
    EXPECT_TRUE(info.IsName("Run Panicking"));
    EXPECT_EQ(info.clip, "m_walkNew");
    EXPECT_NE(c.anim->runtimeAnimatorController()->name.find("Male"), std::string::npos);
    // The swapped clip brings its own events: walking steps, two a second.
    EXPECT_TRUE(c.recorder->Only("RunSound").empty());
    // The walk steps every 0.5 s, so 2.1 s hold four steps with 0.1 s to spare.
    EXPECT_EQ(c.recorder->Only("WalkSound").size(), 4u);
}

// Unlike an override of the same controller, a different one takes over neither the state nor the
// parameters, even where the names agree.
TEST_F(ControllersTest, AnotherControllerStartsOverFromItsDefaultState) {
    Character c = MakeCharacter("MaleAnimController");
    c.anim->SetBool("isRunning", true);
    Seconds(0.5f);
    c.anim->SetController(AnimationLibrary::Controller("FemaleAnimController"));
    EXPECT_TRUE(c.anim->GetCurrentAnimatorStateInfo(0).IsName("Idle"));
    EXPECT_FALSE(c.anim->GetBool("isRunning"));
    // An unknown name returns false and is logged; the character goes on with the controller it
    // has.
    EXPECT_FALSE(c.anim->SetController("NoSuchController"));
    EXPECT_TRUE(log.Contains("NoSuchController"));
    EXPECT_EQ(c.anim->runtimeAnimatorController()->name, "FemaleAnimController") << "a failed change keeps the old one";
}

// Rebind must clear the parameters together with the state.
TEST_F(ControllersTest, RebindReturnsToDefaultsFromAnywhere) {
    Character c = MakeCharacter("MaleAnimController", "PlayerJason");
    c.anim->SetBool("isRunPanicking", true);
    c.anim->Play("Run Panicking", 0, 0.0f);
    Seconds(0.5f);
    c.anim->Rebind();
    EXPECT_TRUE(c.anim->GetCurrentAnimatorStateInfo(0).IsName("Idle"));
    EXPECT_FALSE(c.anim->GetBool("isRunPanicking"));
    // Frames after the rebind show that no flag was left set that would pull the character back
    // into the panic run.
    Seconds(0.5f);
    EXPECT_TRUE(c.anim->GetCurrentAnimatorStateInfo(0).IsName("Idle"));
}

}  // namespace
