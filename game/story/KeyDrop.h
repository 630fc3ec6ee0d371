#pragma once

#include "engine/math/Vector3.h"

namespace ash {
class GameObject;
}  // namespace ash

namespace game {

class HumanScript;

// The level's key pickup (the registry's first pickup template) lying at (x, 0.5, z) of `point`,
// unrotated, under "Enviroment", announced by the key sound. Null (with a log line) when the
// registry has no key template.
ash::GameObject* DropKey(const ash::Vector3& point);

// The key a dead carrier lets fall from `hand`: at the hand when the floor's navigation mesh lies
// within 0.3 m of it, otherwise at the carrier's first weapon object (or the carrier itself when
// that is missing).
ash::GameObject* DropKeyAtHand(ash::GameObject* hand, HumanScript* carrier);

// The key at the nearest navigation-mesh point within 1 m of `at`, or at `at` itself when none is
// that close.
ash::GameObject* DropKeyNearFloor(ash::Vector3 at);

// The key of a zombie carrier: at the nearest navigation-mesh point within 1 m of its torso, or at
// the torso itself when none is that close.
ash::GameObject* DropKeyAtZombie(ash::GameObject* zombie);

}  // namespace game
