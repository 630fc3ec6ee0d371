/*
 * Decides which zombies hear a noise, and holds helpers to find the nearest object, a random
 * reachable point and a canvas position. Both noise functions add the source to a zombie's
 * listOfHearedObjects if it is near enough and the ray to the ear allows it; they differ in what
 * an obstacle does. An ordinary noise is stopped by the first one, a gunshot passes through and
 * loses half its strength each time.
 */
#include "game/core/NoisePropagation.h"

#include <limits>
#include <string>

#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Transform.h"
#include "engine/nav/NavMesh.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "game/zombies/ZombieScript.h"

namespace game::noise {

namespace {

// Both noise functions ask this first, so a source is not entered twice for the same zombie.
bool Listed(const ZombieScript& z, const ash::GameObject* obj) {
    for (const auto& h : z.listOfHearedObjects)
        if (h.Get() == obj) return true;
    return false;
}

// Hearing is measured to the view mesh's object when there is one, otherwise to the zombie's own
// position.
ash::Vector3 Ear(const ZombieScript& z) {
    ash::GameObject* eye = z.viewMeshFilter.Get();
    return eye ? eye->transform()->position() : z.transform()->position();
}

// Switches the obstacle's box collider, else its mesh collider; false when it has neither.
bool SwitchObstacle(ash::GameObject* g, bool on) {
    // Switching off and on makes the same choice, so the collider that was disabled is the one
    // enabled again.
    if (auto* box = g->GetComponent<ash::BoxCollider>()) {
        box->SetEnabled(on);
        return true;
    }
    if (auto* mesh = g->GetComponent<ash::MeshCollider>()) {
        mesh->SetEnabled(on);
        return true;
    }
    return false;
}

}  // namespace

void AddNoiseObjectToList(const std::vector<Obj>& zombies, ash::GameObject* obj, float noisiness) {
    if (!obj) return;
    const ash::Vector3 src = obj->transform()->position();
    for (const Obj& zo : zombies) {
        ash::GameObject* g = zo.Get();
        ZombieScript* z = g ? g->GetComponent<ZombieScript>() : nullptr;
        if (!z || z->knockdown || Listed(*z, obj)) continue;
        const ash::Vector3 ear = Ear(*z);
        const ash::Vector3 to = ear - src;
        const float d = to.magnitude();
        // The reach scales with the zombie's view radius: a radius of 10 and a noisiness of 0.5
        // carry 5 units.
        if (d > z->viewRadius * noisiness) continue;
        // At distance 0 there is no direction to divide out, and the noise counts as heard without
        // a ray.
        if (d > 0.0f && ash::Physics::Raycast(src, to / d, d, z->obstacleSoundMask)) continue;
        z->listOfHearedObjects.emplace_back(obj);
    }
}

void AddGunshotNoiseToList(const std::vector<Obj>& zombies, ash::GameObject* obj, float noisiness) {
    if (!obj) return;
    const ash::Vector3 p = obj->transform()->position();
    // The shot starts at a fixed height of 1, whatever the height of the object.
    const ash::Vector3 src{p.x, 1.0f, p.z};
    std::vector<ash::Ref<ash::GameObject>> opened;
    for (const Obj& zo : zombies) {
        ash::GameObject* g = zo.Get();
        ZombieScript* z = g ? g->GetComponent<ZombieScript>() : nullptr;
        if (!z || z->knockdown || Listed(*z, obj)) continue;
        const ash::Vector3 ear = Ear(*z);
        float n = noisiness;
        opened.clear();
        // Each pass casts the whole ray again, with the obstacles hit so far switched off. With
        // noisiness 2 and radius 10 the reach is 20, then 10 after one obstacle and 5 after two; a
        // third stops the shot. The halving also ends the loop when an obstacle has no collider to
        // switch and is hit again.
        while (!Listed(*z, obj)) {
            const ash::Vector3 to = ear - src;
            const float d = to.magnitude();
            if (d > n * z->viewRadius) break;
            ash::RaycastHit hit;
            if (d <= 0.0f || !ash::Physics::Raycast(src, to / d, hit, d, z->obstacleSoundMask)) {
                z->listOfHearedObjects.emplace_back(obj);
                break;
            }
            if (n <= 0.5f) break;
            ash::GameObject* owner = hit.transform ? hit.transform->gameObject() : nullptr;
            if (owner && SwitchObstacle(owner, false)) opened.emplace_back(owner);
            n *= 0.5f;
        }
        // Every way out of the loop leads here. The colliders must be back on before the next
        // zombie is tested, or its ray would pass through them unweakened.
        for (const auto& o : opened)
            if (ash::GameObject* og = o.Get()) SwitchObstacle(og, true);
    }
}

// Compares distances on the ground plane, ignoring height. On a tie the earlier entry wins; empty
// references are skipped, and the result is null when nothing is left.
ash::GameObject* ClosestObject(const ash::GameObject* mainObj, const std::vector<Obj>& list) {
    if (!mainObj) return nullptr;
    ash::Vector3 m = mainObj->transform()->position();
    m.y = 0.0f;
    ash::GameObject* best = nullptr;
    float bestD = std::numeric_limits<float>::infinity();
    for (const Obj& o : list) {
        ash::GameObject* g = o.Get();
        if (!g) continue;
        ash::Vector3 q = g->transform()->position();
        q.y = 0.0f;
        float d = ash::Vector3::Distance(m, q);
        if (d < bestD) {
            bestD = d;
            best = g;
        }
    }
    return best;
}

// Tries random points 2 to 5 units from the origin, each moved onto the navigation mesh within
// dist. The zero vector means that no point was found, so callers must treat it as a special
// value.
ash::Vector3 RandomNavSphere(const ash::Vector3& origin, float dist, int layermask) {
    constexpr int kSamples = 20;
    for (int i = 1; i <= kSamples; ++i) {
        ash::Vector3 candidate = origin + ash::Random::onUnitSphere() * ash::Random::Range(2.0f, 5.0f);
        ash::NavMeshHit hit;
        bool found = ash::NavMesh::SamplePosition(candidate, hit, dist, layermask);
        if (found)
            ash::Debug::Log("SamplePosition (" + std::to_string(hit.position.x) + ", " + std::to_string(hit.position.y) +
                            ", " + std::to_string(hit.position.z) + ")");
        if (i == kSamples) return ash::Vector3::zero();
        if (!found) continue;
        // A point counts when the zombie can walk there: a complete path from the origin.
        ash::NavMeshPath path;
        if (ash::NavMesh::CalculatePath(origin, hit.position, layermask, path) &&
            path.status == ash::NavMeshPathStatus::PathComplete)
            return hit.position;
    }
    return ash::Vector3::zero();
}

ash::Vector3 ScreenPos(const ash::GameObject* obj, float zOffset, const ash::Camera& camera,
                       const ash::Vector2& canvasSize) {
    if (!obj) return ash::Vector3::zero();
    ash::Vector3 p = obj->transform()->position();
    // The shift grows with z: it equals zOffset at z 0 and twice that at z 13.5.
    float offset = (p.z / 13.5f + 1.0f) * zOffset;
    ash::Vector3 s = camera.WorldToScreenPoint(p + ash::Vector3{0.0f, 0.0f, offset});
    float w = static_cast<float>(camera.pixelWidth()), h = static_cast<float>(camera.pixelHeight());
    // Avoids dividing by an empty camera size; the depth is still passed on. Otherwise pixels are
    // scaled to the canvas: x 540 of 1080 becomes 360 on a canvas 720 wide.
    if (w <= 0.0f || h <= 0.0f) return ash::Vector3{0.0f, 0.0f, s.z};
    return ash::Vector3{s.x * canvasSize.x / w, s.y * canvasSize.y / h, s.z};
}

}  // namespace game::noise
