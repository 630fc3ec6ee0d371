#pragma once

#include <cstddef>
#include <functional>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <typeinfo>

#include "engine/core/Object.h"

namespace ash {

// Thrown when code goes through a handle whose object is gone. The engine catches it around every
// callback and routine step, logs it, and goes on with the next one.
class DeadReference : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

[[noreturn]] void ThrowDeadReference(const char* typeName);

// A safe reference to another object. Reads as absent (false, == nullptr) once its object is destroyed;
// Get() yields a pointer valid for the current frame only and is never to be stored.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* object) : id_(object ? object->instanceId() : ObjectId{}) {}
    Ref(T& object) : id_(object.instanceId()) {}
    template <class U>
        requires std::is_base_of_v<T, U>
    Ref(const Ref<U>& other) : id_(other.id()) {}

    // Handle to an object known only by id; the caller guarantees its type (engine internals).
    static Ref FromId(ObjectId id) {
        Ref r;
        r.id_ = id;
        return r;
    }

    T* Get() const { return static_cast<T*>(Object::Resolve(id_)); }
    explicit operator bool() const { return Get() != nullptr; }
    T* operator->() const {
        T* p = Get();
        if (!p) ThrowDeadReference(typeid(T).name());
        return p;
    }
    T& operator*() const { return *operator->(); }

    // A handle of a derived type when the object is one, else none.
    template <class U>
    Ref<U> As() const {
        return Ref<U>(dynamic_cast<U*>(Get()));
    }

    ObjectId id() const { return id_; }
    void Reset() { id_ = {}; }

    // Two handles are equal when they name the same live object or are both absent.
    template <class U>
    bool operator==(const Ref<U>& o) const {
        return static_cast<const Object*>(Get()) == static_cast<const Object*>(o.Get());
    }
    bool operator==(std::nullptr_t) const { return Get() == nullptr; }
    bool operator==(const T* p) const { return Get() == p; }

private:
    ObjectId id_;
};

}  // namespace ash

template <class T>
struct std::hash<ash::Ref<T>> {
    size_t operator()(const ash::Ref<T>& r) const noexcept {
        return std::hash<uint64_t>()((uint64_t(r.id().slot) << 32) | r.id().generation);
    }
};
