#pragma once

#include <string>
#include <vector>

#include "engine/ui/Selectable.h"
#include "engine/ui/UIEvent.h"

namespace ash {

// A press-and-release control; a click calls its listeners and content calls.
class Button final : public Selectable {
    ASH_COMPONENT(Button)
public:
    UIEvent<> onClick;
    std::vector<std::string> onClickCalls;  // content calls, see InvokeContentCalls

    // What a click does (also for code and tests): the listeners, then the content calls.
    void Press();
    void OnPointerClick(const PointerEventData&) override;
};

}  // namespace ash
