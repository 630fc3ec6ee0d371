#pragma once

// What the zombie's source files share: the tuning numbers more than one of them reads and the
// small lookups they all make. Only the zombie's own files include this.

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/math/Vector3.h"
#include "game/humans/HumanScript.h"
#include "game/zombies/ZombieScript.h"
#include "game/zombies/ZombieWorld.h"

namespace game::zombie {

using ash::Vector3;
using State = ZombieScript::State;

inline ZombieWorld& World() { return ZombieWorld::Get(); }

// Navigation area mask of walkable floor.
constexpr int kWalkableArea = 1;
// The view radius a zombie sees with on its feet and while it eats, metres (the eating zombie's
// view closes in to half while it settles and opens again when it leaves the body).
constexpr float kFullViewRadius = 5.0f;
constexpr float kEatingViewRadius = 2.5f;
// Hunger scales the zombie's walking speed and view radius from this share (sated) to 1 (starving).
constexpr float kSatedShare = 0.7f;
// A human this close (metres, feet to feet) is within grabbing reach of a chasing zombie, and a
// body this close is too near to be seen as one worth walking to.
constexpr float kGrabReach = 1.1f;
// Sight scans a target stays remembered after it was last seen; hearing waits while the memory is
// this fresh, and a grab needs a target seen in the latest scan.
constexpr int kMemoryScans = 5;

inline bool IsZero(const ash::Vector3& v) { return v.x == 0.0f && v.y == 0.0f && v.z == 0.0f; }

// The living-human component of a collider's object or of the character it belongs to.
inline HumanScript* HumanOf(ash::GameObject* g) {
    if (!g) return nullptr;
    if (auto* h = g->GetComponent<HumanScript>()) return h;
    return g->GetComponentInParent<HumanScript>();
}

inline ash::GameObject* Ancestor(ash::GameObject* g, int levels) {
    ash::Transform* t = g ? g->transform() : nullptr;
    for (int i = 0; i < levels && t; ++i) t = t->parent();
    return t ? t->gameObject() : nullptr;
}

}  // namespace game::zombie
