/*
 * Keeps a process-wide list of canvases, which constructors join and the destructor leaves, and
 * converts between window pixels and canvas units through the scaler on the same object.
 */
#include "engine/ui/Canvas.h"

#include "engine/core/GameObject.h"
#include "engine/core/Input.h"
#include "engine/core/Reflect.h"
#include "engine/core/Transform.h"
#include "engine/ui/CanvasScaler.h"

namespace ash {

ASH_DEFINE_COMPONENT(Canvas)

namespace {
std::vector<Canvas*>& Registry() {
    static std::vector<Canvas*> all;
    return all;
}
}  // namespace

Canvas::Canvas() { Registry().push_back(this); }
// A copy has its own address, so it must register itself as well.
Canvas::Canvas(const Canvas& other) : Component(other), renderMode(other.renderMode), sortingOrder(other.sortingOrder) {
    Registry().push_back(this);
}
Canvas::~Canvas() { std::erase(Registry(), this); }
const std::vector<Canvas*>& Canvas::All() { return Registry(); }

void Canvas::Reflect(TypeInfo& t) {
    TypeBuilder<Canvas>(t).Field("renderMode", &Canvas::renderMode).Field("sortingOrder", &Canvas::sortingOrder);
}

float Canvas::scaleFactor() const {
    auto* scaler = GetComponent<CanvasScaler>();
    if (!scaler) return 1.0f;
    return scaler->ScaleFor(static_cast<float>(Input::screenWidth()), static_cast<float>(Input::screenHeight()));
}

Rect Canvas::rect() const {
    float s = scaleFactor();
    // A 1080-pixel-wide window at scale 0.5 is 2160 canvas units wide.
    return {0, 0, Input::screenWidth() / s, Input::screenHeight() / s};
}

Canvas* Canvas::Of(const Transform& t) {
    Canvas* found = nullptr;
    // The walk goes on past the first canvas, so the outermost one wins.
    for (const Transform* p = &t; p; p = p->parent())
        if (auto* c = p->gameObject()->GetComponent<Canvas>()) found = c;
    return found;
}

}  // namespace ash
