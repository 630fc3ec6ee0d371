#pragma once

// Bullet-side state of the physics module. Only the module's own .cpp files include this header;
// everything outside engine/physics sees the engine types of the public headers.

#include <btBulletCollisionCommon.h>
#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/core/Transform.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsContacts.h"
#include "engine/physics/PhysicsWorld.h"

namespace ash {

class HingeJoint;
class Rigidbody;
struct BodyState;
struct ColliderState;

inline btVector3 ToBt(const Vector3& v) { return {v.x, v.y, v.z}; }
inline Vector3 FromBt(const btVector3& v) { return {float(v.x()), float(v.y()), float(v.z())}; }
inline btQuaternion ToBt(const Quaternion& q) { return {q.x, q.y, q.z, q.w}; }
inline Quaternion FromBt(const btQuaternion& q) { return {float(q.x()), float(q.y()), float(q.z()), float(q.w())}; }

// The world-space shape of a collider, as the exact queries see it. The shape's own frame is at
// `position` turned by `rotation`; sizes already carry the object's scale.
struct ShapeGeom {
    Collider::Kind kind = Collider::Kind::Box;
    Vector3 position;
    Quaternion rotation;
    Vector3 half;    // box: half extents; sphere: x = radius; capsule: x = radius, y = half segment length
    int axis = 1;    // capsule axis
    const btBvhTriangleMeshShape* mesh = nullptr;  // mesh: triangles in the shape frame
};

// Computes a collider's shape from its transform and settings (mesh left null).
ShapeGeom ComputeGeom(const Collider& c);
// Exact ray test in world space: `dir` unit, hit within [0, maxT]. False when starting inside.
bool RayShape(const ShapeGeom& g, const Vector3& origin, const Vector3& dir, float maxT, float& t, Vector3& normal);
// Nearest point of the shape to p (p when inside); meshes use their box.
Vector3 ClosestPointOnShape(const ShapeGeom& g, const Vector3& p);
// Whether the shape meets the sphere.
bool ShapeMeetsSphere(const ShapeGeom& g, const Vector3& center, float radius);
// World box enclosing the shape.
void ShapeAabb(const ShapeGeom& g, Vector3& min, Vector3& max);

// One Bullet collision object: a static collider, a trigger, or a body with its colliders.
struct Node {
    std::unique_ptr<btCollisionObject> object;  // a btRigidBody for bodies
    BodyState* body = nullptr;                  // set for body nodes
    std::vector<ColliderState*> parts;          // compound child index -> collider (one for others)
};

struct ColliderState {
    Collider* collider = nullptr;
    Ref<Collider> ref;
    size_t listIndex = 0;
    BodyState* body = nullptr;   // the body it moves with (solid part or trigger), or null
    Node* node = nullptr;        // where it is in the Bullet world
    std::unique_ptr<Node> ownNode;  // static colliders and triggers have a node of their own
    int part = 0;                // child index in the body's compound

    // Geometry for queries, refreshed when the transform's change stamp moves (queries refresh
    // what they meet, so game code that moves an object sees the new place at once).
    uint64_t stamp = UINT64_MAX;
    // Stamp the Bullet object was last placed for.
    uint64_t syncedStamp = UINT64_MAX;
    ShapeGeom geom;
    // Bullet shapes built for the sizes in `builtHalf`.
    std::unique_ptr<btCollisionShape> shape;
    std::vector<btScalar> meshVertices;
    std::vector<int> meshIndices;
    std::unique_ptr<btTriangleIndexVertexArray> meshArray;
    std::unique_ptr<btBvhTriangleMeshShape> meshBvh;
    Vector3 builtHalf{-1, -1, -1};
    Vector3 builtScale;
    bool builtConvex = false;
    btTransform localInBody = btTransform::getIdentity();  // shape frame in the body object's frame
};

// Brings a collider's query geometry up to date with its transform.
inline void RefreshGeom(ColliderState& cs) {
    uint64_t s = cs.collider->transform()->changeStamp();
    if (s == cs.stamp) return;
    cs.stamp = s;
    const btBvhTriangleMeshShape* mesh = cs.geom.mesh;
    cs.geom = ComputeGeom(*cs.collider);
    cs.geom.mesh = mesh;
}

struct HingeState {
    HingeJoint* joint = nullptr;
    Ref<HingeJoint> ref;
    size_t listIndex = 0;
    std::unique_ptr<btHingeConstraint> constraint;
    BodyState* a = nullptr;
    BodyState* b = nullptr;
    // Joint frames in the objects' own (unscaled) frames, fixed when the joint first forms, so the
    // zero angle survives rebuilding the bodies.
    bool framesKnown = false;
    btTransform frameA, frameB;  // frameB in world space when there is no connected body
    bool hasB = false;
};

struct BodyState {
    Rigidbody* rb = nullptr;
    Ref<Rigidbody> ref;
    size_t listIndex = 0;
    Node node;
    btCompoundShape compound{true, 4};
    // The step count when the body last joined the world: rebuilt again before the next step,
    // nothing near it can have fallen asleep on its old shape.
    uint64_t joinedAtStep = UINT64_MAX;
    btSphereShape placeholder{0.05f};
    btTransform principal = btTransform::getIdentity();  // centre-of-mass frame in the object frame
    std::vector<ColliderState*> triggers;
    std::vector<HingeState*> hinges;
    uint64_t writtenStamp = UINT64_MAX;
    // Velocities before this step and before the one before: Bullet's continuous collision stops
    // a fast body one step before it touches, so an impact is measured over both.
    btVector3 preVelocity{0, 0, 0}, preAngular{0, 0, 0};
    btVector3 earlierVelocity{0, 0, 0}, earlierAngular{0, 0, 0};
    btRigidBody* rigid() const { return static_cast<btRigidBody*>(node.object.get()); }
};

struct PhysicsWorld::Impl {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};

    std::vector<ColliderState*> colliders;
    std::vector<BodyState*> bodies;
    std::vector<HingeState*> hinges;
    ContactTracker contacts;
    BodyState* deferred = nullptr;  // a body whose rebuild waits until all its colliders joined
    uint64_t steps = 0;             // fixed steps run

    ~Impl();
};

}  // namespace ash
