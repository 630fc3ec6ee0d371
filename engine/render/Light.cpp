/*
 * Defines the Light component and lists its fields by name for reflection; a new field needs its
 * own entry here to be included.
 */
#include "engine/render/Light.h"

#include "engine/core/Reflect.h"

namespace ash {

ASH_DEFINE_COMPONENT(Light)

void Light::Reflect(TypeInfo& t) {
    TypeBuilder<Light>(t)
        .Field("lightType", &Light::lightType)
        .Field("color", &Light::color)
        .Field("intensity", &Light::intensity)
        .Field("range", &Light::range)
        .Field("spotAngle", &Light::spotAngle)
        .Field("ambient", &Light::ambient);
}

}  // namespace ash
