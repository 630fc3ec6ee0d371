#include "engine/render/InputTimeline.h"

#include "engine/core/JsonNumber.h"
#include <algorithm>
#include <nlohmann/json.hpp>

#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/core/Input.h"
#include "engine/core/TypeInfo.h"

namespace ash {

namespace {

constexpr float kReferenceWidth = 1080.0f, kReferenceHeight = 1920.0f;

InputTimeline::PressHandler& Handler() {
    static InputTimeline::PressHandler h;
    return h;
}

bool ReadPair(const nlohmann::json& j, Vector2& v) {
    return j.is_array() && j.size() == 2 && JsonToFloat(j[0], v.x) && JsonToFloat(j[1], v.y);
}

}  // namespace

void InputTimeline::SetPressHandler(PressHandler handler) { Handler() = std::move(handler); }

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
        if (!e.is_object() || !e.contains("t") || !JsonToFloat(e["t"], ev.t))
            return (error = where + "expected an object with a time \"t\" (seconds)", false);
        if (!(ev.t >= 0)) return (error = where + "the time must be 0 or more", false);
        if (e.contains("stick")) {
            ev.kind = Event::Stick;
            if (e["stick"].is_null()) {
                ev.release = true;
            } else if (!ReadPair(e["stick"], ev.value)) {
                return (error = where + "stick: expected [x, y]", false);
            }
            ev.value = {std::clamp(ev.value.x, -1.0f, 1.0f), std::clamp(ev.value.y, -1.0f, 1.0f)};
            if (ev.value.x == 0 && ev.value.y == 0) ev.release = true;
        } else if (e.contains("tap")) {
            ev.kind = Event::Tap;
            if (!ReadPair(e["tap"], ev.value)) return (error = where + "tap: expected [x, y]", false);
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
    std::stable_sort(events_.begin(), events_.end(), [](const Event& a, const Event& b) { return a.t < b.t; });
    return true;
}

void InputTimeline::Apply(double now) {
    
    for (const Event& r : releases_) {
        if (r.kind == Event::Tap) {
            Input::PointerButton(0, false, r.value);
            Input::TouchEvent(0, TouchPhase::Ended, r.value);
        } else {
            Input::KeyEvent(r.text, false);
        }
    }
    releases_.clear();
    while (next_ < events_.size() && events_[next_].t <= now + 1e-6) {
        Event e = events_[next_++];
        switch (e.kind) {
            case Event::Stick: Input::SetStickOverride(!e.release, e.value); break;
            case Event::Tap: {
                Vector2 p{e.value.x / kReferenceWidth * Input::screenWidth(),
                               e.value.y / kReferenceHeight * Input::screenHeight()};
                Input::PointerMoved(p);
                Input::PointerButton(0, true, p);
                Input::TouchEvent(0, TouchPhase::Began, p);
                e.value = p;
                releases_.push_back(e);
                break;
            }
            case Event::Press: {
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
                    Debug::Log("Input replay: nothing answers a press of " + e.text +
                                    (g ? "" : " (no such object)"));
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
}

}  // namespace ash
