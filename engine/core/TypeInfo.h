#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "engine/core/Object.h"

namespace ash {

class Component;
class Json;
class JsonView;

// What content loading needs to turn a field's JSON into a value: object references by path and
// assets by kind and name. Supplied by the content loader.
struct FieldContext {
    std::function<Object*(JsonView ref, std::string& error)> resolveObject;
    std::function<std::shared_ptr<void>(std::string_view kind, std::string_view name, std::string& error)>
        resolveAsset;
};

// Maps an id inside a copied tree to the id of its copy (or returns it unchanged).
using RefRemap = std::function<ObjectId(ObjectId)>;

struct FieldInfo {
    std::string name;
    std::string typeName;
    // Sets the field from content; false with `error` filled when the value does not fit.
    std::function<bool(Component&, JsonView, const FieldContext&, std::string& error)> set;
    std::function<Json(const Component&)> get;
    // Only for fields holding references: redirects them after a copy.
    std::function<void(Component&, const RefRemap&)> remap;
    // Gives `to` the value `from` holds (both of this field's type).
    std::function<void(Component& to, const Component& from)> copy;
    // The member's C++ type and where it lives in a component: lets a plain struct that lists the
    // same names take the values over with a type check (FieldSlice).
    const std::type_info* valueType = nullptr;
    std::function<const void*(const Component&)> address;
};

enum CallbackBits : uint32_t {
    kHasUpdate = 1,
    kHasFixedUpdate = 2,
    kHasLateUpdate = 4,
};

// A component type: its name, how to make and copy one, the engine callbacks it overrides, its
// content fields (declared once, with their defaults in the class) and the animation events it answers.
struct TypeInfo {
    std::string name;
    std::function<std::unique_ptr<Component>()> create;
    std::function<std::unique_ptr<Component>(const Component&)> clone;
    uint32_t callbacks = 0;
    std::vector<FieldInfo> fields;
    std::unordered_map<std::string, std::function<void(Component&, const std::string&)>> events;

    const FieldInfo* FindField(std::string_view fieldName) const;
    bool HasRefFields() const;
};

// Copies every field of `from`'s type into `to` (of the same type) through the field table, so a
// field added to the table is copied too. Fields named in `except` are left as they are, and so
// are references unless `withRefs` (a template's references point into the template's own tree).
// False, with nothing copied, when the types differ.
bool CopyFields(const Component& from, Component& to, const std::vector<std::string_view>& except = {},
                bool withRefs = false);

class TypeRegistry {
public:
    static TypeInfo& Register(std::unique_ptr<TypeInfo> info);
    static const TypeInfo* Find(std::string_view name);
    static std::vector<const TypeInfo*> All();
};

template <class T>
const TypeInfo& TypeOf() {
    static TypeInfo& info = [] () -> TypeInfo& {
        auto ti = std::make_unique<TypeInfo>();
        ti->name = T::kTypeName;
        if constexpr (!std::is_abstract_v<T>) {
            ti->create = [] { return std::unique_ptr<Component>(new T()); };
            ti->clone = [](const Component& c) { return std::unique_ptr<Component>(new T(static_cast<const T&>(c))); };
        }
        using Base = Component;
        if constexpr (!std::is_same_v<decltype(&T::Update), void (Base::*)()>) ti->callbacks |= kHasUpdate;
        if constexpr (!std::is_same_v<decltype(&T::FixedUpdate), void (Base::*)()>) ti->callbacks |= kHasFixedUpdate;
        if constexpr (!std::is_same_v<decltype(&T::LateUpdate), void (Base::*)()>) ti->callbacks |= kHasLateUpdate;
        T::Reflect(*ti);
        return TypeRegistry::Register(std::move(ti));
    }();
    return info;
}

}  // namespace ash

// Defines a component's type() and registers the type on first use.
#define ASH_DEFINE_COMPONENT(T) \
    const ::ash::TypeInfo& T::type() const { return ::ash::TypeOf<T>(); }
