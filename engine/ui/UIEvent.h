#pragma once

#include <functional>
#include <string>
#include <vector>

namespace ash {

class GameObject;

// Listeners of an interface event. Listeners added from code belong to this object only: a copy
// (Instantiate) starts without them, as they may point at the original.
template <class... Args>
class UIEvent {
public:
    using Listener = std::function<void(Args...)>;
    UIEvent() = default;
    UIEvent(const UIEvent&) {}
    UIEvent& operator=(const UIEvent&) { return *this; }

    void AddListener(Listener fn) { listeners_.push_back(std::move(fn)); }
    void RemoveAllListeners() { listeners_.clear(); }
    size_t listenerCount() const { return listeners_.size(); }
    // Calls every listener in the order added; listeners added meanwhile wait for the next time.
    void Invoke(Args... args) {
        auto copy = listeners_;
        for (auto& fn : copy) fn(args...);
    }

private:
    std::vector<Listener> listeners_;
};

// Calls named in content: "Path/Of/Object:Operation" or "Path/Of/Object:Operation:argument". The
// operation is an event some component of that object registered (TypeBuilder::Event); `value`
// is passed when the call names no argument. A missing object or operation gives a log line.
void InvokeContentCalls(const std::vector<std::string>& calls, const std::string& value, const GameObject* context);

}  // namespace ash
