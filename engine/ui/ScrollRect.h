#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"

namespace ash {

// A vertical scroll area: dragging moves `content` up and down within the area (content's top
// stays between the area's top and where its bottom meets the area's bottom). What falls outside
// the area is clipped. After a release the content glides on and slows down.
class ScrollRect final : public Component, public PointerHandler {
    ASH_COMPONENT(ScrollRect)
public:
    Ref<RectTransform> content;
    bool vertical = true;
    bool horizontal = false;
    bool inertia = true;
    float decelerationRate = 0.135f;  // fraction of the speed kept after one second
    float scrollSensitivity = 1;

    // 1 at the top, 0 at the bottom.
    float verticalNormalizedPosition() const;
    void SetVerticalNormalizedPosition(float v);

    bool WantsDrag() const override { return isActiveAndEnabled(); }
    void OnBeginDrag(const PointerEventData& e) override;
    void OnDrag(const PointerEventData& e) override;
    void OnEndDrag(const PointerEventData& e) override;
    void LateUpdate() override;

private:
    void Clamp();
    float ScrollRange() const;
    float velocity_ = 0;  // canvas units per second
    bool dragging_ = false;
};

}  // namespace ash
