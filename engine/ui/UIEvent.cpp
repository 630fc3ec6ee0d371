/*
 * Runs calls written as text: each string is cut into path, operation and argument, the object is
 * looked up, and the event tables of its components decide who answers.
 */
#include "engine/ui/UIEvent.h"

#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/core/TypeInfo.h"

namespace ash {

void InvokeContentCalls(const std::vector<std::string>& calls, const std::string& value, const GameObject* context) {
    for (const std::string& call : calls) {
        size_t colon = call.find(':');
        if (colon == std::string::npos) {
            Debug::Log("UI: malformed call \"" + call + "\" (expected object path:operation)");
            continue;
        }
        // "Menu/Door:Open:a:b" gives path "Menu/Door", operation "Open" and argument "a:b", since
        // just the first two colons split.
        std::string path = call.substr(0, colon), op = call.substr(colon + 1), arg = value;
        if (size_t c2 = op.find(':'); c2 != std::string::npos) {
            arg = op.substr(c2 + 1);
            op = op.substr(0, c2);
        }
        GameObject* target = GameObject::Find(path);
        // A call that fails is logged and skipped; those after it still run.
        if (!target) {
            Debug::Log("UI: call \"" + call + "\" from " + (context ? context->name : std::string("?")) + ": no active object \"" + path + "\"");
            continue;
        }
        bool answered = false;
        // The loop goes on after a match, so two components that registered the same operation
        // both run it.
        for (const auto& c : target->components()) {
            if (!c) continue;
            const auto& events = c->type().events;
            auto it = events.find(op);
            if (it == events.end()) continue;
            answered = true;
            it->second(*c, arg);
        }
        if (!answered) Debug::Log("UI: call \"" + call + "\": no component of \"" + path + "\" answers " + op);
    }
}

}  // namespace ash
