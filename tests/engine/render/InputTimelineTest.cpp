/*
 * Plays JSON timelines of stick, tap, key and press events into the input state and checks what
 * the game then reads from it. One group of cases feeds malformed texts to the parser and looks
 * for the matching fault in its message. The others step a headless loop in which the events due
 * at the current game time are applied before the frame runs, so a frame sees the input of its own
 * clock. The recording test also captures such a run as text, starts the engine afresh and
 * compares the replay with the live run frame by frame. The press handler is shared by the whole
 * program, so the tests that set one clear it again.
 */
#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/core/Input.h"
#include "engine/core/Time.h"
#include "engine/render/InputRecorder.h"
#include "engine/render/InputTimeline.h"
#include "engine/render/RenderSystem.h"
#include "tests/support/EngineFixture.h"

using namespace ash;

namespace {

// The error is a fragment that has to occur somewhere in the parser's message, so a message may
// say more than the table does.
struct BadTimeline {
    const char* json;
    const char* error;
};

class InputTimelineErrors : public ::testing::TestWithParam<BadTimeline> {};

TEST_P(InputTimelineErrors, MalformedTimelinesAreRefusedWithTheFault) {
    InputTimeline tl;
    std::string error;
    // Parse has to report failure by its result as well as by the text; a message with a true
    // result would not do.
    EXPECT_FALSE(tl.Parse(GetParam().json, error));
    EXPECT_NE(error.find(GetParam().error), std::string::npos) << error;
}

// Events are counted from zero in the messages: in the fourth case the first event is good and the
// second has time -1, so the fault is named as event 1. Some cases use a word that belongs
// elsewhere, such as the phase "up" for a touch, which takes "began" and its kin.
INSTANTIATE_TEST_SUITE_P(
    Timelines, InputTimelineErrors,
    ::testing::Values(BadTimeline{"{\"t\": 1}", "expected a JSON list"}, BadTimeline{"[1, 2", "expected a JSON list"},
                      BadTimeline{"[{\"stick\": [0, 1]}]", "event 0: expected an object with a time"},
                      BadTimeline{"[{\"t\": 0, \"key\": \"w\"}, {\"t\": -1, \"key\": \"w\"}]", "event 1: the time must be 0 or more"},
                      BadTimeline{"[{\"t\": 1, \"stick\": [0]}]", "stick: expected [x, y]"},
                      BadTimeline{"[{\"t\": 1, \"tap\": \"here\"}]", "tap: expected [x, y]"},
                      BadTimeline{"[{\"t\": 1, \"key\": \"\"}]", "key: expected a text"},
                      BadTimeline{"[{\"t\": 1, \"pointer\": [1, 2], \"button\": \"left\"}]", "button: expected down, up or move"},
                      BadTimeline{"[{\"t\": 1, \"touch\": [1, 2], \"phase\": \"began\"}]", "touch: expected a whole \"finger\""},
                      BadTimeline{"[{\"t\": 1, \"touch\": [1, 2], \"finger\": 0, \"phase\": \"up\"}]", "phase: expected began"},
                      BadTimeline{"[{\"t\": 1, \"jump\": true}]", "expected one of stick, tap, press"}));

class InputTimelineTest : public ashtest::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // The base set-up comes first and the screen size last. The pixel values expected below
        // hold for a screen of 540 by 960.
        InstallRendering(true);  // the input feed
        Input::SetScreenSize(540, 960);
    }
    // One frame of the headless loop: due events first, then the frame.
    void Step() {
        // The clock is read before the frame moves on. Applying after the frame would show each
        // event one frame late.
        timeline.Apply(Time::time);
        Frames(1);
    }
    InputTimeline timeline;
};

TEST_F(InputTimelineTest, EventsArriveAtTheirGameTimeThroughTheInputFeed) {
    std::string error;
    // Out of order on purpose: the timeline is played in time order.
    ASSERT_TRUE(timeline.Parse(R"([{"t": 0.2, "stick": [0, 0]}, {"t": 0.05, "stick": [0.5, 2]},
                                   {"t": 0.1, "tap": [1080, 960]}, {"t": 0.1, "key": "space"},
                                   {"t": 0.15, "keyDown": "w"}, {"t": 0.25, "keyUp": "w"}])",
                               error))
        << error;
    Vector2 axes;
    Step();
    // At time 0 nothing is due yet, since the earliest event in time order is the stick at 0.05.
    EXPECT_FALSE(Input::stickOverride(axes));
    while (Time::time < 0.05) Step();
    // The loop above ends once the clock has reached 0.05, but that time has not been applied yet;
    // this step does it.
    Step();
    ASSERT_TRUE(Input::stickOverride(axes));
    EXPECT_EQ(axes, (Vector2{0.5f, 1.0f}));  // clamped to the stick's range
    while (Time::time < 0.1 - 1e-6) Step();
    // The small tolerance in the loop above lets it stop when the summed frame times land a hair
    // below 0.1.
    Step();
    // A tap in reference pixels lands scaled to the screen, down for one frame, up the next.
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    // Both reference coordinates are halved on this screen: 1080 becomes 540 and 960 becomes 480.
    EXPECT_EQ(Input::mousePosition(), (Vector2{540, 480}));
    // The tap counts as a touch as well as a mouse button.
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_TRUE(Input::GetKeyDown("space"));
    Step();
    EXPECT_TRUE(Input::GetMouseButtonUp(0));
    // A "key" event is a whole keystroke, down in one frame and up in the next, unlike the
    // separate keyDown and keyUp used for w.
    EXPECT_TRUE(Input::GetKeyUp("space"));
    while (Time::time < 0.2 - 1e-6) Step();
    Step();
    EXPECT_TRUE(Input::GetKey("w"));  // held from 0.15 until its release
    EXPECT_FALSE(Input::stickOverride(axes));  // [0, 0] lets go of the stick
    while (!timeline.finished()) Step();
    Step();
    EXPECT_FALSE(Input::GetKey("w"));
}

TEST_F(InputTimelineTest, PressesGoToTheHandlerOrAreLogged) {
    std::string error;
    ASSERT_TRUE(timeline.Parse(R"([{"t": 0, "press": "Canvas/AttackButton"}, {"t": 0, "press": "Canvas/Nothing"}])", error));
    std::vector<std::string> pressed;
    // The handler's result says whether something answered the press; false leads to the log line
    // checked below.
    InputTimeline::SetPressHandler([&](const std::string& path) {
        if (path != "Canvas/AttackButton") return false;
        pressed.push_back(path);
        return true;
    });
    Step();
    // The handler holds a reference to the local list, so it must be gone before the test returns.
    InputTimeline::SetPressHandler(nullptr);
    EXPECT_EQ(pressed, std::vector<std::string>{"Canvas/AttackButton"});
    EXPECT_TRUE(log.Contains("Input replay: nothing answers a press of Canvas/Nothing (no such object)"));
}

// What feeds the input (here a person's pointer drag and keys between frames, and a replay's stick,
// tap and press) is recorded with the clock of its frame, and the recording replays to the same
// input, frame for frame.
TEST_F(InputTimelineTest, RecordingOfTheInputFeedReplaysToTheSameInput) {
    std::string error;
    ASSERT_TRUE(timeline.Parse(R"([{"t": 0.05, "stick": [0.25, -0.5]}, {"t": 0.1, "tap": [108, 192]},
                                   {"t": 0.1, "press": "Canvas/AttackButton"}, {"t": 0.2, "stick": null}])",
                               error))
        << error;
    InputTimeline::SetPressHandler([](const std::string&) { return true; });
    // The defaulted comparison takes in each member and compares the floats exactly, so a replay
    // that is off by a rounding step fails.
    struct Seen {
        bool stick, down, key;
        Vector2 axes, mouse;
        int touches;
        bool operator==(const Seen&) const = default;
    };
    auto look = [] {
        // Zeroed first, so that the axes hold a fixed value in frames where no stick is set.
        Seen s{};
        s.stick = Input::stickOverride(s.axes);
        s.down = Input::GetMouseButton(0);
        s.key = Input::GetKey("a");
        s.mouse = Input::mousePosition();
        s.touches = Input::touchCount();
        return s;
    };
    std::vector<Seen> live;
    InputRecorder recorder;
    recorder.Start();
    for (int f = 0; f < 20; ++f) {
        // The comma joins two calls under one condition. These calls bypass the timeline, as a
        // window's events would.
        if (f == 3) Input::PointerButton(0, true, {100, 100}), Input::KeyEvent("a", true);
        if (f == 4) Input::PointerMoved({120, 90}), Input::PointerMoved({130, 80});
        if (f == 5) Input::PointerButton(0, false, {130, 80}), Input::TouchEvent(1, TouchPhase::Began, {50, 60});
        if (f == 6) Input::TouchEvent(1, TouchPhase::Ended, {50, 60}), Input::KeyEvent("a", false);
        timeline.Apply(Time::time);
        // The recorder closes the frame's input after the timeline has added its share and with
        // the same clock value that Apply got. Called after the frame, it would stamp the events
        // with the next frame's time and the replay would lag.
        recorder.EndOfInput(Time::time);
        Frames(1);
        live.push_back(look());
    }
    recorder.Stop();
    const std::string text = recorder.Text();
    // Recorded positions are in reference pixels: the press at 100, 100 on the screen is written
    // as 200, 200. The first move of frame 4, at 120, 90, would be 240, 180 and must be missing,
    // as a later move in that frame replaces it.
    EXPECT_NE(text.find(R"("pointer":[200,200],"button":"down")"), std::string::npos) << text;
    EXPECT_EQ(text.find(R"("pointer":[240,180])"), std::string::npos) << "moves before one frame are one move\n" << text;
    EXPECT_NE(text.find(R"("press":"Canvas/AttackButton")"), std::string::npos) << text;

    // The replay has to start from the same clock, input state and screen size as the live run, or
    // neither the event times nor the scaled positions would match.
    Engine::Reset();
    InstallRendering(true);
    Input::Reset();
    Input::SetScreenSize(540, 960);
    InputTimeline replay;
    ASSERT_TRUE(replay.Parse(text, error)) << error << "\n" << text;
    // No direct input calls here: pointer, key and touch now come from the recorded text alone.
    for (int f = 0; f < 20; ++f) {
        replay.Apply(Time::time);
        Frames(1);
        EXPECT_TRUE(look() == live[static_cast<size_t>(f)]) << "frame " << f << "\n" << text;
    }
    InputTimeline::SetPressHandler(nullptr);
}

}  // namespace
