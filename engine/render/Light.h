#pragma once

#include "engine/core/Component.h"
#include "engine/math/Color.h"
#include "engine/render/RenderRegistry.h"

namespace ash {

enum class LightType { Spot = 0, Directional = 1, Point = 2 };

// A light source; switched off by disabling the component or hiding its object. Directional lights
// shine along the object's forward axis; spot lights cone around it.
class Light final : public Component, public RenderRegistration {
    ASH_COMPONENT(Light)

public:
    LightType lightType = LightType::Point;
    Color color = Color::white();
    float intensity = 1.0f;
    float range = 10.0f;      // point and spot: world units where the light has faded to nothing
    float spotAngle = 30.0f;  // spot: full cone angle, degrees
    // Directional: the sky light it brings to every surface, added to the scene's ambient light;
    // switching the sun off (a dark level) takes it away too.
    Color ambient = Color{0.42f, 0.42f, 0.46f, 1};

    void OnEnable() override { RenderRegistry<Light>::Add(this); }
    void OnDisable() override { RenderRegistry<Light>::Remove(this); }
};

// Scene-wide light settings.
struct RenderSettings {
    // Light that reaches every surface whatever the lights, besides the directional lights' own
    // ambient: near black, so that a level whose sun is off is dark.
    static inline Color ambientLight = Color{0.02f, 0.02f, 0.025f, 1};
    static void Reset() { ambientLight = Color{0.02f, 0.02f, 0.025f, 1}; }
};

}  // namespace ash
