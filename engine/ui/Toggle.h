#pragma once

#include <string>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UIEvent.h"

namespace ash {

// An on/off switch. Setting isOn from code fires onValueChanged when the value changes, as a click
// does; SetIsOnWithoutNotify does not. `graphic` (a check mark) shows while on.
class Toggle final : public Selectable {
    ASH_COMPONENT(Toggle)
public:
    UIEvent<bool> onValueChanged;
    std::vector<std::string> onValueChangedCalls;
    Ref<Graphic> checkGraphic;

    bool isOn() const { return isOn_; }
    void SetIsOn(bool on);
    void SetIsOnWithoutNotify(bool on);
    void OnPointerClick(const PointerEventData&) override;
    void Start() override;
    void LateUpdate() override;

private:
    bool isOn_ = true;
};

}  // namespace ash
