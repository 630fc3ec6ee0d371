// The animator's rules, on small controllers made for the purpose.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/anim/AnimationLibrary.h"
#include "engine/anim/AnimationSystem.h"
#include "engine/anim/Animator.h"
#include "engine/core/Time.h"
#include "tests/engine/anim/EventRecorder.h"
#include "tests/support/EngineFixture.h"
#include "engine/core/JsonLib.h"

using namespace ash;

namespace {

// "Beat" loops a 0.3 s clip with an event every 0.1 s; "Once" plays a 1 s clip with events at its start and
// end, then hands over to "Rest" at its exit time.
std::shared_ptr<const RuntimeAnimatorController> Drum() {
    // The static makes Drum parse its JSON once, on the first call, and later tests share the same
    // read-only controller. A failed parse is shared too: only the first test to call Drum reports
    // the error text, and later callers get the same null pointer.
    static auto c = [] {
        std::string error;
        auto parsed = AnimationLibrary::Parse(ash::Json::Parse(R"({
          "name": "Drum",
          "bools": ["go"],
          "triggers": ["once"],
          "clips": {
            "beat": {"length": 0.3, "loop": true, "events": [
              {"time": 0.3333333, "function": "WalkSound", "argument": "1"},
              {"time": 0.6666667, "function": "WalkSound", "argument": "2"},
              {"time": 1.0, "function": "WalkSound", "argument": "3"}]},
            "once": {"length": 1.0, "events": [
              {"time": 0.0, "function": "BodyFallSound"}, {"time": 1.0, "function": "DeathAnimDone"}]},
            "rest": {"length": 2.0, "loop": true}
          },
          "states": [{"name": "Rest", "clip": "rest"}, {"name": "Beat", "clip": "beat"}, {"name": "Once", "clip": "once"}],
          "transitions": [
            {"from": "Rest", "to": "Beat", "when": ["go"], "duration": 0},
            {"from": "Beat", "to": "Rest", "when": ["!go"], "duration": 0},
            {"from": "Any State", "to": "Once", "when": ["once"], "duration": 0.5},
            {"from": "Once", "to": "Rest", "exitTime": 1.0, "duration": 0.25}
          ]
        })"), "drum", error);
        // EXPECT rather than ASSERT, because gtest's fatal assertions return without a value and
        // so cannot stand in a lambda that returns one.
        EXPECT_TRUE(parsed) << error;
        return parsed;
    }();
    return c;
}

// Each test starts with the animation installed on the engine that the base fixture set up.
// AnimatorsEnabledBeforeTheInstallAreAnimated resets the engine to try the opposite order.
class AnimatorTest : public ashtest::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        InstallAnimation();
    }
    // Makes a character without a content controller and hands it Drum directly, since Drum exists
    // only in this test. It starts in "Rest". The name matters where a test looks for it in a log
    // line, as in "of Second on Drummer failed".
    animtest::Character Drummer(const std::string& name = "Drummer") {
        animtest::Character c = animtest::MakeCharacter("", name);
        c.anim->SetController(Drum());
        return c;
    }
};

// A frame longer than the clip must deliver the events of each pass it covers, in clip order, and
// not just those of the last pass.
TEST_F(AnimatorTest, LongFrameFiresEveryEventItJumpsOverInOrder) {
    animtest::Character c = Drummer();
    c.anim->SetBool("go", true);
    // One frame of 0.3 s (the longest frame the engine takes) passing 2.5 passes of the clip.
    c.anim->speed = 2.5f;
    // 0.3 s at speed 2.5 is 0.75 s of animation, or two and a half passes: 3 + 3 + 1 events. "go"
    // switches to "Beat" with no blend, so the whole frame counts for that state.
    Engine::Get().Frame(0.3f);
    std::vector<std::string> args;
    for (const auto& h : c.recorder->heard) args.push_back(h.argument);
    EXPECT_EQ(args, (std::vector<std::string>{"1", "2", "3", "1", "2", "3", "1"}));
    // Small frames afterwards go on where the long one stopped: the next is "2".
    c.recorder->heard.clear();
    c.anim->speed = 1.0f;
    // The long frame stopped 0.15 s into the clip. Four frames of 1/60 s carry it to about 0.217
    // s, past "2" at 0.2 s but short of "3" at 0.3 s.
    Frames(4);
    ASSERT_EQ(c.recorder->heard.size(), 1u);
    EXPECT_EQ(c.recorder->heard[0].argument, "2");
}

// While a blend runs, the state being left is still the current one and the target is the next
// one; they change over only when the blend is complete.
TEST_F(AnimatorTest, TransitionNameAndBlendAreVisibleWhileItRuns) {
    animtest::Character c = Drummer();
    c.anim->SetTrigger("once");
    Frames(1);
    AnimatorTransitionInfo t = c.anim->GetAnimatorTransitionInfo(0);
    // The transition is named after its "from" entry in the controller, so it reads "Any State"
    // although the character really leaves "Rest".
    EXPECT_TRUE(t.IsName("Any State -> Once"));
    EXPECT_TRUE(c.anim->IsInTransition(0));
    EXPECT_TRUE(c.anim->GetCurrentAnimatorStateInfo(0).IsName("Rest"));
    // A state answers to its bare name and also to its name with the layer in front.
    EXPECT_TRUE(c.anim->GetNextAnimatorStateInfo(0).IsName("Base Layer.Once"));
    float before = t.normalizedTime;
    Frames(15);
    EXPECT_GT(c.anim->GetAnimatorTransitionInfo(0).normalizedTime, before);
    // 46 frames have run by now, about 0.77 s: past the 0.5 s blend, yet before the exit time at 1
    // s, where "Once" would start to leave for "Rest".
    Frames(30);
    EXPECT_FALSE(c.anim->IsInTransition(0));
    EXPECT_TRUE(c.anim->GetCurrentAnimatorStateInfo(0).IsName("Once"));
    EXPECT_EQ(c.anim->GetAnimatorTransitionInfo(0).name, "");
    EXPECT_FALSE(c.anim->GetCurrentAnimatorStateInfo(1).IsName("Once")) << "there is only the base layer";
}

// The end event lies at the same moment as the exit time, so leaving the state must neither
// swallow it nor raise it a second time during the 0.25 s blend to "Rest".
TEST_F(AnimatorTest, EventsAtTheStartAndTheEndFireOncePerPass) {
    animtest::Character c = Drummer();
    c.anim->SetTrigger("once");
    Seconds(3.0f);
    EXPECT_EQ(c.recorder->Names(), (std::vector<std::string>{"BodyFallSound", "DeathAnimDone"}));
    EXPECT_TRUE(c.anim->GetCurrentAnimatorStateInfo(0).IsName("Rest"));
    c.recorder->heard.clear();
    c.anim->Play("Once", 0, 0.0f);  // again from the top: its events again
    // 1.5 s covers the 1 s clip and the 0.25 s blend out, so a repeated event would show up here
    // as well.
    Seconds(1.5f);
    EXPECT_EQ(c.recorder->Names(), (std::vector<std::string>{"BodyFallSound", "DeathAnimDone"}));
}

// Starting at 0 still raises the event at 0, but starting at 1 does not raise the event at 1. That
// lets a caller put a character straight into its final pose without the end event being heard.
TEST_F(AnimatorTest, PlayAtAnyTimeSkipsTheEventsBeforeIt) {
    struct Case {
        float at;
        std::vector<std::string> expected;
    };
    for (const Case& k : {Case{1.0f, {}}, Case{0.5f, {"DeathAnimDone"}}, Case{0.0f, {"BodyFallSound", "DeathAnimDone"}}}) {
        animtest::Character c = Drummer();
        c.anim->Play("Once", 0, k.at);
        // The new state and time can be read right after Play, before a frame has run.
        EXPECT_FLOAT_EQ(c.anim->GetCurrentAnimatorStateInfo(0).normalizedTime, k.at);
        Seconds(1.2f);
        EXPECT_EQ(c.recorder->Names(), k.expected) << "play at " << k.at;
        Destroy(c.object);
        Frames(1);
    }
    animtest::Character c = Drummer();
    // An unknown state name is logged and otherwise ignored: the animator stays in the state it
    // was in.
    c.anim->Play("Nowhere", 0, 0.0f);
    EXPECT_TRUE(log.Contains("has no state \"Nowhere\""));
    EXPECT_TRUE(c.anim->GetCurrentAnimatorStateInfo(0).IsName("Rest"));
}

TEST_F(AnimatorTest, SpeedScalesTheEventRateAndZeroStopsIt) {
    struct Case {
        float speed;
        size_t events;  // in 0.95 s of "Beat": one every 0.1 s at speed 1
    };
    // The count follows clip time: 0.95 s at speed 0.5 is 0.475 s, which holds four events, and at
    // speed 2 it is 1.9 s, which holds 19. The nineteenth lies right at the end of that window, so
    // a slightly shorter one would lose it.
    for (const Case& k : {Case{1.0f, 9}, Case{0.5f, 4}, Case{2.0f, 19}, Case{0.0f, 0}}) {
        animtest::Character c = Drummer();
        c.anim->SetBool("go", true);
        c.anim->speed = k.speed;
        Seconds(0.95f);
        EXPECT_EQ(c.recorder->heard.size(), k.events) << "speed " << k.speed;
        Destroy(c.object);
        Frames(1);
    }
}

// Time that passes while the animator is disabled or the time scale is zero must be dropped, not
// saved up and played later.
TEST_F(AnimatorTest, DisabledAnimatorOrTimeScaleZeroHoldsStill) {
    animtest::Character c = Drummer();
    c.anim->SetBool("go", true);
    c.anim->SetEnabled(false);
    Seconds(1.0f);
    EXPECT_TRUE(c.recorder->heard.empty());
    c.anim->SetEnabled(true);
    Time::timeScale = 0.0f;
    Frames(60);
    EXPECT_TRUE(c.recorder->heard.empty());
    // Without this the last stretch would stand still too. Its 0.35 s gives the events at 0.1, 0.2
    // and 0.3 s; any held time being made up would give more than three.
    Time::timeScale = 1.0f;
    Seconds(0.35f);
    EXPECT_EQ(c.recorder->heard.size(), 3u);
}

// Receivers beside the animator: every one that registered the event, once each.
class Second : public Component {
    ASH_COMPONENT(Second)
public:
    int calls = 0;
    bool throwOnCall = false;
    bool destroyRecorder = false;
    void Hit(const std::string&) {
        // Counted before the throw, so that calls includes the deliveries that fail.
        ++calls;
        if (destroyRecorder) DestroyImmediate(GetComponent<animtest::EventRecorder>());
        if (throwOnCall) throw std::runtime_error("broken receiver");
    }
};
// Reflect ties the clip's event name "WalkSound" to Hit. The clip's function text is matched with
// the registered name, not with the name of the C++ method.
ASH_DEFINE_COMPONENT(Second)
void Second::Reflect(TypeInfo& t) { TypeBuilder<Second>(t).Event("WalkSound", &Second::Hit); }

TEST_F(AnimatorTest, EventsReachEveryReceiverAndSurviveBadOnes) {
    animtest::Character c = Drummer();
    auto* first = c.object->AddComponent<Second>();
    first->throwOnCall = true;
    c.anim->SetBool("go", true);
    Seconds(0.15f);
    EXPECT_EQ(first->calls, 1);
    EXPECT_EQ(c.recorder->heard.size(), 1u) << "a receiver that throws does not stop the others";
    EXPECT_TRUE(log.Contains("animation event WalkSound of Second on Drummer failed: broken receiver"));

    // A component switched off (a non-player human at its death) still hears its animation's events.
    first->throwOnCall = false;
    // Switching off a receiver differs from switching off the animator, which stops the events at
    // their source.
    first->SetEnabled(false);
    Seconds(0.1f);
    EXPECT_EQ(first->calls, 2);
    EXPECT_EQ(c.recorder->heard.size(), 2u);

    // The second receiver of an event is gone once the first one has destroyed it.
    auto* destroyer = c.object->AddComponent<Second>();
    // The recorder is destroyed while an event is being delivered on the same object. Its log is
    // not read afterwards, only the destroyer's own count.
    destroyer->destroyRecorder = true;
    Seconds(0.1f);
    EXPECT_EQ(destroyer->calls, 1);
}

// The recorder is destroyed first, so nothing on the object takes "WalkSound". One second of
// "Beat" raises the event again and again, yet the log must hold a single line and not one per
// step.
TEST_F(AnimatorTest, EventWithoutReceiverIsLoggedOnce) {
    animtest::Character c = animtest::MakeCharacter("", "Mute");
    DestroyImmediate(c.recorder);
    c.anim->SetController(Drum());
    c.anim->SetBool("go", true);
    Seconds(1.0f);
    int lines = 0;
    for (const auto& l : log.lines()) lines += l == "animation event WalkSound on Mute has no receiver";
    EXPECT_EQ(lines, 1);
}

// Acts on the first event it hears: restarts the animator, or destroys the whole object.
class Director : public Component {
    ASH_COMPONENT(Director)
public:
    enum Action { kRestart, kDestroyObject };
    Action action = kRestart;
    // Static because kDestroyObject destroys the Director itself and the test still has to read
    // the count afterwards. Being shared, it must be set to 0 before each use.
    static inline int calls = 0;
    void Hit(const std::string&) {
        // Acting only on the first call keeps a restart from causing another restart at the next
        // "1".
        if (calls++ > 0) return;
        // In the destroy case this component goes with its object, so nothing after that call may
        // touch a member.
        if (action == kRestart) GetComponent<Animator>()->Play("Beat", 0, 0.0f);
        else DestroyImmediate(gameObject());
    }
};
ASH_DEFINE_COMPONENT(Director)
void Director::Reflect(TypeInfo& t) { TypeBuilder<Director>(t).Event("WalkSound", &Director::Hit); }

TEST_F(AnimatorTest, AnEventThatRestartsOrDestroysTheAnimatorVoidsTheRestOfItsFrame) {
    animtest::Character c = Drummer();
    c.object->AddComponent<Director>()->action = Director::kRestart;
    Director::calls = 0;
    c.anim->SetBool("go", true);
    c.anim->speed = 3.5f;  // "1", "2" and "3" all in one 0.1 s frame
    // 0.35 s of clip time would reach all three events. The restart at "1" voids "2" and "3", and
    // the rest of the frame is not played from the new start either.
    Engine::Get().Frame(0.1f);
    std::vector<std::string> args;
    for (const auto& h : c.recorder->heard) args.push_back(h.argument);
    EXPECT_EQ(args, (std::vector<std::string>{"1"})) << "restarted by the first event";
    // The next frame again covers 0.35 s, now counted from the restart at 0, so it delivers "1",
    // "2" and "3" after the "1" already heard.
    Engine::Get().Frame(0.1f);
    args.clear();
    for (const auto& h : c.recorder->heard) args.push_back(h.argument);
    EXPECT_EQ(args, (std::vector<std::string>{"1", "1", "2", "3"}));

    DestroyImmediate(c.object);
    animtest::Character doomed = Drummer("Doomed");
    doomed.object->AddComponent<Director>()->action = Director::kDestroyObject;
    // The handle turns false once its object is destroyed, so it can be tested after the frame
    // where the plain pointer could not be used.
    Ref<GameObject> handle = doomed.object;
    Director::calls = 0;
    doomed.anim->SetBool("go", true);
    doomed.anim->speed = 3.5f;
    Engine::Get().Frame(0.1f);
    EXPECT_FALSE(handle);
    EXPECT_EQ(Director::calls, 1) << "nothing is delivered to a destroyed object";
    // Later frames must run without reaching for the animator that is gone.
    Frames(3);
}

// Both transitions are instant and hang on the same bool, which is not used up as a trigger is. A
// to B to A would never settle within a frame, so the animator has to give up and log it; the test
// also shows that Frames returns.
TEST_F(AnimatorTest, TransitionsGoingRoundInALoopStopForTheFrame) {
    std::string error;
    auto c = AnimationLibrary::Parse(ash::Json::Parse(R"({
      "name": "Spin", "bools": ["go"], "clips": {"still": {"length": 1}},
      "states": [{"name": "A", "clip": "still"}, {"name": "B", "clip": "still"}],
      "transitions": [{"from": "A", "to": "B", "when": ["go"], "duration": 0},
                      {"from": "B", "to": "A", "when": ["go"], "duration": 0}]
    })"), "spin", error);
    ASSERT_TRUE(c) << error;
    animtest::Character s = animtest::MakeCharacter("", "Spinner");
    s.anim->SetController(c);
    s.anim->SetBool("go", true);
    Frames(3);
    EXPECT_TRUE(log.Contains("Animator on Spinner: the transitions of Spin go round in a loop"));
}

TEST_F(AnimatorTest, AnimatorsEnabledBeforeTheInstallAreAnimated) {
    // Throws away the installation made in SetUp, so the character's animator exists before the
    // animation system does. The install must then pick it up.
    Engine::Reset();
    animtest::Character c = Drummer("Early");
    c.anim->SetBool("go", true);
    InstallAnimation();
    Seconds(0.35f);
    EXPECT_EQ(c.recorder->heard.size(), 3u);
}

TEST_F(AnimatorTest, UnknownParametersAreReportedOnceAndIgnored) {
    animtest::Character c = Drummer("Player");
    // Three writes and the read below name the same unknown parameter, yet only one line may be
    // logged. The read answers false.
    for (int i = 0; i < 3; ++i) c.anim->SetBool("isFlying", true);
    // The name exists but is of another kind: that gets its own message, and the bool keeps its
    // value, as the last check shows.
    c.anim->SetTrigger("go");  // a bool, not a trigger
    EXPECT_FALSE(c.anim->GetBool("isFlying"));
    int lines = 0;
    for (const auto& l : log.lines()) lines += l.find("no parameter \"isFlying\"") != std::string::npos;
    EXPECT_EQ(lines, 1);
    EXPECT_TRUE(log.Contains("parameter \"go\" of Drum is a bool, not a trigger"));
    EXPECT_FALSE(c.anim->GetBool("go"));
}

TEST_F(AnimatorTest, ContentFieldNamesTheControllerAndCopiesKeepTheirState) {
    GameObject* templ = GameObject::CreateTemplate("Walker");
    auto* anim = templ->AddComponent<Animator>();
    std::string error;
    const FieldInfo* field = TypeOf<Animator>().FindField("controller");
    ASSERT_TRUE(field);
    // Sets the field through reflection from a JSON string instead of assigning it in C++, so the
    // reflected setter is tested too.
    ASSERT_TRUE(field->set(*anim, ash::Json("Z_AnimController"), FieldContext{}, error)) << error;
    templ->AddComponent<animtest::EventRecorder>();

    GameObject* a = Instantiate(*templ);
    auto* animA = a->GetComponent<Animator>();
    ASSERT_TRUE(animA->runtimeAnimatorController());
    EXPECT_EQ(animA->runtimeAnimatorController()->name, "Z_AnimController");
    animA->SetBool("isRunning", true);
    Seconds(1.0f);
    EXPECT_FALSE(a->GetComponent<animtest::EventRecorder>()->Only("RunSound").empty());

    // The copy is taken from a running character and must carry over its state, not start again
    // from the default one.
    GameObject* b = Instantiate(*a);  // a live copy, like the info panel's portrait
    auto* animB = b->GetComponent<Animator>();
    EXPECT_TRUE(animB->GetCurrentAnimatorStateInfo(0).IsName("Run"));
    // Starting at 1 skips the death's end event, so the copy must not report DeathAnimDone.
    animB->Play("Death A immediate", 0, 1.0f);
    Seconds(0.5f);
    EXPECT_TRUE(animA->GetCurrentAnimatorStateInfo(0).IsName("Run")) << "the copy plays on its own";
    EXPECT_TRUE(b->GetComponent<animtest::EventRecorder>()->Only("DeathAnimDone").empty());

    GameObject* brokenTemplate = GameObject::CreateTemplate("Broken");
    // A controller that cannot be loaded is logged under the copy's name, with "(Clone)" added.
    // Setting parameters and running frames must still work, and no state name matches.
    brokenTemplate->AddComponent<Animator>()->controller = "Missing";
    auto* bad = Instantiate(*brokenTemplate)->GetComponent<Animator>();
    bad->SetBool("isRunning", true);
    Frames(2);
    EXPECT_TRUE(log.Contains("Animator on Broken(Clone): controller \"Missing\" cannot be loaded"));
    EXPECT_FALSE(bad->GetCurrentAnimatorStateInfo(0).IsName("Idle"));
}

}  // namespace
