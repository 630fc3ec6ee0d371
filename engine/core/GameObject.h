#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeInfo.h"

namespace ash {

// A named node of the scene: tag, layer (0–31), active flag, a Transform and components.
class GameObject final : public Object {
public:
    // Creates an object in the active scene (or under `parent`, in the parent's scene). Its components'
    // creation steps run as they are added, unless the engine is building a scene or a copy.
    static GameObject* Create(std::string name = "GameObject", Transform* parent = nullptr);
    // A template object: outside every scene, never updated, never found; only copied by Instantiate.
    static GameObject* CreateTemplate(std::string name = "GameObject");

    ~GameObject() override;
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;

    std::string name;
    std::string tag = "Untagged";
    int layer = 0;

    Transform* transform() { return transform_; }
    const Transform* transform() const { return transform_; }

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void SetActive(bool active);
    bool CompareTag(std::string_view t) const { return tag == t; }
    bool isTemplate() const { return scene_ < 0; }
    int sceneHandle() const { return scene_; }

    Component* AddComponent(const TypeInfo& type);
    template <class T>
    T* AddComponent() {
        return static_cast<T*>(AddComponent(TypeOf<T>()));
    }

    template <class T>
    T* GetComponent() const {
        for (const auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroying_) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (const auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroying_) out.push_back(t);
        return out;
    }
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
    template <class T>
    T* GetComponentInParent() const;
    Component* GetComponent(std::string_view typeName) const;
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    // Finds an active object: by a path from a scene root ("Canvas/ShopMenu/Coins/Text"), or by name
    // anywhere when the text has no '/'.
    static GameObject* Find(std::string_view path);
    static GameObject* FindWithTag(std::string_view tag);
    static std::vector<GameObject*> FindGameObjectsWithTag(std::string_view tag);

private:
    friend class Engine;
    friend class Transform;
    GameObject(std::string name, int scene);

    void UpdateActiveInHierarchy(bool parentActive);
    // Takes a component made elsewhere (a copy) and announces it to the engine.
    Component* AdoptCopy(std::unique_ptr<Component> c);
    friend GameObject* Instantiate(const GameObject&, Transform*);
    template <class T>
    static void CollectInChildren(const GameObject* g, bool includeInactive, std::vector<T*>& out, bool firstOnly);

    Transform* transform_ = nullptr;
    std::vector<std::unique_ptr<Component>> components_;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = true;
    bool destroying_ = false;
    int scene_ = 0;
    size_t engineIndex_ = 0;
};

template <class T>
void GameObject::CollectInChildren(const GameObject* g, bool includeInactive, std::vector<T*>& out, bool firstOnly) {
    if (!includeInactive && !g->activeInHierarchy_) return;
    for (const auto& c : g->components_) {
        if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroying_) {
            out.push_back(t);
            if (firstOnly) return;
        }
    }
    for (Transform* child : g->transform_->children()) {
        CollectInChildren<T>(child->gameObject(), includeInactive, out, firstOnly);
        if (firstOnly && !out.empty()) return;
    }
}

template <class T>
T* GameObject::GetComponentInChildren(bool includeInactive) const {
    std::vector<T*> out;
    CollectInChildren<T>(this, includeInactive, out, true);
    return out.empty() ? nullptr : out.front();
}

template <class T>
std::vector<T*> GameObject::GetComponentsInChildren(bool includeInactive) const {
    std::vector<T*> out;
    CollectInChildren<T>(this, includeInactive, out, false);
    return out;
}

template <class T>
T* GameObject::GetComponentInParent() const {
    for (const Transform* t = transform_; t; t = t->parent())
        if (T* c = t->gameObject()->GetComponent<T>()) return c;
    return nullptr;
}

template <class T>
T* Component::GetComponent() const {
    return gameObject_ ? gameObject_->GetComponent<T>() : nullptr;
}

// Copies a template or scene object with its children, components and field values. References
// inside the copied tree are redirected to the copies.
GameObject* Instantiate(const GameObject& original, Transform* parent = nullptr);
GameObject* Instantiate(const GameObject& original, const Vector3& position, const Quaternion& rotation,
                        Transform* parent = nullptr);
// Destroys an object (with its children) or a component at the end of the frame, or after `delay`
// seconds of game time.
void Destroy(Object* object, float delay = 0.0f);
void DestroyImmediate(Object* object);
// The object (a root) survives scene loads.
void DontDestroyOnLoad(GameObject* object);

}  // namespace ash
