#pragma once

#include <string>
#include <string_view>

#include "engine/core/Coroutine.h"
#include "engine/core/Object.h"
#include "engine/core/Ref.h"

namespace ash {

class GameObject;
class Transform;
class Collider;
struct Collision;
struct TypeInfo;

// Per-type declaration: put ASH_COMPONENT(ClassName) at the top of every component class.
// The class's .cpp defines `void T::Reflect(TypeInfo&)` (its content fields and animation events,
// see Reflect.h) and says ASH_DEFINE_COMPONENT(T).
#define ASH_COMPONENT(T)                             \
public:                                              \
    static constexpr const char* kTypeName = #T;     \
    static void Reflect(::ash::TypeInfo& typeInfo);  \
    const ::ash::TypeInfo& type() const override;    \
                                                     \
private:

// Behaviour attached to a game object. The engine calls the lifecycle operations in the order:
// Awake, OnEnable, (scene-loaded notification), Start before the first Update, then every physics
// step FixedUpdate and contact callbacks, every frame Update, then animation, then LateUpdate.
class Component : public Object {
public:
    Component() = default;
    Component(const Component& other);
    Component& operator=(const Component&) = delete;
    ~Component() override;

    virtual const TypeInfo& type() const = 0;

    GameObject* gameObject() const { return gameObject_; }
    Transform* transform() const;
    const std::string& name() const;
    const std::string& tag() const;
    bool CompareTag(std::string_view t) const;

    // Behaviour switch: a disabled component gets no Update calls (its routines keep running).
    bool enabled() const { return enabled_; }
    void SetEnabled(bool on);
    // Enabled and on an object that is active in the hierarchy.
    bool isActiveAndEnabled() const;

    Coroutine StartCoroutine(Routine routine);
    void StopCoroutine(Coroutine c);
    void StopAllCoroutines();

    template <class T>
    T* GetComponent() const;

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void OnDisable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void FixedUpdate() {}
    virtual void LateUpdate() {}
    virtual void OnDestroy() {}
    virtual void OnApplicationPause(bool paused) { (void)paused; }
    virtual void OnCollisionEnter(const Collision&) {}
    virtual void OnCollisionStay(const Collision&) {}
    virtual void OnCollisionExit(const Collision&) {}
    virtual void OnTriggerEnter(Collider&) {}
    virtual void OnTriggerStay(Collider&) {}
    virtual void OnTriggerExit(Collider&) {}

private:
    friend class GameObject;
    friend class Engine;

    GameObject* gameObject_ = nullptr;
    bool enabled_ = true;
    // Engine bookkeeping.
    bool awoken_ = false;
    bool started_ = false;
    bool live_ = false;       // OnEnable has been called and OnDisable not since
    bool destroying_ = false;
    int updateSlot_ = -1, fixedSlot_ = -1, lateSlot_ = -1;
};

}  // namespace ash
