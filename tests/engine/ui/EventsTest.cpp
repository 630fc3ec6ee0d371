/*
 * Drives the interface with simulated mouse, touch and key input and checks which control reacts,
 * how often its listeners fire and what state it is left in. Tests build a small canvas, run a
 * frame so that it is laid out, then send input at window positions worked out from the 1080 x
 * 1920 window, whose centre is (540, 960). The stick tests share a fixture with a joystick and a
 * button far enough apart for two fingers. Some tests feed Input directly instead of going through
 * the helpers, to put several events into one frame.
 */
#include <gtest/gtest.h>

#include "tests/engine/ui/UiTestSupport.h"

using namespace ash;

namespace {

using Events = uitest::UiTest;

struct Counted {
    Button* button;
    int clicks = 0;
};

// Two overlapping buttons: A first (behind), B second (in front).
struct BlockCase {
    const char* name;
    // Runs on the front button after both buttons exist and before the first frame, so the change
    // is in place when the click arrives.
    void (*change)(Button& front);
    int backClicks, frontClicks;
};

// Each case makes one change to the front button and states how many clicks each of the two
// buttons must then get from a single click.
class HitTesting : public uitest::UiTest, public ::testing::WithParamInterface<BlockCase> {};

TEST_P(HitTesting, TheFrontmostCatchingGraphicGetsThePointer) {
    GameObject* canvas = MakeCanvas();
    Image* backImg = MakeImage("Back", canvas, {0.5f, 0.5f}, {}, {300, 300});
    // The back image spans x 390..690 and the front one 440..740, so the click at x = 540 lies on
    // both and the winner depends on order and on the case's change alone.
    Image* frontImg = MakeImage("Front", canvas, {0.5f, 0.5f}, {50, 0}, {300, 300});
    int back = 0, front = 0;
    auto* a = backImg->gameObject()->AddComponent<Button>();
    auto* b = frontImg->gameObject()->AddComponent<Button>();
    a->onClick.AddListener([&] { ++back; });
    b->onClick.AddListener([&] { ++front; });
    GetParam().change(*b);
    Frames(1);
    Click({540, 960});
    EXPECT_EQ(back, GetParam().backClicks);
    EXPECT_EQ(front, GetParam().frontClicks);
}

// Expected counts of 0 and 0 mean the front button swallowed the click without acting on it; 1 and
// 0 mean the pointer passed through to the back. Being non-interactable gives the first result,
// while being hidden or not catching rays gives the second. The case names become part of the test
// names, so they must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Cases, HitTesting,
    ::testing::Values(BlockCase{"FrontTakesIt", [](Button&) {}, 0, 1},
                      // A disabled button still covers what is behind it.
                      BlockCase{"DisabledFrontBlocks", [](Button& b) { b.interactable = false; }, 0, 0},
                      BlockCase{"NoRaycastPassesThrough", [](Button& b) { b.GetComponent<Image>()->raycastTarget = false; }, 1, 0},
                      BlockCase{"HiddenPassesThrough", [](Button& b) { b.gameObject()->SetActive(false); }, 1, 0},
                      BlockCase{"GroupNotBlocking", [](Button& b) { b.gameObject()->AddComponent<CanvasGroup>()->blocksRaycasts = false; }, 1, 0},
                      BlockCase{"GroupNotInteractable", [](Button& b) { b.gameObject()->AddComponent<CanvasGroup>()->interactable = false; }, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Events, ClickNeedsTheReleaseOnTheSameButtonAndTintsWhilePressed) {
    GameObject* canvas = MakeCanvas();
    Image* img = MakeImage("Button", canvas, {0.5f, 0.5f}, {}, {200, 200});
    auto* button = img->gameObject()->AddComponent<Button>();
    int clicks = 0;
    button->onClick.AddListener([&] { ++clicks; });
    Frames(1);
    MouseDown({540, 960});
    EXPECT_TRUE(button->isPressed());
    EXPECT_EQ(img->tint, button->pressedColor);
    // The button spans 440..640 by 860..1060, so this point is well outside it. Letting go there
    // must drop the press: no click, and the normal tint returns.
    MouseMove({900, 1500});
    MouseUp({900, 1500});
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(img->tint, button->normalColor);
    Click({540, 960});
    EXPECT_EQ(clicks, 1);
    button->interactable = false;
    // The disabled tint is checked after a frame has run, since the flag is a plain field that is
    // set without any call to the button.
    Frames(1);
    EXPECT_EQ(img->tint, button->disabledColor);
    Click({540, 960});
    EXPECT_EQ(clicks, 1);
}

TEST_F(Events, PointerOverInterfaceFollowsCatchingGraphics) {
    GameObject* canvas = MakeCanvas();
    Image* img = MakeImage("Panel", canvas, {0, 0}, {0, 0}, {200, 200});
    Frames(1);
    MouseMove({100, 100});
    EXPECT_TRUE(EventSystem::IsPointerOverGameObject());
    MouseMove({500, 500});
    EXPECT_FALSE(EventSystem::IsPointerOverGameObject());
    // The mouse still rests at (500, 500), off the panel, while finger 3 is on it. The call
    // without an id therefore has to take touches into account, whereas id -1 asks about the mouse
    // alone and stays false.
    Touch(3, TouchPhase::Began, {50, 50});
    EXPECT_TRUE(EventSystem::IsPointerOverGameObject());
    EXPECT_TRUE(EventSystem::IsPointerOverGameObject(3));
    EXPECT_FALSE(EventSystem::IsPointerOverGameObject(-1));
    // The finger is still down here, so the answer turns false because the graphic stopped
    // catching, not because the pointer left.
    img->raycastTarget = false;
    Frames(1);
    EXPECT_FALSE(EventSystem::IsPointerOverGameObject());
}

TEST_F(Events, ToggleFiresOnChangesFromCodeAndClicks) {
    GameObject* canvas = MakeCanvas();
    Image* img = MakeImage("Toggle", canvas, {0.5f, 0.5f}, {}, {150, 150});
    Image* check = MakeImage("Checkmark", img->gameObject(), {0.5f, 0.5f}, {}, {100, 100});
    auto* toggle = img->gameObject()->AddComponent<Toggle>();
    toggle->checkGraphic = check;
    std::vector<bool> seen;
    toggle->onValueChanged.AddListener([&](bool on) { seen.push_back(on); });
    Frames(1);
    ASSERT_TRUE(toggle->isOn());
    toggle->SetIsOn(true);  // unchanged: no event
    toggle->SetIsOn(false);
    EXPECT_FALSE(check->gameObject()->activeSelf());
    // Puts the toggle back on silently, so the click that follows turns it off and reports false a
    // second time. Had this call notified, the list would read false, true, false.
    toggle->SetIsOnWithoutNotify(true);
    Click({540, 960});
    EXPECT_EQ(seen, (std::vector<bool>{false, false}));
    EXPECT_FALSE(toggle->isOn());
}

// A touch screen reports a finger twice, as a touch and as the mouse; the tap must flip a
// toggle once, whether press and lift come in separate frames or within one.
TEST_F(Events, AFingerAlsoSeenAsTheMouseClicksOnce) {
    GameObject* canvas = MakeCanvas();
    auto* toggle = MakeImage("Toggle", canvas, {0.5f, 0.5f}, {}, {150, 150})->gameObject()->AddComponent<Toggle>();
    int changes = 0;
    toggle->onValueChanged.AddListener([&](bool) { ++changes; });
    Frames(1);
    const Vector2 p{540, 960};
    // Mouse and touch report the same press at the same point within one frame, as a touch screen
    // does.
    Input::PointerMoved(p);
    Input::PointerButton(0, true, p);
    Input::TouchEvent(0, TouchPhase::Began, p);
    Frames(1);
    Input::PointerButton(0, false, p);
    Input::TouchEvent(0, TouchPhase::Ended, p);
    Frames(1);
    EXPECT_EQ(changes, 1);
    EXPECT_FALSE(toggle->isOn());
    // This time press and lift of both the mouse and a new finger arrive before any frame runs.
    // The toggle must flip exactly once more, from off back to on.
    Input::PointerButton(0, true, p);
    Input::TouchEvent(1, TouchPhase::Began, p);
    Input::PointerButton(0, false, p);
    Input::TouchEvent(1, TouchPhase::Ended, p);
    Frames(2);
    EXPECT_EQ(changes, 2);
    EXPECT_TRUE(toggle->isOn());
    // A mouse alone still clicks.
    Click(p);
    EXPECT_EQ(changes, 3);
}

TEST_F(Events, SliderFollowsADragAndReportsEachNewValue) {
    GameObject* canvas = MakeCanvas();
    Image* bar = MakeImage("Slider", canvas, {0.5f, 0.5f}, {}, {800, 120});
    GameObject* area = MakeRect("Fill Area", bar->gameObject(), {0.5f, 0.5f}, {}, {});
    area->GetComponent<RectTransform>()->Stretch();
    Image* fill = MakeImage("Fill", area, {0, 0}, {}, {});
    fill->GetComponent<RectTransform>()->Stretch();
    auto* slider = bar->gameObject()->AddComponent<Slider>();
    slider->fillRect = fill->GetComponent<RectTransform>();
    std::vector<float> values;
    slider->onValueChanged.AddListener([&](float v) { values.push_back(v); });
    Frames(1);
    // The bar spans x 140..940 on a 1080-wide window.
    MouseDown({340, 960});
    MouseMove({740, 960});
    MouseMove({2000, 960});  // past the end: clamped
    MouseUp({2000, 960});
    // The values follow from the position along the bar: (340 - 140) / 800 = 0.25 and (740 - 140)
    // / 800 = 0.75, and 2000 is clamped to 1. The release at the same point changes nothing, so it
    // adds no fourth entry.
    ASSERT_EQ(values.size(), 3u);
    EXPECT_NEAR(values[0], 0.25f, 1e-4f);
    EXPECT_NEAR(values[1], 0.75f, 1e-4f);
    EXPECT_NEAR(values[2], 1.0f, 1e-4f);
    // The fill is sized through its right anchor, which carries the slider's value as a fraction
    // of the fill area.
    EXPECT_NEAR(fill->GetComponent<RectTransform>()->anchorMax.x, 1.0f, 1e-4f);

    slider->wholeNumbers = true;
    slider->maxValue = 10;
    slider->SetValue(3.4f);
    EXPECT_EQ(slider->value(), 3.0f);
    slider->SetValueWithoutNotify(7);
    // Rounding 3.4 to 3 reported the fourth value; setting 7 without notifying added none, and
    // neither did changing the range fields.
    EXPECT_EQ(values.size(), 4u);
}

TEST_F(Events, DraggingAScrollAreaMovesItsContentAndCancelsTheClick) {
    GameObject* canvas = MakeCanvas();
    Image* view = MakeImage("Scroll", canvas, {0.5f, 0.5f}, {}, {600, 400});
    GameObject* panel = MakeRect("Panel", view->gameObject(), {0.5f, 1}, {}, {600, 1200});
    // With the pivot on the top edge, the panel's anchored y is the distance scrolled: 0 at the
    // top, growing as the content moves up.
    panel->GetComponent<RectTransform>()->pivot = {0.5f, 1};
    auto* scroll = view->gameObject()->AddComponent<ScrollRect>();
    scroll->content = panel->GetComponent<RectTransform>();
    // Without this the content could keep gliding after the release, and the exact positions
    // checked below would not hold.
    scroll->inertia = false;
    Image* row = MakeImage("Row", panel, {0.5f, 1}, {0, -100}, {500, 150});
    int clicks = 0;
    row->gameObject()->AddComponent<Button>()->onClick.AddListener([&] { ++clicks; });
    Frames(1);
    // The area spans y 760..1160. The row's top is 100 below the panel's top and the row is 150
    // high, so its centre starts at 1160 - 100 - 75 = 985.
    Vector2 start = CenterOf(row->gameObject());
    MouseDown(start);
    MouseMove(start + Vector2{0, 100});
    MouseUp(start + Vector2{0, 100});
    // Press and release happened on the scroll area, but the movement made it a drag, so the row's
    // button gets no click.
    EXPECT_EQ(clicks, 0);
    EXPECT_NEAR(panel->GetComponent<RectTransform>()->anchoredPosition.y, 100, 1e-3f);
    // The content stops where its bottom meets the area's bottom (1200 − 400 = 800 up).
    MouseDown(start);
    // The content is already 100 up, so this move brings it to exactly 800; the next would take it
    // to 1000 and is held at the limit.
    MouseMove(start + Vector2{0, 700});
    MouseMove(start + Vector2{0, 900});
    MouseUp(start + Vector2{0, 900});
    EXPECT_NEAR(panel->GetComponent<RectTransform>()->anchoredPosition.y, 800, 1e-3f);
    EXPECT_NEAR(scroll->verticalNormalizedPosition(), 0.0f, 1e-4f);
    // Rows scrolled out of the area neither draw there nor catch pointers.
    Vector2 hidden = CenterOf(row->gameObject());
    // The row's centre is now at 985 + 800 = 1785, above the area's top edge at 1160 yet still
    // inside the window, so it is the clipping that keeps the pointer off it.
    EXPECT_GT(hidden.y, 1160);
    EXPECT_EQ(EventSystem::current()->RaycastTop(hidden), nullptr);
    scroll->SetVerticalNormalizedPosition(1);
    Frames(1);
    Click(CenterOf(row->gameObject()));
    EXPECT_EQ(clicks, 1);
}

TEST_F(Events, ContentCallsReachRegisteredOperations) {
    GameObject* canvas = MakeCanvas();
    Image* img = MakeImage("Button", canvas, {0.5f, 0.5f}, {}, {200, 200});
    auto* button = img->gameObject()->AddComponent<Button>();
    // An entry has the form path:operation. The first is well formed but names an object that does
    // not exist, the second has no colon. Each must leave its own message in the log, so one bad
    // entry may not stop the other from being handled.
    button->onClickCalls = {"Canvas/Missing:Nothing", "no colon"};
    Frames(1);
    Click({540, 960});
    EXPECT_TRUE(log.Contains("no active object \"Canvas/Missing\""));
    EXPECT_TRUE(log.Contains("malformed call"));
}

// Sets up a joystick of radius 200 around (300, 300) and a click-counting button around (880,
// 300). The tests below rely on these positions.
class Stick : public uitest::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        GameObject* canvas = MakeCanvas();
        Image* base = MakeImage("FixedJoystick", canvas, {0, 0}, {300, 300}, {400, 400});  // centre (300, 300)
        // The helper places an object by the pivot that matches its anchor, here the bottom-left
        // corner. Without a centred pivot the stick's middle would be at (500, 500).
        base->GetComponent<RectTransform>()->pivot = {0.5f, 0.5f};
        Image* knob = MakeImage("Handle", base->gameObject(), {0.5f, 0.5f}, {}, {160, 160});
        stick = base->gameObject()->AddComponent<FixedJoystick>();
        stick->handle = knob->GetComponent<RectTransform>();
        stick->deadZone = 0.1f;
        Image* button = MakeImage("Button", canvas, {1, 0}, {-200, 300}, {200, 200});  // centre (880, 300)
        button->GetComponent<RectTransform>()->pivot = {0.5f, 0.5f};
        button->gameObject()->AddComponent<Button>()->onClick.AddListener([this] { ++clicks; });
        Frames(1);
    }
    FixedJoystick* stick = nullptr;
    int clicks = 0;
};

TEST_F(Stick, DragGivesAxesAndReleaseCentresThem) {
    Touch(0, TouchPhase::Began, {400, 300});  // half the radius to the right
    EXPECT_NEAR(stick->Horizontal(), 0.5f, 1e-4f);
    EXPECT_NEAR(stick->Vertical(), 0.0f, 1e-4f);
    Touch(0, TouchPhase::Moved, {300, 900});  // far above: clamped to length 1
    EXPECT_NEAR(stick->Vertical(), 1.0f, 1e-4f);
    EXPECT_NEAR(stick->handle->anchoredPosition.y, 200, 1e-3f);
    Touch(0, TouchPhase::Moved, {310, 300});  // inside the dead zone
    EXPECT_EQ(stick->Direction(), Vector2::zero());
    Touch(0, TouchPhase::Moved, {300, 150});
    // 150 of 200 down gives -0.75 as it stands: values outside the dead zone are not rescaled to
    // start from its edge.
    EXPECT_NEAR(stick->Vertical(), -0.75f, 1e-4f);
    Touch(0, TouchPhase::Ended, {300, 150});
    EXPECT_EQ(stick->Direction(), Vector2::zero());
    EXPECT_EQ(stick->handle->anchoredPosition, Vector2::zero());
}

TEST_F(Stick, ReleaseFromCodeLetsGoUntilTheFingerLifts) {
    Touch(0, TouchPhase::Began, {500, 300});
    EXPECT_NEAR(stick->Horizontal(), 1.0f, 1e-4f);
    stick->Release();
    EXPECT_EQ(stick->Direction(), Vector2::zero());
    // The finger is still down and would read as -1 here, but after Release its moves are ignored
    // until it lifts and a new touch begins.
    Touch(0, TouchPhase::Moved, {100, 300});
    EXPECT_EQ(stick->Direction(), Vector2::zero());
    Touch(0, TouchPhase::Ended, {100, 300});
    Touch(0, TouchPhase::Began, {300, 500});
    EXPECT_NEAR(stick->Vertical(), 1.0f, 1e-4f);
}

TEST_F(Stick, ASecondFingerPressesButtonsWhileTheStickIsHeld) {
    Touch(0, TouchPhase::Began, {300, 400});
    Touch(1, TouchPhase::Began, {880, 300});
    Touch(1, TouchPhase::Ended, {880, 300});
    EXPECT_EQ(clicks, 1);
    EXPECT_NEAR(stick->Vertical(), 0.5f, 1e-4f);
    // A tap that begins and ends within one frame still clicks.
    Input::TouchEvent(2, TouchPhase::Began, {880, 300});
    Input::TouchEvent(2, TouchPhase::Ended, {880, 300});
    Frames(1);
    EXPECT_EQ(clicks, 2);
}

TEST_F(Stick, AReplayOverrideDrivesTheAxes) {
    Input::SetStickOverride(true, {-0.3f, 2.0f});
    Frames(1);
    EXPECT_NEAR(stick->Horizontal(), -0.3f, 1e-5f);
    // The override is clamped on each axis by itself: 2.0 becomes 1 and -0.3 stays. Clamping the
    // length instead, as a drag does, would have shrunk the horizontal value to about -0.15.
    EXPECT_NEAR(stick->Vertical(), 1.0f, 1e-5f);
    Input::SetStickOverride(false);
    EXPECT_EQ(stick->Direction(), Vector2::zero());
}

}  // namespace

namespace {

// Game code reacting to a press may let go of the stick or tear the control down mid-event.
TEST_F(Stick, HandlersMayReleaseOrDestroyDuringTheirOwnEvent) {
    auto* button = GameObject::Find("Canvas/Button")->GetComponent<Button>();
    button->onClick.AddListener([this, button] {
        stick->Release();
        // The next line still uses the object, so Destroy must leave it alive until the handler
        // has returned; it is gone once the frames below have run.
        Destroy(button->gameObject());
        // Adds a component while the object's own click is being delivered, so that delivery has
        // to cope with a component list that grows under it.
        button->gameObject()->AddComponent<Toggle>();
    });
    Touch(0, TouchPhase::Began, {300, 400});
    Input::TouchEvent(1, TouchPhase::Began, {880, 300});
    Input::TouchEvent(1, TouchPhase::Ended, {880, 300});
    Frames(2);
    EXPECT_EQ(stick->Direction(), Vector2::zero());
    EXPECT_EQ(GameObject::Find("Canvas/Button"), nullptr);
    // Finger 0 never lifted, so the Release made inside the handler must still hold.
    Touch(0, TouchPhase::Moved, {300, 500});
    EXPECT_EQ(stick->Direction(), Vector2::zero());
}

}  // namespace

namespace {

struct KeyCase {
    // Keys held down together; opposite ones cancel out, and a diagonal is scaled to length 1, so
    // s with d gives 0.7071 on each axis and not 1.
    std::vector<const char*> keys;
    Vector2 axes;
};

class StickKeys : public Stick, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(StickKeys, KeysPushTheStickWhileNoFingerHoldsIt) {
    for (const char* k : GetParam().keys) Input::KeyEvent(k, true);
    Frames(1);
    EXPECT_NEAR(stick->Horizontal(), GetParam().axes.x, 1e-4f);
    EXPECT_NEAR(stick->Vertical(), GetParam().axes.y, 1e-4f);
    // The keys are never let go in this test, so the finger's 0.5 has to replace their push, not
    // add to it.
    Touch(0, TouchPhase::Began, {300, 400});  // a finger wins
    EXPECT_NEAR(stick->Vertical(), 0.5f, 1e-4f);
    EXPECT_NEAR(stick->Horizontal(), 0.0f, 1e-4f);
    Touch(0, TouchPhase::Ended, {300, 400});
    // With the finger gone the held keys would drive the stick again, so a zero here comes from
    // the stick being disabled.
    stick->SetEnabled(false);  // menus switch the stick off
    EXPECT_EQ(stick->Direction(), Vector2::zero());
}

INSTANTIATE_TEST_SUITE_P(Keys, StickKeys,
                         ::testing::Values(KeyCase{{"w"}, {0, 1}}, KeyCase{{"left"}, {-1, 0}}, KeyCase{{"s", "d"}, {0.70710677f, -0.70710677f}},
                                           KeyCase{{"a", "d"}, {0, 0}}));

}  // namespace

namespace {

TEST_F(Events, ReplaysPressControlsByPathAndTapInReferencePixels) {
    // Half the reference size on both axes, so the reference point (1080, 960) becomes (540, 480)
    // in the window.
    Screen(540, 960);
    GameObject* canvas = MakeCanvas();
    Image* img = MakeImage("AttackButton", canvas, {1, 0}, {-100, 100}, {200, 200});
    int clicks = 0;
    auto* button = img->gameObject()->AddComponent<Button>();
    button->onClick.AddListener([&] { ++clicks; });
    auto* toggle = MakeImage("NoRunToggle", canvas, {0, 0}, {}, {150, 150})->gameObject()->AddComponent<Toggle>();
    Frames(1);
    EXPECT_TRUE(EventSystem::PressPath("Canvas/AttackButton"));
    EXPECT_TRUE(EventSystem::PressPath("Canvas/NoRunToggle"));
    EXPECT_FALSE(toggle->isOn());
    button->interactable = false;
    // The return value tells whether the path led to a control, not whether it acted: a disabled
    // button gives true, but the click count stays at 1.
    EXPECT_TRUE(EventSystem::PressPath("Canvas/AttackButton"));
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(EventSystem::PressPath("Canvas/Nothing"));
    EXPECT_TRUE(log.Contains("nothing to press"));
    EXPECT_EQ(EventSystem::ReferenceToWindow({1080, 960}), (Vector2{540, 480}));
}

}  // namespace
