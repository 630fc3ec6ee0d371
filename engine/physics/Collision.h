#pragma once

#include <vector>

#include "engine/math/Vector3.h"

namespace ash {

class Collider;
class GameObject;
class Rigidbody;
class Transform;

// One point of a contact, in world space. `normal` points from the other collider towards this one.
struct ContactPoint {
    Vector3 point;
    Vector3 normal;
    float separation = 0.0f;  // metres; negative while the shapes overlap
    Collider* thisCollider = nullptr;
    Collider* otherCollider = nullptr;
};

// What a contact callback learns about the other side. Read it during the callback; the pointers are
// valid for the current frame only and must not be stored (keep a Ref instead).
struct Collision {
    Collider* collider = nullptr;     // the other collider
    Rigidbody* rigidbody = nullptr;   // its body, or null when it is static
    GameObject* gameObject = nullptr; // the other collider's object
    Transform* transform = nullptr;   // and its transform
    // Velocity of the other side relative to this one at the contact, in m/s, taken from the
    // velocities the bodies had before the step, so a thrown can reports its impact speed.
    Vector3 relativeVelocity;
    std::vector<ContactPoint> contacts;
};

}  // namespace ash
