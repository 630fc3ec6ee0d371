/*
 * Reads a JSON list of timed events, feeds the due ones into Input and writes such lists back.
 * Parse puts events_ in time order and Apply walks it with next_, so each event goes out once per
 * Parse; Dispatch does the feeding, for Feed as well. Taps and keys wait in releases_ until the
 * next Apply lets go of them, which is why Apply has to keep running even when events come through
 * Feed alone. The press handler and the press observer are shared by all timelines.
 */
#include "engine/render/InputTimeline.h"

#include <algorithm>
#include <cstdio>
#include <nlohmann/json.hpp>

#include "engine/core/Debug.h"
#include "engine/core/JsonNumber.h"
#include "engine/core/GameObject.h"
#include "engine/core/Input.h"
#include "engine/core/TypeInfo.h"

namespace ash {

namespace {

constexpr float kReferenceWidth = 1080.0f, kReferenceHeight = 1920.0f;

// A function-local static is built on first use, so a handler can be set from another file's
// static initialiser.
InputTimeline::PressHandler& Handler() {
    static InputTimeline::PressHandler h;
    return h;
}

std::function<void(const std::string&)>& PressObserver() {
    static std::function<void(const std::string&)> o;
    return o;
}

// PhaseNamed casts the index to TouchPhase, so this order has to match the enum's values, and the
// loop bound of 5 the length.
const char* const kPhases[] = {"began", "moved", "stationary", "ended", "canceled"};

bool PhaseNamed(const std::string& name, TouchPhase& phase) {
    for (int i = 0; i < 5; ++i)
        if (name == kPhases[i]) return (phase = static_cast<TouchPhase>(i), true);
    return false;
}

bool ReadPair(const nlohmann::json& j, Vector2& v) {
    return j.is_array() && j.size() == 2 && JsonToFloat(j[0], v.x) && JsonToFloat(j[1], v.y);
}

}  // namespace

void InputTimeline::SetPressHandler(PressHandler handler) { Handler() = std::move(handler); }

void InputTimeline::SetPressObserver(std::function<void(const std::string&)> observer) {
    PressObserver() = std::move(observer);
}

// Each axis scales by itself: on a screen 540 wide, x = 270 becomes 270 / 540 * 1080 = 540. The
// max keeps a screen size of 0 from dividing by zero.
Vector2 InputTimeline::ToReference(Vector2 screen) {
    return {screen.x / static_cast<float>(std::max(1, Input::screenWidth())) * kReferenceWidth,
            screen.y / static_cast<float>(std::max(1, Input::screenHeight())) * kReferenceHeight};
}

Vector2 InputTimeline::ToScreen(Vector2 reference) {
    return {reference.x / kReferenceWidth * static_cast<float>(Input::screenWidth()),
            reference.y / kReferenceHeight * static_cast<float>(Input::screenHeight())};
}

// Replaces whatever was loaded and starts again from the beginning. The first bad event stops the
// reading, and the error names it by its index, counted from 0. An event with several kinds of
// field takes the first one in the order of the branches: with both "tap" and "press" it is a tap.
bool InputTimeline::Parse(const std::string& text, std::string& error) {
    events_.clear();
    releases_.clear();
    next_ = 0;
    nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_array()) return (error = "expected a JSON list of events", false);
    for (size_t i = 0; i < j.size(); ++i) {
        const auto& e = j[i];
        std::string where = "event " + std::to_string(i) + ": ";
        Event ev;
        if (!e.is_object() || !e.contains("t") || !JsonToDouble(e["t"], ev.t))
            return (error = where + "expected an object with a time \"t\" (seconds)", false);
        // Negated so that a NaN would fail as well.
        if (!(ev.t >= 0)) return (error = where + "the time must be 0 or more", false);
        if (e.contains("stick")) {
            ev.kind = Event::Stick;
            if (e["stick"].is_null()) {
                ev.release = true;
            } else if (!ReadPair(e["stick"], ev.value)) {
                return (error = where + "stick: expected [x, y]", false);
            }
            // Axes out of range are pulled in, [2, 0] to [1, 0]. A centred stick then counts as
            // let go, the same as null.
            ev.value = {std::clamp(ev.value.x, -1.0f, 1.0f), std::clamp(ev.value.y, -1.0f, 1.0f)};
            if (ev.value.x == 0 && ev.value.y == 0) ev.release = true;
        } else if (e.contains("tap")) {
            ev.kind = Event::Tap;
            if (!ReadPair(e["tap"], ev.value)) return (error = where + "tap: expected [x, y]", false);
        } else if (e.contains("pointer")) {
            ev.kind = Event::Pointer;
            if (!ReadPair(e["pointer"], ev.value)) return (error = where + "pointer: expected [x, y]", false);
            ev.text = e.value("button", std::string("move"));
            if (ev.text != "down" && ev.text != "up" && ev.text != "move")
                return (error = where + "button: expected down, up or move", false);
        } else if (e.contains("touch")) {
            ev.kind = Event::Touch;
            if (!ReadPair(e["touch"], ev.value)) return (error = where + "touch: expected [x, y]", false);
            if (!e.contains("finger") || !JsonToInteger(e["finger"], ev.finger))
                return (error = where + "touch: expected a whole \"finger\" number", false);
            ev.text = e.value("phase", std::string());
            TouchPhase phase;
            if (!PhaseNamed(ev.text, phase)) return (error = where + "phase: expected began, moved, stationary, ended or canceled", false);
        } else if (e.contains("press") || e.contains("key") || e.contains("keyDown") || e.contains("keyUp")) {
            const char* field = e.contains("press") ? "press" : e.contains("key") ? "key" : e.contains("keyDown") ? "keyDown" : "keyUp";
            ev.kind = e.contains("press") ? Event::Press : e.contains("key") ? Event::Key : e.contains("keyDown") ? Event::KeyDown : Event::KeyUp;
            if (!e[field].is_string() || e[field].get<std::string>().empty())
                return (error = where + field + ": expected a text", false);
            ev.text = e[field].get<std::string>();
        } else {
            return (error = where + "expected one of stick, tap, press, key, keyDown, keyUp", false);
        }
        events_.push_back(ev);
    }
    // Stable, so that events with equal times keep the order of the list, such as a key down
    // before its key up.
    std::stable_sort(events_.begin(), events_.end(), [](const Event& a, const Event& b) { return a.t < b.t; });
    return true;
}

void InputTimeline::LetGo() {
    for (const Event& r : releases_) {
        if (r.kind == Event::Tap) {
            Input::PointerButton(0, false, r.value);
            Input::TouchEvent(0, TouchPhase::Ended, r.value);
        } else {
            Input::KeyEvent(r.text, false);
        }
    }
    releases_.clear();
}

void InputTimeline::Apply(double now) {
    // Old releases go first, so that a tap or key fed below stays down until the next call; the
    // other way round it would go up at once. With frames at 0.98, 1.00 and 1.02, a key at 1.0
    // goes down in the second and up in the third.
    LetGo();
    while (next_ < events_.size() && events_[next_].t <= now + 1e-6) Dispatch(events_[next_++]);
}

void InputTimeline::Feed(const Event& e) { Dispatch(e); }

// Takes a copy, because a tap rewrites its position below while events_ has to keep reference
// pixels.
void InputTimeline::Dispatch(Event e) {
    switch (e.kind) {
        case Event::Stick: Input::SetStickOverride(!e.release, e.value); break;
        case Event::Tap: {
            Vector2 p = ToScreen(e.value);
            Input::PointerMoved(p);
            Input::PointerButton(0, true, p);
            Input::TouchEvent(0, TouchPhase::Began, p);
            // LetGo passes this position on unchanged, so the release lands on the pixel of the
            // press even if the screen size changes in between.
            e.value = p;
            releases_.push_back(e);
            break;
        }
        case Event::Pointer: {
            Vector2 p = ToScreen(e.value);
            if (e.text == "move") Input::PointerMoved(p);
            else Input::PointerButton(0, e.text == "down", p);
            break;
        }
        case Event::Touch: {
            TouchPhase phase = TouchPhase::Moved;
            PhaseNamed(e.text, phase);
            Input::TouchEvent(e.finger, phase, ToScreen(e.value));
            break;
        }
        case Event::Press: {
            // The observer hears of the press first, so unanswered ones reach it too. A handler
            // that returns true ends the matter; otherwise the object's first component with a
            // Press event gets it, and without one the press is only logged.
            if (PressObserver()) PressObserver()(e.text);
            if (Handler() && Handler()(e.text)) break;
            GameObject* g = GameObject::Find(e.text);
            bool answered = false;
            if (g)
                for (const auto& c : g->components())
                    if (auto it = c->type().events.find("Press"); it != c->type().events.end()) {
                        it->second(*c, {});
                        answered = true;
                        break;
                    }
            if (!answered)
                Debug::Log("Input replay: nothing answers a press of " + e.text + (g ? "" : " (no such object)"));
            break;
        }
        case Event::Key:
            Input::KeyEvent(e.text, true);
            releases_.push_back(e);
            break;
        case Event::KeyDown: Input::KeyEvent(e.text, true); break;
        case Event::KeyUp: Input::KeyEvent(e.text, false); break;
    }
}

std::string InputTimeline::Write(const std::vector<Event>& events) {
    std::string out = "[\n";
    char buf[64];
    for (size_t i = 0; i < events.size(); ++i) {
        const Event& e = events[i];
        nlohmann::ordered_json j;
        // Six decimals keep a recorded time at or before the frame it was fed in.
        std::snprintf(buf, sizeof buf, "%.6f", e.t);
        // Rounding moves a time by at most 0.0000005, which the slack of 0.000001 in Apply covers:
        // 1/60 is written as 0.016667, slightly late, and is still due in its frame.
        j["t"] = nlohmann::ordered_json::parse(buf);
        // Nine significant digits give back the very float that was fed.
        auto pair = [](Vector2 v) {
            char x[32], y[32];
            std::snprintf(x, sizeof x, "%.9g", v.x);
            std::snprintf(y, sizeof y, "%.9g", v.y);
            return nlohmann::ordered_json::array({nlohmann::ordered_json::parse(x), nlohmann::ordered_json::parse(y)});
        };
        switch (e.kind) {
            case Event::Stick: j["stick"] = e.release ? nlohmann::ordered_json(nullptr) : pair(e.value); break;
            case Event::Tap: j["tap"] = pair(e.value); break;
            case Event::Pointer: j["pointer"] = pair(e.value), j["button"] = e.text; break;
            case Event::Touch: j["touch"] = pair(e.value), j["finger"] = e.finger, j["phase"] = e.text; break;
            case Event::Press: j["press"] = e.text; break;
            case Event::Key: j["key"] = e.text; break;
            case Event::KeyDown: j["keyDown"] = e.text; break;
            case Event::KeyUp: j["keyUp"] = e.text; break;
        }
        out += "  " + j.dump() + (i + 1 < events.size() ? ",\n" : "\n");
    }
    return out + "]\n";
}

}  // namespace ash
