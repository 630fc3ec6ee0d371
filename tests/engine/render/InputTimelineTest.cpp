#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/core/Input.h"
#include "engine/core/Time.h"
#include "engine/render/InputTimeline.h"
#include "engine/render/RenderSystem.h"
#include "tests/support/EngineFixture.h"

using namespace ash;

namespace {

struct BadTimeline {
    const char* json;
    const char* error;
};

class InputTimelineErrors : public ::testing::TestWithParam<BadTimeline> {};

TEST_P(InputTimelineErrors, MalformedTimelinesAreRefusedWithTheFault) {
    InputTimeline tl;
    std::string error;
    EXPECT_FALSE(tl.Parse(GetParam().json, error));
    EXPECT_NE(error.find(GetParam().error), std::string::npos) << error;
}

INSTANTIATE_TEST_SUITE_P(
    Timelines, InputTimelineErrors,
    ::testing::Values(BadTimeline{"{\"t\": 1}", "expected a JSON list"}, BadTimeline{"[1, 2", "expected a JSON list"},
                      BadTimeline{"[{\"stick\": [0, 1]}]", "event 0: expected an object with a time"},
                      BadTimeline{"[{\"t\": 0, \"key\": \"w\"}, {\"t\": -1, \"key\": \"w\"}]", "event 1: the time must be 0 or more"},
                      BadTimeline{"[{\"t\": 1, \"stick\": [0]}]", "stick: expected [x, y]"},
                      BadTimeline{"[{\"t\": 1, \"tap\": \"here\"}]", "tap: expected [x, y]"},
                      BadTimeline{"[{\"t\": 1, \"key\": \"\"}]", "key: expected a text"},
                      BadTimeline{"[{\"t\": 1, \"jump\": true}]", "expected one of stick, tap, press"}));

class InputTimelineTest : public ashtest::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        InstallRendering(true);  // the input feed
        Input::SetScreenSize(540, 960);
    }
    // One frame of the headless loop: due events first, then the frame.
    void Step() {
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
    EXPECT_FALSE(Input::stickOverride(axes));
    while (Time::time < 0.05) Step();
    Step();
    ASSERT_TRUE(Input::stickOverride(axes));
    EXPECT_EQ(axes, (Vector2{0.5f, 1.0f}));  // clamped to the stick's range
    while (Time::time < 0.1 - 1e-6) Step();
    Step();
    // A tap in reference pixels lands scaled to the screen, down for one frame, up the next.
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    EXPECT_EQ(Input::mousePosition(), (Vector2{540, 480}));
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_TRUE(Input::GetKeyDown("space"));
    Step();
    EXPECT_TRUE(Input::GetMouseButtonUp(0));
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
    InputTimeline::SetPressHandler([&](const std::string& path) {
        if (path != "Canvas/AttackButton") return false;
        pressed.push_back(path);
        return true;
    });
    Step();
    InputTimeline::SetPressHandler(nullptr);
    EXPECT_EQ(pressed, std::vector<std::string>{"Canvas/AttackButton"});
    EXPECT_TRUE(log.Contains("Input replay: nothing answers a press of Canvas/Nothing (no such object)"));
}

}  // namespace
