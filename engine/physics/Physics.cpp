/*
 * Static front for scene queries and gravity, plus the installation of the physics subsystem. Each
 * call looks up the current PhysicsWorld and hands the work to it; without a world, queries come
 * back empty or false. Linecasts become raycasts whose range is the segment's length.
 * InstallPhysics creates the world and brings in components that are already live.
 */
#include "engine/physics/Physics.h"

#include <memory>

#include "engine/core/Engine.h"
#include "engine/core/TypeInfo.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/HingeJoint.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"

namespace ash {

bool Physics::Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit, float maxDistance,
                      int layerMask) {
    auto* w = PhysicsWorld::Current();
    return w && w->Raycast(origin, direction, maxDistance, layerMask, &hit);
}

bool Physics::Raycast(const Vector3& origin, const Vector3& direction, float maxDistance, int layerMask) {
    auto* w = PhysicsWorld::Current();
    // The null hit pointer asks for a yes or no answer without details.
    return w && w->Raycast(origin, direction, maxDistance, layerMask, nullptr);
}

std::vector<RaycastHit> Physics::RaycastAll(const Vector3& origin, const Vector3& direction, float maxDistance,
                                            int layerMask) {
    std::vector<RaycastHit> out;
    if (auto* w = PhysicsWorld::Current()) w->RaycastAll(origin, direction, maxDistance, layerMask, out);
    return out;
}

bool Physics::Linecast(const Vector3& start, const Vector3& end, RaycastHit& hit, int layerMask) {
    Vector3 d = end - start;
    float len = d.magnitude();
    // Coinciding points give no direction to cast along. Otherwise d goes in unnormalised and len
    // limits the range: from (0, 0, 0) to (3, 0, 4) the ray runs 5 metres.
    if (len <= 0.0f) return false;
    return Raycast(start, d, hit, len, layerMask);
}

bool Physics::Linecast(const Vector3& start, const Vector3& end, int layerMask) {
    Vector3 d = end - start;
    float len = d.magnitude();
    if (len <= 0.0f) return false;
    return Raycast(start, d, len, layerMask);
}

std::vector<Collider*> Physics::OverlapSphere(const Vector3& center, float radius, int layerMask) {
    std::vector<Collider*> out;
    if (auto* w = PhysicsWorld::Current()) w->OverlapSphere(center, radius, layerMask, out);
    return out;
}

int Physics::OverlapSphereNonAlloc(const Vector3& center, float radius, std::vector<Collider*>& results, int layerMask) {
    // Cleared before the world check, so without a world the result is 0 and no old entries
    // remain. clear() keeps the vector's capacity for the next call.
    results.clear();
    if (auto* w = PhysicsWorld::Current()) w->OverlapSphere(center, radius, layerMask, results);
    return int(results.size());
}

std::vector<Collider*> Physics::AllColliders() {
    std::vector<Collider*> out;
    if (auto* w = PhysicsWorld::Current()) w->ForEachCollider([&](Collider& c) { out.push_back(&c); });
    return out;
}

Vector3 Physics::gravity() {
    auto* w = PhysicsWorld::Current();
    return w ? w->gravity() : Vector3{0.0f, -9.81f, 0.0f};
}

void Physics::SetGravity(const Vector3& g) {
    // Without a world the value is dropped, and gravity() goes on reporting its default.
    if (auto* w = PhysicsWorld::Current()) w->SetGravity(g);
}

void InstallPhysics() {
    Engine& e = Engine::Get();
    // A second call finds the subsystem and skips this block, so live components are not added
    // twice; the TypeOf calls below run each time.
    if (!e.FindSubsystem<PhysicsWorld>()) {
        auto world = std::make_shared<PhysicsWorld>();
        e.AddSubsystem(world);
        // Components that went live before the world existed join it now: bodies first, so their
        // colliders attach to them, then colliders, then hinges.
        std::vector<Rigidbody*> bodies;
        std::vector<Collider*> colliders;
        std::vector<HingeJoint*> hinges;
        // Components are sorted into lists first because the visiting order need not put bodies
        // ahead of colliders.
        e.ForEachLiveComponent([&](Component& c) {
            if (auto* b = dynamic_cast<Rigidbody*>(&c)) bodies.push_back(b);
            else if (auto* k = dynamic_cast<Collider*>(&c)) colliders.push_back(k);
            else if (auto* h = dynamic_cast<HingeJoint*>(&c)) hinges.push_back(h);
        });
        for (Rigidbody* b : bodies) world->AddBody(*b);
        for (Collider* c : colliders) world->AddCollider(*c);
        for (HingeJoint* h : hinges) world->AddHinge(*h);
    }
    TypeOf<Rigidbody>();
    TypeOf<BoxCollider>();
    TypeOf<SphereCollider>();
    TypeOf<CapsuleCollider>();
    TypeOf<MeshCollider>();
    TypeOf<HingeJoint>();
}

}  // namespace ash
