#pragma once

#include <memory>

#include "engine/core/Component.h"
#include "engine/core/Overlay.h"
#include "engine/math/Color.h"
#include "engine/math/Vector2.h"
#include "engine/render/RenderRegistry.h"

namespace ash {

// A picture in the scene: a quad of `size` world units centred on its object, either turned to
// face the camera (a billboard: signs, glows) or lying in the object's x-y plane.
class SpriteRenderer final : public Component, public RenderRegistration {
    ASH_COMPONENT(SpriteRenderer)

public:
    std::shared_ptr<const OverlayImage> sprite;  // null: a plain quad of `color`
    Color color = Color::white();
    Vector2 size = {1, 1};
    bool billboard = true;
    // Light-like glow: adds its colour to what is behind it and stays visible through walls'
    // edges (lens-flare look for lamps, muzzle flashes).
    bool additive = false;
    // Drawn over the whole scene, never hidden by walls (signs over characters and doors).
    bool overScene = false;

    void OnEnable() override { RenderRegistry<SpriteRenderer>::Add(this); }
    void OnDisable() override { RenderRegistry<SpriteRenderer>::Remove(this); }
};

}  // namespace ash
