// Timed routines: first step at once, waits in game and real time, stopping, nesting.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/core/Time.h"
#include "tests/support/EngineFixture.h"

using namespace ash;

namespace {

// Checks when coroutines resume, using a component whose routines append to a list of steps as
// they pass each wait. A test starts routines, advances the engine by frames or seconds, then
// compares the list, which shows both which waits ended and in what order. The first step runs
// inside StartCoroutine, so entries can appear before any frame has run. The fixtures create the
// component and run one frame before the test body.
class Runner : public Component {
    ASH_COMPONENT(Runner)
public:
    std::vector<std::string> steps;
    double resumedAt = -1;
    bool flag = false;

    Routine WaitRoutine(float seconds) {
        steps.push_back("begin");
        co_await WaitForSeconds{seconds};
        resumedAt = Time::time;
        steps.push_back("end");
    }
    Routine RealtimeRoutine(float seconds) {
        co_await WaitForSecondsRealtime{seconds};
        steps.push_back("real");
    }
    // Never finishes by itself, so it suits the tests of stopping. It ticks before waiting, which
    // gives n + 1 steps after n frames.
    Routine CountRoutine() {
        for (int i = 0;; ++i) {
            steps.push_back("tick" + std::to_string(i));
            co_await NextFrame{};
        }
    }
    Routine UntilRoutine() {
        // The condition reads the live member through the captured pointer, so a test releases the
        // wait by changing the flag between frames.
        co_await WaitUntil{[this] { return flag; }};
        steps.push_back("until");
        co_await WaitWhile{[this] { return flag; }};
        steps.push_back("while");
    }
    Routine ChildRoutine() {
        steps.push_back("child");
        co_await WaitForSeconds{0.5f};
        steps.push_back("child done");
    }
    Routine ParentRoutine() {
        steps.push_back("parent");
        // The parent stays suspended until the child has run to its end, including the child's own
        // timed wait.
        co_await ChildRoutine();
        steps.push_back("parent done");
    }
    Routine SpawnerRoutine() {
        // Without this wait, the nested start below would run inside the test's own StartCoroutine
        // call instead of during a frame.
        co_await NextFrame{};
        // Started from inside a routine during the routine pass.
        StartCoroutine(WaitRoutine(0.1f));
        steps.push_back("spawned");
    }
    Routine PhaseRoutine() {
        co_await WaitForFixedUpdate{};
        // Read straight after resuming, so the recorded word tells whether the engine was inside a
        // fixed step at that moment.
        steps.push_back(Time::inFixedTimeStep ? "fixed" : "not fixed");
        co_await WaitForEndOfFrame{};
        steps.push_back("end of frame");
    }
    void Update() override {
        if (startFromUpdate) {
            // Cleared before starting, so later updates do not start another routine.
            startFromUpdate = false;
            StartCoroutine(WaitRoutine(0.2f));
        }
    }
    bool startFromUpdate = false;
};
ASH_DEFINE_COMPONENT(Runner)
void Runner::Reflect(TypeInfo&) {}

class RoutineTest : public ashtest::EngineTest {
protected:
    Runner* runner = nullptr;
    void SetUp() override {
        EngineTest::SetUp();
        runner = GameObject::Create("runner")->AddComponent<Runner>();
        Frames(1);
    }
};

TEST_F(RoutineTest, FirstStepRunsBeforeStartCoroutineReturns) {
    runner->StartCoroutine(runner->WaitRoutine(1.0f));
    ASSERT_EQ(runner->steps.size(), 1u);
    EXPECT_EQ(runner->steps[0], "begin");
}

// The real time needed is the wait divided by the scale: 1.0 s at scale 0.5 takes 2 s, bracketed
// by 1.95 and 2.05. At scale 0 the wait never ends, and both times only set how long to watch.
struct ScaleCase {
    float timeScale;
    float waitSeconds;
    float realSecondsBefore;  // still waiting after this much real time
    float realSecondsAfter;   // resumed by this much real time
};

class RoutineScaleTest : public RoutineTest, public ::testing::WithParamInterface<ScaleCase> {};

TEST_P(RoutineScaleTest, WaitForSecondsFollowsGameTime) {
    const ScaleCase c = GetParam();
    Time::timeScale = c.timeScale;
    runner->StartCoroutine(runner->WaitRoutine(c.waitSeconds));
    // Counts 60 frames to the second, so 0.95 s gives 57 frames. The cast drops fractions; the
    // 0.05 s margin is three frames wide, enough to absorb a lost one.
    Frames(static_cast<int>(c.realSecondsBefore * 60));
    EXPECT_EQ(runner->steps.size(), 1u) << "resumed too early";
    Frames(static_cast<int>((c.realSecondsAfter - c.realSecondsBefore) * 60));
    if (c.timeScale == 0.0f)
        EXPECT_EQ(runner->steps.size(), 1u) << "game time stands still at scale 0";
    else
        EXPECT_EQ(runner->steps.size(), 2u) << "not resumed in time";
}

INSTANTIATE_TEST_SUITE_P(Scales, RoutineScaleTest,
                         ::testing::Values(ScaleCase{1.0f, 1.0f, 0.95f, 1.05f},
                                           ScaleCase{0.5f, 1.0f, 1.95f, 2.05f},
                                           ScaleCase{0.001f, 0.001f, 0.95f, 1.05f},
                                           ScaleCase{0.0f, 0.01f, 5.0f, 10.0f}));

TEST_F(RoutineTest, RealtimeWaitAdvancesWhileGameTimeIsStopped) {
    Time::timeScale = 0.0f;
    runner->StartCoroutine(runner->RealtimeRoutine(0.5f));
    // 25 frames are about 0.42 s, short of the 0.5 s wait; ten more make about 0.58 s.
    Frames(25);
    EXPECT_TRUE(runner->steps.empty());
    Frames(10);
    ASSERT_EQ(runner->steps.size(), 1u);
    EXPECT_EQ(runner->steps[0], "real");
}

TEST_F(RoutineTest, StopAllCoroutinesAndDestructionEndRoutines) {
    runner->StartCoroutine(runner->CountRoutine());
    Frames(2);
    // One tick at the start and one for each of the two frames.
    EXPECT_EQ(runner->steps.size(), 3u);
    runner->StopAllCoroutines();
    Frames(3);
    EXPECT_EQ(runner->steps.size(), 3u);

    auto* other = GameObject::Create("other")->AddComponent<Runner>();
    other->StartCoroutine(other->CountRoutine());
    other->StartCoroutine(other->WaitRoutine(0.1f));
    Destroy(other->gameObject());
    Frames(30);  // under ASan a resumption into the freed owner would be reported here
    // Covers the routine stopped above as well as the two whose owner was destroyed: none may
    // remain with the scheduler.
    EXPECT_EQ(Engine::Get().scheduler().Count(), 0u);
}

TEST_F(RoutineTest, StopCoroutineEndsOnlyThatRoutine) {
    Coroutine counting = runner->StartCoroutine(runner->CountRoutine());
    runner->StartCoroutine(runner->WaitRoutine(0.05f));
    runner->StopCoroutine(counting);
    Frames(10);
    // The wait ends well within ten frames. Had the counter kept running, its ticks would follow
    // "end" and be last instead.
    EXPECT_EQ(runner->steps.back(), "end");
}

TEST_F(RoutineTest, DeactivatingTheObjectStopsItsRoutines) {
    runner->StartCoroutine(runner->CountRoutine());
    runner->gameObject()->SetActive(false);
    // Taken after deactivation, so the comparison covers only what the following frames might add.
    size_t n = runner->steps.size();
    Frames(3);
    EXPECT_EQ(runner->steps.size(), n);
}

TEST_F(RoutineTest, RoutinesStartedDuringAPassRunCorrectly) {
    runner->StartCoroutine(runner->SpawnerRoutine());
    runner->startFromUpdate = true;
    Frames(1);
    // One "begin" comes from Update and one from the spawner. "spawned" being last shows that the
    // nested start ran its first step before returning, and that Update came before the routine
    // pass.
    std::vector<std::string> want = {"begin", "begin", "spawned"};
    EXPECT_EQ(runner->steps, want) << "both first steps run at once";
    // Long enough for both the 0.1 s and the 0.2 s wait.
    Seconds(0.3f);
    EXPECT_EQ(std::count(runner->steps.begin(), runner->steps.end(), "end"), 2);
}

TEST_F(RoutineTest, NextFrameResumesOnTheFollowingFrameOnly) {
    runner->StartCoroutine(runner->CountRoutine());
    EXPECT_EQ(runner->steps.size(), 1u);
    Frames(1);
    EXPECT_EQ(runner->steps.size(), 2u);
    Frames(1);
    EXPECT_EQ(runner->steps.size(), 3u);
}

TEST_F(RoutineTest, UntilWhileAndNestedRoutines) {
    runner->StartCoroutine(runner->UntilRoutine());
    Frames(3);
    EXPECT_TRUE(runner->steps.empty());
    runner->flag = true;
    // The flag stays true, so the second wait still holds and only "until" is recorded.
    Frames(2);
    EXPECT_EQ(runner->steps, std::vector<std::string>{"until"});
    runner->flag = false;
    Frames(2);
    EXPECT_EQ(runner->steps.back(), "while");

    runner->steps.clear();
    runner->StartCoroutine(runner->ParentRoutine());
    EXPECT_EQ(runner->steps, (std::vector<std::string>{"parent", "child"}));
    // Outlasts the child's 0.5 s wait, after which the parent must finish without a further start.
    Seconds(0.6f);
    EXPECT_EQ(runner->steps, (std::vector<std::string>{"parent", "child", "child done", "parent done"}));
}

TEST_F(RoutineTest, PhaseWaitsResumeInTheirPhase) {
    runner->StartCoroutine(runner->PhaseRoutine());
    Frames(3);
    EXPECT_EQ(runner->steps, (std::vector<std::string>{"fixed", "end of frame"}));
}

}  // namespace
