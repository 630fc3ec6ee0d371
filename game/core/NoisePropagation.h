#pragma once

#include <vector>

#include "engine/core/Ref.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"

namespace ash {
class Camera;
class GameObject;
}  // namespace ash

namespace game::noise {

using Obj = ash::Ref<ash::GameObject>;

// An ordinary noise made by `obj`: every zombie of `zombies` that is on its feet, has not already
// listed `obj`, is within viewRadius × noisiness of it and has no sound obstacle in between lists it.
void AddNoiseObjectToList(const std::vector<Obj>& zombies, ash::GameObject* obj, float noisiness);

// A gunshot made by `obj`, traced from height 1: each sound obstacle on the way halves its loudness.
// Box and mesh colliders met on the way are switched off for the next ray and always switched on
// again before the next zombie is examined.
void AddGunshotNoiseToList(const std::vector<Obj>& zombies, ash::GameObject* obj, float noisiness);

// The entry of `list` nearest to `mainObj` on the ground plane (the earlier entry on a tie), or null.
ash::GameObject* ClosestObject(const ash::GameObject* mainObj, const std::vector<Obj>& list);

// A reachable navigation-mesh point 2 to 5 m around `origin` (sampled within `dist` of a random
// point on the area mask `layermask`), or the zero vector when 20 samples found none.
ash::Vector3 RandomNavSphere(const ash::Vector3& origin, float dist, int layermask);

// The canvas position over `obj`: pushed along world z by (z / 13.5 + 1) × zOffset, projected with
// `camera` and scaled from screen pixels to a canvas of `canvasSize` units; z is the camera depth.
ash::Vector3 ScreenPos(const ash::GameObject* obj, float zOffset, const ash::Camera& camera,
                       const ash::Vector2& canvasSize);

}  // namespace game::noise
