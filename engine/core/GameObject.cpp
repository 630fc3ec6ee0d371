/*
 * Builds, links, searches and copies the tree of objects. Each object is handed to the engine as
 * its owner, while parents and scene root lists hold plain pointers to it; the object in turn owns
 * its components, the Transform first among them. Create links an object into the tree before
 * announcing its Transform, so the engine hears of it with its place settled. Instantiate makes
 * its copies through CloneTree and AdoptCopy, then redirects references once the whole tree
 * exists. Lookups by path or tag return active objects only.
 */
#include "engine/core/GameObject.h"

#include <functional>
#include <unordered_map>

#include "engine/core/Debug.h"
#include "engine/core/Engine.h"

namespace ash {

// The Transform is not announced to the engine here, because the object has no parent or root
// entry yet; Create does that after linking. A negative scene marks a template.
GameObject::GameObject(std::string n, int scene) : name(std::move(n)), scene_(scene) {
    auto t = std::unique_ptr<Component>(TypeOf<Transform>().create());
    t->gameObject_ = this;
    transform_ = static_cast<Transform*>(t.get());
    components_.push_back(std::move(t));
}

GameObject::~GameObject() = default;

GameObject* GameObject::Create(std::string name, Transform* parent) {
    Engine& e = Engine::Get();
    // A child takes its parent's scene, so a child of a template is itself a template.
    int scene = parent ? parent->gameObject()->scene_ : e.activeSceneHandle();
    auto owned = std::unique_ptr<GameObject>(new GameObject(std::move(name), scene));
    GameObject* g = owned.get();
    e.AdoptObject(std::move(owned));
    if (parent) {
        g->transform_->parent_ = parent;
        parent->children_.push_back(g->transform_);
        // Set directly, without ObjectActivationChanged: an object made under an inactive parent
        // starts out inactive, it is not switched off.
        g->activeInHierarchy_ = parent->gameObject()->activeInHierarchy();
    } else if (!g->isTemplate()) {
        e.RootsOf(scene).push_back(g);
    }
    e.ComponentAdded(g->transform_);
    return g;
}

GameObject* GameObject::CreateTemplate(std::string name) {
    auto owned = std::unique_ptr<GameObject>(new GameObject(std::move(name), -1));
    GameObject* g = owned.get();
    Engine::Get().AdoptObject(std::move(owned));
    return g;
}

void GameObject::SetActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    Transform* p = transform_->parent();
    UpdateActiveInHierarchy(p ? p->gameObject()->activeInHierarchy() : true);
}

// Each flag is stored before the engine is told, and an object is reported before its children. A
// child whose own flag is off stays inactive whatever its parent does, so toggling the parent
// sends no report for it.
void GameObject::UpdateActiveInHierarchy(bool parentActive) {
    bool now = parentActive && activeSelf_;
    bool changed = now != activeInHierarchy_;
    activeInHierarchy_ = now;
    if (changed) Engine::Get().ObjectActivationChanged(this);
    for (Transform* c : transform_->children()) c->gameObject()->UpdateActiveInHierarchy(now);
}

Component* GameObject::AddComponent(const TypeInfo& type) {
    if (!type.create) {
        Debug::Log("cannot add component " + type.name + " to " + name + ": abstract type");
        return nullptr;
    }
    // The constructor has already made the Transform, and transform_ must stay the only one, so a
    // request for another returns it.
    if (type.name == "Transform") return transform_;
    auto c = type.create();
    c->gameObject_ = this;
    Component* raw = c.get();
    components_.push_back(std::move(c));
    // By now the component knows its object and is in components_, so code the engine runs from
    // this call can reach both.
    Engine::Get().ComponentAdded(raw);
    return raw;
}

Component* GameObject::GetComponent(std::string_view typeName) const {
    for (const auto& c : components_)
        if (!c->destroying_ && c->type().name == typeName) return c.get();
    return nullptr;
}

namespace {

// Matches the first name itself and leaves the rest to Transform::Find: "Canvas/Shop/Text" looks
// for "Canvas", then for "Shop/Text" below it. A name match whose remainder is missing or inactive
// does not end the search; the next candidate is tried. With `rootsOnly`, no children are visited
// as candidates for the first name.
GameObject* FindFrom(const std::vector<GameObject*>& roots, std::string_view path, bool rootsOnly) {
    size_t slash = path.find('/');
    std::string_view first = path.substr(0, slash);
    std::string_view rest = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    std::function<GameObject*(GameObject*)> visit = [&](GameObject* g) -> GameObject* {
        if (g->name == first) {
            if (rest.empty()) {
                if (g->activeInHierarchy()) return g;
            } else if (Transform* t = g->transform()->Find(rest); t && t->gameObject()->activeInHierarchy()) {
                return t->gameObject();
            }
        }
        if (rootsOnly) return nullptr;
        for (Transform* c : g->transform()->children())
            if (GameObject* r = visit(c->gameObject())) return r;
        return nullptr;
    };
    for (GameObject* r : roots)
        if (GameObject* found = visit(r)) return found;
    return nullptr;
}

void VisitActive(const std::function<void(GameObject*)>& fn) {
    Engine& e = Engine::Get();
    std::function<void(GameObject*)> visit = [&](GameObject* g) {
        // Everything below an inactive object is inactive in the hierarchy too, so the branch can
        // be skipped whole.
        if (!g->activeInHierarchy()) return;
        fn(g);
        for (Transform* c : g->transform()->children()) visit(c->gameObject());
    };
    // Each root list is copied before the walk, so a callback that adds or removes roots does not
    // invalidate the loop over it.
    for (int h : e.LoadedSceneHandles())
        for (GameObject* r : std::vector<GameObject*>(e.RootsOf(h))) visit(r);
}

}  // namespace

GameObject* GameObject::Find(std::string_view path) {
    Engine& e = Engine::Get();
    bool rooted = !path.empty() && path.front() == '/';
    // A leading slash limits the search to roots: "/Canvas" never matches a nested "Canvas". A
    // lone "/" leaves nothing to look for and gives null.
    if (rooted) path.remove_prefix(1);
    if (path.empty()) return nullptr;
    std::vector<int> scenes = e.LoadedSceneHandles();
    // Paths are looked up from the scene roots first, then from any object of the first name.
    for (int h : scenes)
        if (GameObject* g = FindFrom(e.RootsOf(h), path, true)) return g;
    if (rooted) return nullptr;
    for (int h : scenes)
        if (GameObject* g = FindFrom(e.RootsOf(h), path, false)) return g;
    return nullptr;
}

GameObject* GameObject::FindWithTag(std::string_view tag) {
    GameObject* found = nullptr;
    VisitActive([&](GameObject* g) {
        // The callback cannot stop the walk, so later matches are passed over and the first one
        // visited wins.
        if (!found && g->tag == tag) found = g;
    });
    return found;
}

std::vector<GameObject*> GameObject::FindGameObjectsWithTag(std::string_view tag) {
    std::vector<GameObject*> out;
    VisitActive([&](GameObject* g) {
        if (g->tag == tag) out.push_back(g);
    });
    return out;
}

namespace {

GameObject* CloneTree(const GameObject& src, Transform* parent, std::unordered_map<uint64_t, Object*>& map,
                      std::vector<Component*>& cloned) {
    // Packs an id into one map key, slot in the high half: slot 3, generation 2 gives
    // 0x0000000300000002. Instantiate must build its keys the same way, or its lookups would miss.
    auto key = [](ObjectId id) { return (uint64_t(id.slot) << 32) | id.generation; };
    GameObject* g = GameObject::Create(src.name, parent);
    g->tag = src.tag;
    g->layer = src.layer;
    // Done before Instantiate adds the copied components, so they join an object whose active
    // state is already settled.
    g->SetActive(src.activeSelf());
    map[key(src.instanceId())] = g;
    const Transform* st = src.transform();
    g->transform()->SetLocalPosition(st->localPosition());
    g->transform()->SetLocalRotation(st->localRotation());
    g->transform()->SetLocalScale(st->localScale());
    map[key(st->instanceId())] = g->transform();
    return g;
}

}  // namespace

// Works in two passes. The first copies the tree and records which new object stands for each old
// id; the second rewrites reference fields from that map. A reference may point to an object
// copied later, so rewriting during the first pass would miss it.
GameObject* Instantiate(const GameObject& original, Transform* parent) {
    Engine& e = Engine::Get();
    e.BeginConstruction();
    std::unordered_map<uint64_t, Object*> map;
    std::vector<Component*> cloned;
    auto key = [](ObjectId id) { return (uint64_t(id.slot) << 32) | id.generation; };
    std::function<GameObject*(const GameObject&, Transform*)> copy = [&](const GameObject& src, Transform* p) {
        GameObject* g = CloneTree(src, p, map, cloned);
        for (const auto& c : src.components()) {
            // The Transform was already made by Create and filled in by CloneTree. Component types
            // without a clone function are left out of the copy.
            if (c.get() == src.transform() || !c->type().clone) continue;
            Component* raw = g->AdoptCopy(c->type().clone(*c));
            map[key(c->instanceId())] = raw;
            cloned.push_back(raw);
        }
        for (Transform* child : src.transform()->children()) copy(*child->gameObject(), g->transform());
        return g;
    };
    GameObject* root = copy(original, parent);
    root->name += "(Clone)";
    RefRemap remap = [&](ObjectId id) {
        auto it = map.find(key(id));
        // An id from outside the copied tree is returned unchanged, so the copy goes on sharing
        // that target with the original.
        return it == map.end() ? id : it->second->instanceId();
    };
    for (Component* c : cloned)
        for (const auto& f : c->type().fields)
            if (f.remap) f.remap(*c, remap);
    e.EndConstruction();
    return root;
}

GameObject* Instantiate(const GameObject& original, const Vector3& position, const Quaternion& rotation,
                        Transform* parent) {
    Engine& e = Engine::Get();
    // This pair encloses the one in the inner call, so position and rotation are set before the
    // final EndConstruction.
    e.BeginConstruction();
    GameObject* g = Instantiate(original, parent);
    g->transform()->SetPosition(position);
    g->transform()->SetRotation(rotation);
    e.EndConstruction();
    return g;
}

void Destroy(Object* object, float delay) {
    if (object) Engine::Get().ScheduleDestroy(object, delay);
}

void DestroyImmediate(Object* object) {
    if (object) Engine::Get().DestroyNow(object);
}

void DontDestroyOnLoad(GameObject* object) {
    if (object) Engine::Get().MarkSurvivor(object);
}

}  // namespace ash

namespace ash {

Component* GameObject::AdoptCopy(std::unique_ptr<Component> c) {
    c->gameObject_ = this;
    // Clears lifecycle flags and update slots before the announcement, so that nothing from the
    // source component's life carries over and the engine takes the copy as new.
    c->awoken_ = c->started_ = c->live_ = c->destroying_ = false;
    c->updateSlot_ = c->fixedSlot_ = c->lateSlot_ = -1;
    Component* raw = c.get();
    components_.push_back(std::move(c));
    Engine::Get().ComponentAdded(raw);
    return raw;
}

}  // namespace ash
