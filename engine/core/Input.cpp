/*
 * Collects input events as they arrive and turns them into a steady per-frame state. Feeding calls
 * for keys, pointer, touches and text write only to pending fields; BeginFrame folds these into
 * the fields that the queries read, so answers about them do not change in the middle of a frame.
 * Stick axes and screen size skip the queue and apply at once. Key, pointer, touch and stick
 * feeders also pass each accepted event straight to the observer, ahead of the frame that will
 * show it.
 */
#include "engine/core/Input.h"

#include <map>
#include <set>

namespace ash {

namespace {

struct State {
    std::set<std::string> held, down, up;
    std::set<std::string> pendingDown, pendingUp;
    bool button[3] = {false, false, false};
    bool buttonDown[3] = {false, false, false}, buttonUp[3] = {false, false, false};
    bool pendingButtonDown[3] = {false, false, false}, pendingButtonUp[3] = {false, false, false};
    Vector2 mouse, pendingMouse;
    std::map<int, Touch> liveTouches;
    std::vector<Touch> pendingTouches;
    std::vector<Touch> frameTouches;
    bool stick = false;
    Vector2 stickAxes;
    Vector2 padStick;
    int width = 540, height = 960;
    std::string text, pendingText;
};

State& S() {
    static State s;
    return s;
}

// Kept apart from State, so Input::Reset does not remove the observer.
std::function<void(const InputFeedEvent&)>& Observer() {
    static std::function<void(const InputFeedEvent&)> o;
    return o;
}

void Tell(const InputFeedEvent& e) {
    if (Observer()) Observer()(e);
}

}  // namespace

bool Input::GetKey(const std::string& key) { return S().held.count(key) > 0; }
bool Input::GetKeyDown(const std::string& key) { return S().down.count(key) > 0; }
bool Input::GetKeyUp(const std::string& key) { return S().up.count(key) > 0; }
std::vector<std::string> Input::keysDown() { return {S().down.begin(), S().down.end()}; }

bool Input::GetMouseButton(int b) { return b >= 0 && b < 3 && S().button[b]; }
bool Input::GetMouseButtonDown(int b) { return b >= 0 && b < 3 && S().buttonDown[b]; }
bool Input::GetMouseButtonUp(int b) { return b >= 0 && b < 3 && S().buttonUp[b]; }
Vector2 Input::mousePosition() { return S().mouse; }
int Input::touchCount() { return static_cast<int>(S().frameTouches.size()); }
Touch Input::GetTouch(int i) {
    const auto& t = S().frameTouches;
    // An index out of range gives a default Touch, whose phase is Began, so callers should check
    // touchCount first.
    return i >= 0 && i < static_cast<int>(t.size()) ? t[static_cast<size_t>(i)] : Touch{};
}
const std::vector<Touch>& Input::touches() { return S().frameTouches; }

// Leaves `axes` untouched when no override is active.
bool Input::stickOverride(Vector2& axes) {
    if (!S().stick) return false;
    axes = S().stickAxes;
    return true;
}

void Input::KeyEvent(const std::string& key, bool down) {
    (down ? S().pendingDown : S().pendingUp).insert(key);
    Tell({InputFeedEvent::Key, key, down});
}

void Input::PointerMoved(Vector2 p) {
    S().pendingMouse = p;
    Tell({InputFeedEvent::PointerMove, {}, false, 0, TouchPhase::Moved, p});
}

void Input::PointerButton(int b, bool down, Vector2 p) {
    // An unknown button is dropped whole: it neither moves the pointer nor reaches the observer.
    if (b < 0 || b >= 3) return;
    S().pendingMouse = p;
    (down ? S().pendingButtonDown : S().pendingButtonUp)[b] = true;
    Tell({InputFeedEvent::PointerButton, {}, down, b, TouchPhase::Began, p});
}

void Input::TouchEvent(int fingerId, TouchPhase phase, Vector2 position) {
    S().pendingTouches.push_back(Touch{fingerId, position, {}, phase});
    Tell({InputFeedEvent::Touch, {}, false, fingerId, phase, position});
}

void Input::SetStickOverride(bool active, Vector2 axes) {
    S().stick = active;
    S().stickAxes = axes;
    Tell({InputFeedEvent::Stick, {}, active, 0, TouchPhase::Began, active ? axes : Vector2{}});
}

Vector2 Input::padStick() { return S().padStick; }
void Input::SetPadStick(Vector2 axes) { S().padStick = axes; }
void Input::SetFeedObserver(std::function<void(const InputFeedEvent&)> observer) { Observer() = std::move(observer); }

void Input::SetScreenSize(int width, int height) {
    S().width = width;
    S().height = height;
}
int Input::screenWidth() { return S().width; }
int Input::screenHeight() { return S().height; }

// Must run once per frame, before the queries: a second call would clear the edges of the first.
void Input::BeginFrame() {
    State& s = S();
    s.text = std::move(s.pendingText);
    // A moved-from string has no guaranteed content, so it is emptied explicitly.
    s.pendingText.clear();
    s.down.clear();
    s.up.clear();
    for (const auto& k : s.pendingDown) {
        // A repeated press of a key already held gives no new edge. Presses are applied before
        // releases, so a tap that falls between two frames shows up as both down and up, with the
        // key not held afterwards.
        if (!s.held.count(k)) s.down.insert(k);
        s.held.insert(k);
    }
    for (const auto& k : s.pendingUp) {
        if (s.held.erase(k)) s.up.insert(k);
    }
    s.pendingDown.clear();
    s.pendingUp.clear();
    s.mouse = s.pendingMouse;
    for (int b = 0; b < 3; ++b) {
        s.buttonDown[b] = s.pendingButtonDown[b] && !s.button[b];
        // The edges are worked out before the held flag changes. With the button up and both a
        // press and a release pending, buttonDown becomes true, buttonUp follows from it, and the
        // button ends released.
        s.buttonUp[b] = s.pendingButtonUp[b] && (s.button[b] || s.buttonDown[b]);
        if (s.pendingButtonDown[b]) s.button[b] = true;
        if (s.pendingButtonUp[b]) s.button[b] = false;
        s.pendingButtonDown[b] = s.pendingButtonUp[b] = false;
    }
    // Touches: ended ones drop out after the frame that reported them.
    for (auto it = s.liveTouches.begin(); it != s.liveTouches.end();) {
        if (it->second.phase == TouchPhase::Ended || it->second.phase == TouchPhase::Canceled)
            it = s.liveTouches.erase(it);
        else {
            // A finger without new events this frame counts as resting; the pending events below
            // overwrite this.
            it->second.phase = TouchPhase::Stationary;
            it->second.deltaPosition = {};
            ++it;
        }
    }
    for (const Touch& t : s.pendingTouches) {
        auto it = s.liveTouches.find(t.fingerId);
        if (it == s.liveTouches.end()) {
            s.liveTouches[t.fingerId] = Touch{t.fingerId, t.position, {}, TouchPhase::Began};
        } else {
            Touch& live = it->second;
            // Several moves in one frame add up: from x = 10, events at 15 and 18 give a delta of
            // 5 + 3 = 8.
            live.deltaPosition = live.deltaPosition + (t.position - live.position);
            live.position = t.position;
            // A move right after the first contact must not hide Began from this frame's readers,
            // but an end or cancel does replace it.
            if (live.phase != TouchPhase::Began || t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled)
                live.phase = t.phase;
        }
    }
    s.pendingTouches.clear();
    s.frameTouches.clear();
    // The map is ordered by finger id, so touch indices follow that order and can shift when a
    // finger lifts.
    for (auto& [id, t] : s.liveTouches) s.frameTouches.push_back(t);
}

// Also drops held keys and queued events, and returns the screen size to 540 by 960.
void Input::Reset() { S() = State{}; }

void Input::TextEvent(const std::string& utf8) {
    // A paste of a whole page is not typing; a field needs a few hundred characters at most.
    constexpr size_t kMaxTextPerFrame = 4096;
    State& s = S();
    // Text that does not fit is refused whole, never cut, so no UTF-8 character is split. With
    // 4000 bytes waiting, 100 more are dropped, while a later 50 still fit.
    if (s.pendingText.size() + utf8.size() <= kMaxTextPerFrame) s.pendingText += utf8;
}

const std::string& Input::inputString() { return S().text; }

}  // namespace ash
