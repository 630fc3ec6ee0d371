#include "engine/physics/PhysicsWorld.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Debug.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/HingeJoint.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/PhysicsContacts.h"
#include "engine/physics/PhysicsInternal.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"

namespace ash {

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kDeg = 180.0f / kPi;

// Bullet multiplies the two sides' coefficients; averaging keeps a bouncy can bouncy against a dull
// wall and a wall's friction meaningful. A frictionless side (a character's capsule, whose speed its
// controller sets every step) slides on anything.
btScalar AverageRestitution(const btCollisionObject* a, const btCollisionObject* b) {
    return (a->getRestitution() + b->getRestitution()) * btScalar(0.5);
}
btScalar AverageFriction(const btCollisionObject* a, const btCollisionObject* b) {
    if (a->getFriction() <= btScalar(0) || b->getFriction() <= btScalar(0)) return btScalar(0);
    return (a->getFriction() + b->getFriction()) * btScalar(0.5);
}

btTransform PoseOf(const Transform* t) { return btTransform(ToBt(t->rotation()), ToBt(t->position())); }

btTransform GeomPose(const ShapeGeom& g) { return btTransform(ToBt(g.rotation), ToBt(g.position)); }

// Collision groups: static things never pair with static things; kinematic bodies meet dynamic
// bodies and triggers only; triggers riding on bodies meet everything.
constexpr int kGroupDynamic = btBroadphaseProxy::DefaultFilter;
constexpr int kGroupStatic = btBroadphaseProxy::StaticFilter;
constexpr int kGroupKinematic = btBroadphaseProxy::KinematicFilter;
constexpr int kGroupSensor = btBroadphaseProxy::SensorTrigger;
constexpr int kGroupStaticSensor = btBroadphaseProxy::CharacterFilter;  // a trigger without a body
constexpr int kMaskAll = btBroadphaseProxy::AllFilter;

template <class T>
void ListAdd(std::vector<T*>& list, T* s) {
    s->listIndex = list.size();
    list.push_back(s);
}
template <class T>
void ListRemove(std::vector<T*>& list, T* s) {
    size_t i = s->listIndex;
    if (i >= list.size() || list[i] != s) return;
    list[i] = list.back();
    list[i]->listIndex = i;
    list.pop_back();
}

// A hinge's limits in degrees, low first, kept off the half turn where the angle wraps.
void HingeRange(const JointLimits& limits, float& lo, float& hi) {
    lo = std::clamp(std::min(limits.min, limits.max), -179.0f, 179.0f);
    hi = std::clamp(std::max(limits.min, limits.max), -179.0f, 179.0f);
}

// Bullet has no cap of its own on how fast a body turns.
void CapAngularSpeed(btRigidBody& body, float maxAngularVelocity) {
    const float maxW = std::max(0.0f, maxAngularVelocity);
    const btVector3 w = body.getAngularVelocity();
    if (w.length2() > maxW * maxW && w.length2() > 0) body.setAngularVelocity(w * (maxW / w.length()));
}

float Volume(const ShapeGeom& g) {
    switch (g.kind) {
        case Collider::Kind::Box: return 8.0f * g.half.x * g.half.y * g.half.z;
        case Collider::Kind::Sphere: return 4.18879f * g.half.x * g.half.x * g.half.x;
        case Collider::Kind::Capsule:
            return kPi * g.half.x * g.half.x * (2.0f * g.half.y) + 4.18879f * g.half.x * g.half.x * g.half.x;
        case Collider::Kind::Mesh: return 0.0f;
    }
    return 0.0f;
}

}  // namespace

PhysicsWorld::Impl::~Impl() {
    for (HingeState* h : hinges) {
        if (h->constraint) world.removeConstraint(h->constraint.get());
        h->joint->state_ = nullptr;
        delete h;
    }
    for (ColliderState* c : colliders) {
        if (c->ownNode) world.removeCollisionObject(c->ownNode->object.get());
        c->collider->state_ = nullptr;
    }
    for (BodyState* b : bodies) {
        world.removeRigidBody(b->rigid());
        b->rb->state_ = nullptr;
        delete b;
    }
    for (ColliderState* c : colliders) delete c;
}

static PhysicsWorld* gCurrent = nullptr;

PhysicsWorld* PhysicsWorld::Current() { return gCurrent; }

PhysicsWorld::PhysicsWorld() : impl_(std::make_unique<Impl>()) {
    order = 0;
    gCalculateCombinedRestitutionCallback = AverageRestitution;
    gCalculateCombinedFrictionCallback = AverageFriction;
    impl_->world.setGravity(ToBt(gravity_));
    impl_->world.setForceUpdateAllAabbs(false);
    impl_->world.getSolverInfo().m_numIterations = 10;
    Building(true);
    gCurrent = this;
}

PhysicsWorld::~PhysicsWorld() {
    if (gCurrent == this) gCurrent = nullptr;
}

void PhysicsWorld::SetGravity(const Vector3& g) {
    gravity_ = g;
    impl_->world.setGravity(ToBt(g));
    for (BodyState* b : impl_->bodies) {
        if (b->rb->useGravity()) b->rigid()->setGravity(ToBt(g));
        b->rigid()->activate(true);
    }
}

namespace {

// True when the collider's transform moved since its Bullet object was last placed; refreshes
// the geometry then.
bool MovedSinceSync(ColliderState& cs) {
    uint64_t s = cs.collider->transform()->changeStamp();
    if (s == cs.syncedStamp) return false;
    cs.syncedStamp = s;
    RefreshGeom(cs);
    return true;
}

// (Re)builds the Bullet shapes when sizes, scale or the convex need changed.
void BuildShape(ColliderState& cs, bool needConvex) {
    const ShapeGeom& g = cs.geom;
    bool same = g.half == cs.builtHalf && cs.builtConvex == needConvex;
    if (same && cs.shape) return;
    cs.builtHalf = g.half;
    cs.builtConvex = needConvex;
    switch (g.kind) {
        case Collider::Kind::Box:
            cs.shape = std::make_unique<btBoxShape>(btVector3(std::max(g.half.x, 1e-4f), std::max(g.half.y, 1e-4f),
                                                              std::max(g.half.z, 1e-4f)));
            break;
        case Collider::Kind::Sphere:
            cs.shape = std::make_unique<btSphereShape>(std::max(g.half.x, 1e-4f));
            break;
        case Collider::Kind::Capsule: {
            float r = std::max(g.half.x, 1e-4f), h = 2.0f * g.half.y;
            if (g.axis == 0) cs.shape = std::make_unique<btCapsuleShapeX>(r, h);
            else if (g.axis == 2) cs.shape = std::make_unique<btCapsuleShapeZ>(r, h);
            else cs.shape = std::make_unique<btCapsuleShape>(r, h);
            break;
        }
        case Collider::Kind::Mesh: {
            const auto& mc = static_cast<const MeshCollider&>(*cs.collider);
            const auto& v = mc.vertices();
            const auto& tri = mc.triangles();
            cs.meshVertices.clear();
            cs.meshIndices.clear();
            for (const Vector3& p : v) {
                cs.meshVertices.push_back(p.x * g.half.x);
                cs.meshVertices.push_back(p.y * g.half.y);
                cs.meshVertices.push_back(p.z * g.half.z);
            }
            for (size_t i = 0; i + 2 < tri.size(); i += 3) {
                int a = tri[i], b = tri[i + 1], c = tri[i + 2];
                int n = int(v.size());
                if (a < 0 || b < 0 || c < 0 || a >= n || b >= n || c >= n) continue;
                cs.meshIndices.insert(cs.meshIndices.end(), {a, b, c});
            }
            cs.meshBvh.reset();
            cs.meshArray.reset();
            cs.geom.mesh = nullptr;
            if (!cs.meshIndices.empty()) {
                cs.meshArray = std::make_unique<btTriangleIndexVertexArray>(
                    int(cs.meshIndices.size() / 3), cs.meshIndices.data(), int(3 * sizeof(int)),
                    int(cs.meshVertices.size() / 3), cs.meshVertices.data(), int(3 * sizeof(btScalar)));
                cs.meshBvh = std::make_unique<btBvhTriangleMeshShape>(cs.meshArray.get(), true);
                cs.geom.mesh = cs.meshBvh.get();
            }
            if (needConvex || !cs.meshBvh) {
                auto hull = std::make_unique<btConvexHullShape>();
                for (size_t i = 0; i + 2 < cs.meshVertices.size(); i += 3)
                    hull->addPoint(btVector3(cs.meshVertices[i], cs.meshVertices[i + 1], cs.meshVertices[i + 2]), false);
                if (cs.meshVertices.empty()) hull->addPoint(btVector3(0, 0, 0), false);
                hull->recalcLocalAabb();
                hull->setMargin(0.01f);
                cs.shape = std::move(hull);
            } else {
                cs.shape.reset();  // the BVH itself is the collision shape
            }
            break;
        }
    }
}

btCollisionShape* CollisionShape(ColliderState& cs) {
    return cs.shape ? cs.shape.get() : static_cast<btCollisionShape*>(cs.meshBvh.get());
}

}  // namespace

Rigidbody* PhysicsWorld::BodyFor(const Collider& c) {
    for (const Transform* t = c.transform(); t; t = t->parent())
        if (auto* rb = t->gameObject()->GetComponent<Rigidbody>(); rb && rb->state_) return rb;
    return nullptr;
}

void PhysicsWorld::AddCollider(Collider& c) {
    if (c.state_) return;
    auto* cs = new ColliderState();
    cs->collider = &c;
    cs->ref = &c;
    c.state_ = cs;
    ListAdd(impl_->colliders, cs);
    Attach(*cs);
}

void PhysicsWorld::RemoveCollider(Collider& c) {
    ColliderState* cs = c.state_;
    if (!cs) return;
    Detach(*cs);
    impl_->contacts.Forget(c.instanceId());
    ListRemove(impl_->colliders, cs);
    c.state_ = nullptr;
    delete cs;
}

void PhysicsWorld::ColliderChanged(Collider& c) {
    ColliderState* cs = c.state_;
    if (!cs) return;
    Detach(*cs);
    cs->stamp = cs->syncedStamp = UINT64_MAX;
    cs->builtHalf = {-1, -1, -1};
    Attach(*cs);
}

void PhysicsWorld::Attach(ColliderState& cs) {
    Rigidbody* rb = BodyFor(*cs.collider);
    BodyState* body = rb ? rb->state_ : nullptr;
    RefreshGeom(cs);
    cs.syncedStamp = cs.stamp;
    cs.body = body;
    bool dynamicBody = body && !rb->isKinematic();
    bool convex = cs.geom.kind == Collider::Kind::Mesh &&
                  (static_cast<MeshCollider&>(*cs.collider).convex() || dynamicBody || cs.collider->isTrigger());
    BuildShape(cs, convex);
    if (body && !cs.collider->isTrigger()) {
        body->node.parts.push_back(&cs);
        cs.node = &body->node;
        RebuildBody(*body);
        return;
    }
    // A static collider or a trigger: a collision object of its own.
    cs.ownNode = std::make_unique<Node>();
    cs.node = cs.ownNode.get();
    cs.node->parts.push_back(&cs);
    cs.part = 0;
    auto obj = std::make_unique<btCollisionObject>();
    obj->setCollisionShape(CollisionShape(cs));
    obj->setWorldTransform(GeomPose(cs.geom));
    obj->setUserPointer(cs.node);
    obj->setFriction(cs.collider->friction());
    obj->setRestitution(cs.collider->bounciness());
    int group = kGroupStatic, mask = kMaskAll ^ kGroupStatic;
    if (cs.collider->isTrigger()) {
        obj->setCollisionFlags(obj->getCollisionFlags() | btCollisionObject::CF_NO_CONTACT_RESPONSE);
        group = kGroupStaticSensor;
        mask = kMaskAll ^ kGroupStatic ^ kGroupStaticSensor;
        if (body) {
            obj->setCollisionFlags(obj->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
            obj->setActivationState(DISABLE_DEACTIVATION);
            group = kGroupSensor;
            mask = kMaskAll;
            body->triggers.push_back(&cs);
        }
    }
    cs.node->object = std::move(obj);
    impl_->world.addCollisionObject(cs.node->object.get(), group, mask);
}

namespace {

// Wakes the sleeping bodies near an object that is about to go, so nothing stays hanging in the
// air where a floor or a crate was.
struct Waker : btBroadphaseAabbCallback {
    bool process(const btBroadphaseProxy* proxy) override {
        auto* o = static_cast<btCollisionObject*>(proxy->m_clientObject);
        if (auto* rb = btRigidBody::upcast(o); rb && !rb->isStaticOrKinematicObject()) rb->activate(true);
        return true;
    }
};

void WakeAround(btDiscreteDynamicsWorld& world, btCollisionObject* o) {
    btVector3 mn, mx;
    o->getCollisionShape()->getAabb(o->getWorldTransform(), mn, mx);
    const btVector3 pad(0.05f, 0.05f, 0.05f);
    Waker w;
    world.getBroadphase()->aabbTest(mn - pad, mx + pad, w);
}

}  // namespace

void PhysicsWorld::Detach(ColliderState& cs) {
    if (!cs.node) return;
    if (cs.ownNode) {
        WakeAround(impl_->world, cs.ownNode->object.get());
        impl_->world.removeCollisionObject(cs.ownNode->object.get());
        if (cs.body) {
            auto& tr = cs.body->triggers;
            tr.erase(std::remove(tr.begin(), tr.end(), &cs), tr.end());
        }
        cs.ownNode.reset();
    } else if (cs.body) {
        auto& parts = cs.body->node.parts;
        parts.erase(std::remove(parts.begin(), parts.end(), &cs), parts.end());
        RebuildBody(*cs.body);
    }
    cs.node = nullptr;
    cs.body = nullptr;
}

void PhysicsWorld::AddBody(Rigidbody& rb) {
    if (rb.state_) return;
    auto* bs = new BodyState();
    bs->rb = &rb;
    bs->ref = &rb;
    bs->node.body = bs;
    btRigidBody::btRigidBodyConstructionInfo info(rb.mass_, nullptr, &bs->compound);
    bs->node.object = std::make_unique<btRigidBody>(info);
    bs->rigid()->setUserPointer(&bs->node);
    rb.state_ = bs;
    ListAdd(impl_->bodies, bs);
    // Colliders below now move with this body.
    std::vector<ColliderState*> claim;
    for (Collider* c : rb.gameObject()->GetComponentsInChildren<Collider>(true))
        if (c->state_ && BodyFor(*c) == &rb) claim.push_back(c->state_);
    impl_->deferred = bs;  // one rebuild at the end rather than one per collider
    for (ColliderState* cs : claim) Detach(*cs);
    for (ColliderState* cs : claim) Attach(*cs);
    impl_->deferred = nullptr;
    RebuildBody(*bs);
    bs->rigid()->setLinearVelocity(ToBt(rb.velocity_));
    bs->rigid()->setAngularVelocity(ToBt(rb.angularVelocity_));
    for (HingeState* h : impl_->hinges) EnsureHinge(*h);
}

void PhysicsWorld::RemoveBody(Rigidbody& rb) {
    BodyState* bs = rb.state_;
    if (!bs) return;
    rb.velocity_ = FromBt(bs->rigid()->getLinearVelocity());
    rb.angularVelocity_ = FromBt(bs->rigid()->getAngularVelocity());
    for (HingeState* h : std::vector<HingeState*>(bs->hinges)) DropHinge(*h);
    std::vector<ColliderState*> moved = bs->node.parts;
    moved.insert(moved.end(), bs->triggers.begin(), bs->triggers.end());
    WakeAround(impl_->world, bs->rigid());
    impl_->world.removeRigidBody(bs->rigid());
    for (ColliderState* cs : moved) {
        if (cs->ownNode) impl_->world.removeCollisionObject(cs->ownNode->object.get());
        cs->ownNode.reset();
        cs->node = nullptr;
        cs->body = nullptr;
    }
    bs->node.parts.clear();
    bs->triggers.clear();
    ListRemove(impl_->bodies, bs);
    rb.state_ = nullptr;
    delete bs;
    for (ColliderState* cs : moved) {
        cs->builtHalf = {-1, -1, -1};
        Attach(*cs);
    }
}

void PhysicsWorld::BodyChanged(Rigidbody& rb) {
    BodyState* bs = rb.state_;
    if (!bs) return;
    // A kinematic switch changes which mesh shapes fit; rebuild the parts' shapes too, with the
    // body out of the world while its shapes are replaced.
    for (HingeState* h : bs->hinges)
        if (h->constraint) {
            impl_->world.removeConstraint(h->constraint.get());
            h->constraint.reset();
        }
    if (bs->rigid()->isInWorld()) impl_->world.removeRigidBody(bs->rigid());
    bs->rigid()->setCollisionShape(&bs->placeholder);
    for (ColliderState* cs : bs->node.parts) {
        bool convex = cs->geom.kind == Collider::Kind::Mesh &&
                      (static_cast<MeshCollider&>(*cs->collider).convex() || !rb.isKinematic());
        BuildShape(*cs, convex);
    }
    RebuildBody(*bs);
}

void PhysicsWorld::RebuildBody(BodyState& bs) {
    if (impl_->deferred == &bs) return;
    Impl& im = *impl_;
    Rigidbody& rb = *bs.rb;
    btRigidBody* body = bs.rigid();
    for (HingeState* h : bs.hinges)
        if (h->constraint) {
            im.world.removeConstraint(h->constraint.get());
            h->constraint.reset();
        }
    if (body->isInWorld()) {
        // A character's parts join its body one by one as they wake: only the first rebuild after
        // a step can leave something hanging, and waking a crowd around every part cost the
        // square of its size.
        if (bs.joinedAtStep != im.steps) WakeAround(im.world, body);
        im.world.removeRigidBody(body);
    }
    while (bs.compound.getNumChildShapes() > 0) bs.compound.removeChildShapeByIndex(bs.compound.getNumChildShapes() - 1);

    const Transform* t = rb.transform();
    btTransform objectPose = PoseOf(t);
    btTransform inv = objectPose.inverse();
    std::vector<btScalar> masses;
    float totalVolume = 0.0f;
    for (ColliderState* cs : bs.node.parts) {
        RefreshGeom(*cs);
        cs->syncedStamp = cs->stamp;
        cs->localInBody = inv * GeomPose(cs->geom);
        totalVolume += Volume(cs->geom);
    }
    const bool kinematic = rb.isKinematic();
    const float mass = std::max(rb.mass_, 1e-4f);
    btVector3 inertia(1, 1, 1);
    btTransform principal = btTransform::getIdentity();
    btCollisionShape* shape = &bs.compound;
    if (bs.node.parts.size() == 1) {
        // One part: the body's frame sits on the shape's centre and Bullet holds the shape itself,
        // which keeps continuous collision (Bullet sweeps convex bodies only) for cans and crates.
        ColliderState* cs = bs.node.parts.front();
        cs->part = 0;
        principal = cs->localInBody;
        shape = CollisionShape(*cs);
        if (!kinematic && shape->isConvex()) shape->calculateLocalInertia(mass, inertia);
    } else {
        int i = 0;
        for (ColliderState* cs : bs.node.parts) {
            bs.compound.addChildShape(cs->localInBody, CollisionShape(*cs));
            cs->part = i++;
            float v = Volume(cs->geom);
            masses.push_back(totalVolume > 0 ? mass * v / totalVolume : mass / float(bs.node.parts.size()));
        }
        if (bs.node.parts.empty()) {
            bs.compound.addChildShape(btTransform::getIdentity(), &bs.placeholder);
            bs.placeholder.calculateLocalInertia(mass, inertia);
        } else if (!kinematic) {
            bs.compound.calculatePrincipalAxisTransform(masses.data(), principal, inertia);
            btTransform pinv = principal.inverse();
            for (int k = 0; k < bs.compound.getNumChildShapes(); ++k)
                bs.compound.updateChildTransform(k, pinv * bs.node.parts[k]->localInBody, false);
            bs.compound.recalculateLocalAabb();
        }
    }
    for (int k = 0; k < 3; ++k) inertia[k] = std::max(inertia[k], btScalar(1e-6) * mass);
    bs.principal = principal;

    body->setCollisionShape(shape);
    int flags = body->getCollisionFlags() & ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_NO_CONTACT_RESPONSE);
    if (kinematic) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    if (bs.node.parts.empty()) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    body->setCollisionFlags(flags);
    body->setMassProps(kinematic ? 0.0f : mass, kinematic ? btVector3(0, 0, 0) : inertia);
    body->updateInertiaTensor();
    btTransform pose = objectPose * principal;
    body->setWorldTransform(pose);
    body->setInterpolationWorldTransform(pose);
    body->setDamping(1.0f - std::exp(-std::max(0.0f, rb.drag_)), 1.0f - std::exp(-std::max(0.0f, rb.angularDrag_)));
    body->setSleepingThresholds(0.05f, 0.05f);
    int c = rb.constraints_;
    body->setLinearFactor(btVector3((c & kFreezePositionX) ? 0 : 1, (c & kFreezePositionY) ? 0 : 1, (c & kFreezePositionZ) ? 0 : 1));
    body->setAngularFactor(btVector3((c & kFreezeRotationX) ? 0 : 1, (c & kFreezeRotationY) ? 0 : 1, (c & kFreezeRotationZ) ? 0 : 1));
    if (!bs.node.parts.empty()) {
        // Bullet keeps one friction per body. The lowest of the parts' wins: a character is a
        // frictionless capsule (its controller sets its speed every step) carrying limb and torso
        // boxes, and floor friction on the whole body would take 0.12 m/s off it every step.
        ColliderState* first = bs.node.parts.front();
        float friction = first->collider->friction();
        for (ColliderState* part : bs.node.parts) friction = std::min(friction, part->collider->friction());
        body->setFriction(friction);
        body->setRestitution(first->collider->bounciness());
        // Continuous collision for small fast things (a thrown can), sized to the smallest part.
        btVector3 mn, mx;
        shape->getAabb(btTransform::getIdentity(), mn, mx);
        btVector3 ext = mx - mn;
        float smallest = float(std::min({ext.x(), ext.y(), ext.z()}));
        body->setCcdMotionThreshold(smallest * 0.5f);
        body->setCcdSweptSphereRadius(smallest * 0.4f);
    }
    int group = kinematic ? kGroupKinematic : kGroupDynamic;
    int mask = kinematic ? (kMaskAll ^ kGroupStatic ^ kGroupKinematic) : kMaskAll;
    if (bs.node.parts.empty()) mask = 0;
    body->setFlags(rb.useGravity_ ? 0 : BT_DISABLE_WORLD_GRAVITY);
    im.world.addRigidBody(body, group, mask);
    bs.joinedAtStep = im.steps;
    body->setGravity(rb.useGravity_ ? ToBt(gravity_) : btVector3(0, 0, 0));
    if (kinematic) body->setActivationState(DISABLE_DEACTIVATION);
    else if (body->getActivationState() == DISABLE_DEACTIVATION) body->forceActivationState(ACTIVE_TAG);
    body->activate(true);
    bs.writtenStamp = t->changeStamp();
    for (HingeState* h : std::vector<HingeState*>(bs.hinges)) EnsureHinge(*h);
}

void PhysicsWorld::AddHinge(HingeJoint& h) {
    if (h.state_) return;
    auto* hs = new HingeState();
    hs->joint = &h;
    hs->ref = &h;
    h.state_ = hs;
    ListAdd(impl_->hinges, hs);
    EnsureHinge(*hs);
}

void PhysicsWorld::RemoveHinge(HingeJoint& h) {
    HingeState* hs = h.state_;
    if (!hs) return;
    DropHinge(*hs);
    ListRemove(impl_->hinges, hs);
    h.state_ = nullptr;
    delete hs;
}

void PhysicsWorld::HingeChanged(HingeJoint& h) {
    HingeState* hs = h.state_;
    if (!hs) return;
    if (hs->constraint) ApplyHingeSettings(*hs);
    else EnsureHinge(*hs);
}

void PhysicsWorld::DropHinge(HingeState& hs) {
    if (hs.constraint) impl_->world.removeConstraint(hs.constraint.get());
    hs.constraint.reset();
    for (BodyState* b : {hs.a, hs.b})
        if (b) b->hinges.erase(std::remove(b->hinges.begin(), b->hinges.end(), &hs), b->hinges.end());
    hs.a = hs.b = nullptr;
}

void PhysicsWorld::EnsureHinge(HingeState& hs) {
    if (hs.constraint) return;
    HingeJoint& j = *hs.joint;
    Rigidbody* ra = j.GetComponent<Rigidbody>();
    if (!ra || !ra->state_) return;
    Rigidbody* rbB = j.connectedBody_.Get();
    BodyState* b = rbB ? rbB->state_ : nullptr;
    if (j.connectedBody_.id() && rbB && !b) return;  // the connected body has not joined yet
    if (b == ra->state_) return;
    for (BodyState* old : {hs.a, hs.b})
        if (old) old->hinges.erase(std::remove(old->hinges.begin(), old->hinges.end(), &hs), old->hinges.end());
    hs.a = ra->state_;
    hs.b = b;
    hs.a->hinges.push_back(&hs);
    if (b) b->hinges.push_back(&hs);
    const Transform* ta = ra->transform();
    btTransform poseA = PoseOf(ta);
    if (!hs.framesKnown || hs.hasB != (b != nullptr)) {
        Vector3 axis = j.axis_.sqrMagnitude() > 1e-12f ? j.axis_.normalized() : Vector3::up();
        // Frame whose z is the hinge axis.
        Quaternion basis = Quaternion::FromToRotation(Vector3::forward(), axis);
        Vector3 anchor = Vector3::Scale(j.anchor_, ta->lossyScale());
        hs.frameA = btTransform(ToBt(basis), ToBt(anchor));
        btTransform world = poseA * hs.frameA;
        hs.frameB = b ? PoseOf(rbB->transform()).inverse() * world : world;
        hs.hasB = b != nullptr;
        hs.framesKnown = true;
    }
    btTransform fa = hs.a->principal.inverse() * hs.frameA;
    if (b) {
        btTransform fb = b->principal.inverse() * hs.frameB;
        hs.constraint = std::make_unique<btHingeConstraint>(*hs.a->rigid(), *b->rigid(), fa, fb, false);
    } else {
        hs.constraint = std::make_unique<btHingeConstraint>(*hs.a->rigid(), fa, false);
        // The fixed side sits where the joint was made.
        hs.constraint->getFrameOffsetB() = hs.frameB;
    }
    ApplyHingeSettings(hs);
    impl_->world.addConstraint(hs.constraint.get(), true);
}

void PhysicsWorld::ApplyHingeSettings(HingeState& hs) {
    const HingeJoint& j = *hs.joint;
    btHingeConstraint& c = *hs.constraint;
    // The limits are kept after each step (KeepHingeLimits): back onto the stop at once, bounces
    // at the full share. Bullet's own limit row is only a backstop a little outside the range,
    // since it fights the hinge's other rows when a leaf bounces; a closed range (a locked door)
    // is Bullet's lock, which holds against a walker pushing within the step.
    if (j.useLimits_) {
        float lo, hi;
        HingeRange(j.limits_, lo, hi);
        if (hi - lo < 0.5f) {
            c.setLimit(lo / kDeg, hi / kDeg, 1.0f, 0.3f, 0.0f);
        } else {
            const float margin = 3.0f;
            c.setLimit(std::max(lo - margin, -179.5f) / kDeg, std::min(hi + margin, 179.5f) / kDeg, 1.0f, 0.3f, 0.0f);
        }
    } else {
        c.setLimit(1.0f, -1.0f);  // free
    }
    hs.a->rigid()->activate(true);
    if (hs.b) hs.b->rigid()->activate(true);
}

namespace {

// Hinge angle in radians (signed, zero at creation) and the rate about the hinge axis.
void HingeAngleAndRate(const HingeState& hs, float& angle, float& rate) {
    btHingeConstraint& c = *hs.constraint;
    const btRigidBody& a = c.getRigidBodyA();
    const btRigidBody& b = c.getRigidBodyB();
    btTransform wa = a.getCenterOfMassTransform() * c.getFrameOffsetA();
    btTransform wb = b.getCenterOfMassTransform() * c.getFrameOffsetB();
    btVector3 axis = wa.getBasis().getColumn(2);
    // Turn of frame A relative to frame B about the hinge axis.
    btVector3 xa = wa.getBasis().getColumn(0);
    btVector3 xb = wb.getBasis().getColumn(0), yb = wb.getBasis().getColumn(1);
    angle = float(std::atan2(xa.dot(yb), xa.dot(xb)));
    rate = float((a.getAngularVelocity() - b.getAngularVelocity()).dot(axis));
}

}  // namespace

float PhysicsWorld::HingeAngle(const HingeJoint& h) const {
    if (!h.state_ || !h.state_->constraint) return 0.0f;
    float a, r;
    HingeAngleAndRate(*h.state_, a, r);
    return a * kDeg;
}

float PhysicsWorld::HingeVelocity(const HingeJoint& h) const {
    if (!h.state_ || !h.state_->constraint) return 0.0f;
    float a, r;
    HingeAngleAndRate(*h.state_, a, r);
    return r * kDeg;
}

void PhysicsWorld::SyncFromTransforms() {
    Impl& im = *impl_;
    for (ColliderState* cs : im.colliders) {
        if (!cs->ownNode || cs->body) continue;
        if (!MovedSinceSync(*cs)) continue;
        if (cs->geom.half != cs->builtHalf) {
            ColliderChanged(*cs->collider);
            continue;
        }
        btCollisionObject* o = cs->ownNode->object.get();
        o->setWorldTransform(GeomPose(cs->geom));
        im.world.updateSingleAabb(o);
    }
    for (BodyState* bs : im.bodies) {
        Rigidbody& rb = *bs->rb;
        btRigidBody* body = bs->rigid();
        const Transform* t = rb.transform();
        // Parts on child objects may move against the body (animated bones).
        bool partsMoved = false, reframe = false;
        for (ColliderState* cs : bs->node.parts) {
            if (cs->collider->transform() == t) continue;
            if (!MovedSinceSync(*cs)) continue;
            if (cs->geom.half != cs->builtHalf) {
                partsMoved = true;
                break;
            }
            btTransform local = PoseOf(t).inverse() * GeomPose(cs->geom);
            btVector3 d = local.getOrigin() - cs->localInBody.getOrigin();
            btQuaternion q0 = cs->localInBody.getRotation(), q1 = local.getRotation();
            if (d.length2() > 1e-10 || std::fabs(std::fabs(q0.dot(q1)) - 1.0) > 1e-9) {
                cs->localInBody = local;
                if (bs->node.parts.size() == 1) {
                    reframe = true;  // the body's frame sits on its only part
                } else {
                    bs->compound.updateChildTransform(cs->part, bs->principal.inverse() * local, true);
                    body->activate(true);
                }
            }
        }
        if (partsMoved) {
            for (ColliderState* cs : bs->node.parts) cs->builtHalf = {-1, -1, -1};
            BodyChanged(rb);
        } else if (reframe) {
            RebuildBody(*bs);
        }
        uint64_t stamp = t->changeStamp();
        if (rb.isKinematic()) {
            // Bullet derives the kinematic velocity from the pose change over the step, so a moved
            // kinematic body pushes what is in its way.
            if (stamp != bs->writtenStamp) body->setWorldTransform(PoseOf(t) * bs->principal);
            bs->writtenStamp = stamp;
        } else if (stamp != bs->writtenStamp) {
            // Game code placed a dynamic body: teleport it.
            btTransform pose = PoseOf(t) * bs->principal;
            body->setWorldTransform(pose);
            body->setInterpolationWorldTransform(pose);
            body->activate(true);
            im.world.updateSingleAabb(body);
            bs->writtenStamp = stamp;
        }
        for (ColliderState* cs : bs->triggers) {
            if (!MovedSinceSync(*cs)) continue;
            if (cs->geom.half != cs->builtHalf) {
                ColliderChanged(*cs->collider);
                break;  // the trigger list changed; the rest follow next step
            }
            btCollisionObject* o = cs->ownNode->object.get();
            o->setWorldTransform(GeomPose(cs->geom));
            im.world.updateSingleAabb(o);
        }
        CapAngularSpeed(*body, rb.maxAngularVelocity_);
        bs->earlierVelocity = bs->preVelocity;
        bs->earlierAngular = bs->preAngular;
        bs->preVelocity = body->getLinearVelocity();
        bs->preAngular = body->getAngularVelocity();
    }
    // Hinges waiting for their bodies, and hinge springs.
    for (HingeState* hs : im.hinges) {
        if (!hs->constraint) EnsureHinge(*hs);
        if (!hs->constraint || !hs->joint->useSpring_) continue;
        float angle, rate;
        HingeAngleAndRate(*hs, angle, rate);
        const JointSpring& s = hs->joint->spring_;
        float torque = s.spring * (s.targetPosition / kDeg - angle) - s.damper * rate;
        if (torque == 0.0f) continue;
        btHingeConstraint& c = *hs->constraint;
        btVector3 axis = (c.getRigidBodyA().getCenterOfMassTransform().getBasis() * c.getFrameOffsetA().getBasis()).getColumn(2);
        hs->a->rigid()->applyTorque(axis * torque);
        hs->a->rigid()->activate(true);
        if (hs->b) {
            hs->b->rigid()->applyTorque(axis * -torque);
            hs->b->rigid()->activate(true);
        }
    }
}

void PhysicsWorld::KeepHingeLimits() {
    for (HingeState* hs : impl_->hinges) {
        const HingeJoint& j = *hs->joint;
        if (!hs->constraint || !j.useLimits_) continue;
        float angle, rate;
        HingeAngleAndRate(*hs, angle, rate);
        float lo, hi;
        HingeRange(j.limits_, lo, hi);
        lo /= kDeg;
        hi /= kDeg;
        const bool over = angle > hi, under = angle < lo;
        if (!over && !under) continue;
        // Back onto the limit, turning about the hinge line.
        btHingeConstraint& c = *hs->constraint;
        btRigidBody& a = c.getRigidBodyA();
        btRigidBody& b = c.getRigidBodyB();
        btTransform wa = a.getCenterOfMassTransform() * c.getFrameOffsetA();
        btVector3 axis = wa.getBasis().getColumn(2).normalized();
        btVector3 anchor = wa.getOrigin();
        btQuaternion turn(axis, (over ? hi : lo) - angle);
        btTransform pose = a.getCenterOfMassTransform();
        pose.setOrigin(anchor + quatRotate(turn, pose.getOrigin() - anchor));
        pose.setRotation((turn * pose.getRotation()).normalized());
        a.setWorldTransform(pose);
        a.setInterpolationWorldTransform(pose);
        // A leaf running into the stop comes back with the bounciness share of its speed.
        float wanted = rate;
        if ((over && rate > 0.0f) || (under && rate < 0.0f))
            wanted = std::fabs(rate) > j.limits_.bounceMinVelocity ? -std::clamp(j.limits_.bounciness, 0.0f, 1.0f) * rate : 0.0f;
        // One rigid motion: the anchor moves with the other side, the leaf turns about it.
        btVector3 anchorVelocity = b.getLinearVelocity() + b.getAngularVelocity().cross(anchor - b.getCenterOfMassPosition());
        btVector3 w = a.getAngularVelocity() + axis * (wanted - rate);
        a.setAngularVelocity(w);
        a.setLinearVelocity(anchorVelocity + w.cross(pose.getOrigin() - anchor));
        a.activate(true);
        impl_->world.updateSingleAabb(&a);
    }
}

void PhysicsWorld::WriteBack() {
    for (BodyState* bs : impl_->bodies) {
        Rigidbody& rb = *bs->rb;
        btRigidBody* body = bs->rigid();
        CapAngularSpeed(*body, rb.maxAngularVelocity_);
        if (rb.isKinematic() || !body->isActive()) continue;
        btTransform pose = body->getWorldTransform() * bs->principal.inverse();
        Transform* t = rb.transform();
        t->SetPositionAndRotation(FromBt(pose.getOrigin()), FromBt(pose.getRotation()).normalized());
        bs->writtenStamp = t->changeStamp();
    }
}

// A body joining among n others that overlap it makes n pairs at once, and every later rebuild of
// it (one per collider as a character's parts join) scans the whole pair cache to take them out
// again: building a crowd one by one cost the cube of its size. While a scene is built, pairs
// wait for the first step's broad phase instead; after it, bodies pair as they join, so that
// what appears during play (a character spawned, a thrown object) meets its neighbours at once.
void PhysicsWorld::Building(bool on) { impl_->broadphase.m_deferedcollide = on; }

void PhysicsWorld::FixedStep(float dt) {
    if (dt <= 0.0f) return;
    Impl& im = *impl_;
    SyncFromTransforms();
    im.world.stepSimulation(dt, 0, dt);
    ++im.steps;
    if (im.broadphase.m_deferedcollide) Building(false);  // the scene is built
    KeepHingeLimits();
    WriteBack();
    im.contacts.Gather(im.world, im.dispatcher);
    im.contacts.Dispatch();
    // Callbacks may have switched things; queries see that at once, contacts from the next step.
}

void PhysicsWorld::SceneUnloaded() {
    // Colliders and bodies leave as their objects are destroyed; what is left of the contact list
    // names objects that are gone.
    impl_->contacts.Clear();
    Building(true);
}

void PhysicsWorld::ForEachCollider(const std::function<void(Collider&)>& fn) const {
    std::vector<Ref<Collider>> refs;
    refs.reserve(impl_->colliders.size());
    for (ColliderState* cs : impl_->colliders) refs.push_back(cs->ref);
    for (auto& r : refs)
        if (Collider* c = r.Get(); c && c->state_) fn(*c);
}

PhysicsWorld::Impl& PhysicsWorld::impl() { return *impl_; }

}  // namespace ash
