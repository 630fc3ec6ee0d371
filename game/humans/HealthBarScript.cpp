/*
 * The rotation is overwritten in each `LateUpdate`, so a turn made earlier in the frame by a
 * parent or an animation does not show.
 */
#include "game/humans/HealthBarScript.h"

#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/core/Transform.h"
#include "engine/math/Quaternion.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"

namespace game {

ASH_DEFINE_COMPONENT(HealthBarScript)

void HealthBarScript::Reflect(ash::TypeInfo&) {}

void HealthBarScript::LateUpdate() {
    ash::Transform& t = *transform();
    if (ash::Transform* parent = t.parent(); parent && ash::Canvas::Of(*parent)) {
        t.SetLocalRotation(ash::Quaternion::identity());
        return;
    }
    if (ash::Camera* cam = ash::Camera::main()) {
        ash::Transform& c = *cam->transform();
        // Taking the camera's axes, not the direction to its position, keeps bars parallel to one
        // another.
        t.SetRotation(ash::Quaternion::LookRotation(c.forward(), c.up()));
    }
}

}  // namespace game
