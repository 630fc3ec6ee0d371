/*
 * Stores each pose relative to the parent and works out world values on demand by walking up the
 * parent chain, so nothing cached can go stale. World setters convert into the parent's space and
 * store a local value. An object sits either in its parent's child list or, unless it is a
 * template, in the engine's root list for its scene; SetParent moves it between them. Pose changes
 * and reparenting also take a new stamp, from which changeStamp reports movement.
 */
#include "engine/core/Transform.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"

namespace ash {

namespace {
// One counter for all transforms, so that stamps of different objects can be compared.
uint64_t gStamp = 0;
}

ASH_DEFINE_COMPONENT(Transform)

void Transform::Reflect(TypeInfo&) {}

// A copied transform starts detached; Instantiate rebuilds the hierarchy.
Transform::Transform(const Transform& o)
    : Component(o), localPosition_(o.localPosition_), localRotation_(o.localRotation_), localScale_(o.localScale_) {}

void Transform::Touch() { stamp_ = ++gStamp; }

// Takes the newest stamp on the way to the root: with 4 here and 9 on the parent the result is 9,
// so moving a parent need not visit its children.
uint64_t Transform::changeStamp() const {
    uint64_t s = 0;
    for (const Transform* t = this; t; t = t->parent_) s = std::max(s, t->stamp_);
    return s;
}

void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
    if (newParent == parent_) return;
    if (newParent && newParent->IsChildOf(this)) return;  // would make a cycle
    GameObject* g = gameObject();
    // The world pose must be read before parent_ changes, since these calls walk the current
    // chain.
    Vector3 wp = position();
    Quaternion wr = rotation();
    Vector3 ws = lossyScale();
    Engine& engine = Engine::Get();
    if (parent_) {
        auto& c = parent_->children_;
        c.erase(std::remove(c.begin(), c.end(), this), c.end());
    } else if (!g->isTemplate()) {
        // The root list is found through the object's present scene, so the removal has to come
        // before scene_ is reassigned.
        auto& roots = engine.RootsOf(g->sceneHandle());
        roots.erase(std::remove(roots.begin(), roots.end(), g), roots.end());
    }
    parent_ = newParent;
    if (parent_) {
        parent_->children_.push_back(this);
        g->scene_ = parent_->gameObject()->scene_;
    } else if (!g->isTemplate()) {
        // An object becoming a root joins the active scene, except one in the survivor scene,
        // which stays there.
        if (g->scene_ != Engine::kSurvivorScene) g->scene_ = engine.activeSceneHandle();
        engine.RootsOf(g->sceneHandle()).push_back(g);
    }
    if (worldPositionStays) {
        SetPosition(wp);
        SetRotation(wr);
        // Divides out the new parent's scale per axis: world scale 6 under a parent of scale 2
        // becomes local 3. Where the parent's scale is zero, the world value is kept as it is.
        Vector3 ps = parent_ ? parent_->lossyScale() : Vector3::one();
        auto div = [](float a, float b) { return b != 0.0f ? a / b : a; };
        localScale_ = {div(ws.x, ps.x), div(ws.y, ps.y), div(ws.z, ps.z)};
    }
    // Needed even when the pose is not kept: leaving a parent stamped 9 for one stamped 3 would
    // otherwise lower changeStamp.
    Touch();
    // Scene membership follows the parent for the whole subtree.
    std::vector<Transform*> stack(children_.begin(), children_.end());
    while (!stack.empty()) {
        Transform* t = stack.back();
        stack.pop_back();
        t->gameObject()->scene_ = g->scene_;
        stack.insert(stack.end(), t->children_.begin(), t->children_.end());
    }
    // A root counts as having an active parent, so its own state decides.
    g->UpdateActiveInHierarchy(parent_ ? parent_->gameObject()->activeInHierarchy() : true);
}

Transform* Transform::root() {
    Transform* t = this;
    while (t->parent_) t = t->parent_;
    return t;
}

Transform* Transform::GetChild(int i) const {
    if (i < 0 || i >= childCount()) return nullptr;
    return children_[static_cast<size_t>(i)];
}

int Transform::GetSiblingIndex() const {
    if (parent_) {
        auto it = std::find(parent_->children_.begin(), parent_->children_.end(), this);
        return static_cast<int>(it - parent_->children_.begin());
    }
    GameObject* g = gameObject();
    if (g->isTemplate()) return 0;
    auto& roots = Engine::Get().RootsOf(g->sceneHandle());
    auto it = std::find(roots.begin(), roots.end(), g);
    return static_cast<int>(it - roots.begin());
}

namespace {

// The index counts positions after the item is taken out: moving A to 2 in [A, B, C, D] gives [B,
// C, A, D]. Out-of-range values go to the nearest end, and an absent item changes nothing.
template <class V, class T>
void MoveWithin(std::vector<V>& v, T item, int index) {
    auto it = std::find(v.begin(), v.end(), item);
    if (it == v.end()) return;
    v.erase(it);
    index = std::clamp(index, 0, static_cast<int>(v.size()));
    v.insert(v.begin() + index, item);
}

}  // namespace

void Transform::SetSiblingIndex(int index) {
    if (parent_) {
        MoveWithin(parent_->children_, this, index);
    } else if (!gameObject()->isTemplate()) {
        MoveWithin(Engine::Get().RootsOf(gameObject()->sceneHandle()), gameObject(), index);
    }
}

void Transform::SetAsLastSibling() { SetSiblingIndex(1 << 30); }

// Follows the first child with a matching name at each level and does not go back to try a later
// one of the same name. Empty parts are skipped, so "a//b" equals "a/b", while "" or "/" finds
// nothing and gives null.
Transform* Transform::Find(std::string_view path) const {
    const Transform* cur = this;
    while (!path.empty()) {
        size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        if (part.empty()) continue;
        const Transform* next = nullptr;
        for (Transform* c : cur->children_)
            if (c->gameObject()->name == part) {
                next = c;
                break;
            }
        if (!next) return nullptr;
        cur = next;
    }
    return cur == this ? nullptr : const_cast<Transform*>(cur);
}

// A transform counts as a child of itself, which also lets SetParent refuse to attach one to
// itself.
bool Transform::IsChildOf(const Transform* ancestor) const {
    for (const Transform* t = this; t; t = t->parent_)
        if (t == ancestor) return true;
    return false;
}

void Transform::SetLocalPosition(const Vector3& p) {
    localPosition_ = p;
    Touch();
}
void Transform::SetLocalRotation(const Quaternion& q) {
    localRotation_ = q.normalized();
    Touch();
}
void Transform::SetLocalScale(const Vector3& s) {
    localScale_ = s;
    Touch();
}

// Applies each ancestor's scale, rotation and offset, innermost first. Local (1, 0, 0) under an
// unrotated parent at (10, 0, 0) with scale 2 gives (12, 0, 0).
Vector3 Transform::position() const {
    Vector3 p = localPosition_;
    for (const Transform* t = parent_; t; t = t->parent_)
        p = t->localRotation_ * Vector3::Scale(t->localScale_, p) + t->localPosition_;
    return p;
}

Quaternion Transform::rotation() const {
    Quaternion q = localRotation_;
    for (const Transform* t = parent_; t; t = t->parent_) q = t->localRotation_ * q;
    return q;
}

// Multiplies scales per axis and ignores rotation, so it is not exact when rotated children sit
// under unevenly scaled parents.
Vector3 Transform::lossyScale() const {
    Vector3 s = localScale_;
    for (const Transform* t = parent_; t; t = t->parent_) s = Vector3::Scale(t->localScale_, s);
    return s;
}

Vector3 Transform::TransformPoint(const Vector3& p) const {
    Vector3 r = p;
    for (const Transform* t = this; t; t = t->parent_)
        r = t->localRotation_ * Vector3::Scale(t->localScale_, r) + t->localPosition_;
    return r;
}

// Recurses to the root first, then undoes offset, rotation and scale at each level on the way
// down. An axis with zero scale cannot be undone and yields 0.
Vector3 Transform::InverseTransformPoint(const Vector3& p) const {
    Vector3 local = parent_ ? parent_->InverseTransformPoint(p) : p;
    Vector3 v = Quaternion::Inverse(localRotation_) * (local - localPosition_);
    auto div = [](float a, float b) { return b != 0.0f ? a / b : 0.0f; };
    return {div(v.x, localScale_.x), div(v.y, localScale_.y), div(v.z, localScale_.z)};
}

void Transform::SetPosition(const Vector3& p) {
    localPosition_ = parent_ ? parent_->InverseTransformPoint(p) : p;
    Touch();
}

void Transform::SetRotation(const Quaternion& q) {
    localRotation_ = parent_ ? (Quaternion::Inverse(parent_->rotation()) * q).normalized() : q.normalized();
    Touch();
}

void Transform::SetPositionAndRotation(const Vector3& p, const Quaternion& q) {
    SetPosition(p);
    SetRotation(q);
}

void Transform::LookAt(const Vector3& worldPoint, const Vector3& worldUp) {
    Vector3 d = worldPoint - position();
    // Closer than about 1e-6 units there is no usable direction, so the rotation stays.
    if (d.sqrMagnitude() < 1e-12f) return;
    SetRotation(Quaternion::LookRotation(d, worldUp));
}

void Transform::Rotate(const Vector3& eulerDeg, bool worldSpace) {
    Quaternion q = Quaternion::Euler(eulerDeg);
    // Multiplying on the left turns about world axes, on the right about the object's own.
    if (worldSpace)
        SetRotation(q * rotation());
    else
        SetLocalRotation(localRotation_ * q);
}

void Transform::Translate(const Vector3& delta, bool worldSpace) {
    // TransformDirection rotates without scaling, so a local delta of length 1 moves one world
    // unit whatever the object's scale.
    SetPosition(position() + (worldSpace ? delta : TransformDirection(delta)));
}

}  // namespace ash
