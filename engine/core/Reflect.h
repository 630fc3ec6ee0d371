/*
 * Turns member pointers of a component into table entries that read, write, copy and remap its
 * fields without the caller knowing their types. TypeBuilder::Field wraps a member in lambdas and
 * picks the FieldTraits specialisation for its type at compile time; that specialisation converts
 * to and from JSON. Lists and references are built on the same traits, so a list works for an
 * element type that has traits of its own. A failed read returns false and leaves a message in
 * err, which a list extends with the item's position.
 */
#pragma once

// Declaring a component's content fields and animation events, for the .cpp that defines Reflect:
//
//   void Rigidbody::Reflect(TypeInfo& t) {
//       TypeBuilder<Rigidbody>(t).Field("mass", &Rigidbody::mass).Field("isKinematic", &Rigidbody::isKinematic);
//   }
//
// A field's default is the member's initial value in the class; content names only what differs.

#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/EnumNames.h"
#include "engine/core/GameObject.h"
#include "engine/core/Json.h"
#include "engine/core/Layers.h"
#include "engine/core/Ref.h"
#include "engine/core/TypeInfo.h"
#include "engine/math/Color.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"

namespace ash {

// JSON conversion of one field type. Specialise for further types (assets, enums by name).
template <class V, class Enable = void>
struct FieldTraits;

template <>
struct FieldTraits<bool> {
    static constexpr const char* name = "bool";
    static bool Read(JsonView j, bool& v, const FieldContext&, std::string& err) {
        // The comma expression stores the message and then yields false, so one statement does
        // both. The other readers use the same form.
        if (!j.IsBool()) return (err = "expected true or false", false);
        v = j.Bool();
        return true;
    }
    static Json Write(bool v) { return v; }
};

// std::is_integral also holds for bool, which is excluded here because it has its own traits and
// accepts only true or false.
template <class V>
struct FieldTraits<V, std::enable_if_t<std::is_integral_v<V> && !std::is_same_v<V, bool>>> {
    static constexpr const char* name = "int";
    static bool Read(JsonView j, V& v, const FieldContext&, std::string& err) {
        if (!j.IsInteger()) return (err = "expected an integer", false);
        if (!JsonToInteger(j, v)) return (err = "the integer is out of range", false);
        return true;
    }
    static Json Write(V v) { return v; }
};

template <class V>
struct FieldTraits<V, std::enable_if_t<std::is_floating_point_v<V>>> {
    static constexpr const char* name = "float";
    static bool Read(JsonView j, V& v, const FieldContext&, std::string& err) {
        if (!j.IsNumber()) return (err = "expected a number", false);
        if constexpr (std::is_same_v<V, float>) {
            if (!JsonToFloat(j, v)) return (err = "the number is out of range", false);
        } else {
            // Floating types other than float are read as a double and then cast, so a long double
            // field carries no more than double precision.
            double d = 0;
            if (!JsonToDouble(j, d)) return (err = "the number is out of range", false);
            v = static_cast<V>(d);
        }
        return true;
    }
    static Json Write(V v) { return v; }
};

// Enumerations with an EnumNames table are written by name (their old integer values are still
// read); the others are stored as their integer value.
template <class V>
struct FieldTraits<V, std::enable_if_t<std::is_enum_v<V>>> {
    static constexpr const char* name = "enum";
    static bool Read(JsonView j, V& v, const FieldContext&, std::string& err) {
        if constexpr (HasEnumNames<V>::value) {
            if (j.IsString()) {
                if (EnumFromName(j.String(), v)) return true;
                // Collects the table's names for the message, with a separator before each name
                // but the first, as in "one of Idle, Run, Jump".
                std::string known;
                for (const auto& e : EnumNames<V>::entries) known += (known.empty() ? "" : ", ") + std::string(e.first);
                return (err = "unknown name \"" + j.String() + "\" (one of " + known + ")", false);
            }
        }
        // Reached for non-text input, and for text too when the enumeration has no table; text
        // then fails the integer check.
        int n = 0;
        if (!j.IsInteger()) return (err = HasEnumNames<V>::value ? "expected a name" : "expected an integer", false);
        if (!JsonToInteger(j, n)) return (err = "the integer is out of range", false);
        // With a table, a number is accepted only if it belongs to a named member. Without one, an
        // integer that fits an int is cast unchecked, so the field may hold a value that has no
        // enumerator.
        if constexpr (HasEnumNames<V>::value)
            if (EnumToName(static_cast<V>(n)).empty()) return (err = "no member has the value " + std::to_string(n), false);
        v = static_cast<V>(n);
        return true;
    }
    static Json Write(V v) {
        // A value without a name, such as a combination of flags, falls through and is written as
        // an integer.
        if constexpr (HasEnumNames<V>::value)
            if (std::string_view n = EnumToName(v); !n.empty()) return std::string(n);
        return static_cast<int>(v);
    }
};

// Layer masks are lists of layer names from layers.json (an old integer mask is still read).
template <>
struct FieldTraits<LayerMask> {
    static constexpr const char* name = "LayerMask";
    static bool Read(JsonView j, LayerMask& v, const FieldContext&, std::string& err);
    static Json Write(const LayerMask& v);
};

template <>
struct FieldTraits<std::string> {
    static constexpr const char* name = "string";
    static bool Read(JsonView j, std::string& v, const FieldContext&, std::string& err) {
        if (!j.IsString()) return (err = "expected a text", false);
        v = j.String();
        return true;
    }
    static Json Write(const std::string& v) { return v; }
};

// Fills n consecutive floats starting at out. The vector traits pass the address of x, so they
// depend on x, y and z being adjacent float members in that order; reordering them would swap
// coordinates silently.
bool ReadFloats(JsonView j, float* out, int n, std::string& err);

template <>
struct FieldTraits<Vector2> {
    static constexpr const char* name = "Vector2";
    static bool Read(JsonView j, Vector2& v, const FieldContext&, std::string& err) {
        return ReadFloats(j, &v.x, 2, err);
    }
    static Json Write(const Vector2& v) { return Json::Array({v.x, v.y}); }
};

template <>
struct FieldTraits<Vector3> {
    static constexpr const char* name = "Vector3";
    static bool Read(JsonView j, Vector3& v, const FieldContext&, std::string& err) {
        return ReadFloats(j, &v.x, 3, err);
    }
    static Json Write(const Vector3& v) { return Json::Array({v.x, v.y, v.z}); }
};

// Rotations are written as Euler angles in degrees.
template <>
struct FieldTraits<Quaternion> {
    static constexpr const char* name = "Quaternion";
    static bool Read(JsonView j, Quaternion& v, const FieldContext&, std::string& err) {
        // The angles go into a temporary, so the rotation keeps its former value when the read
        // fails.
        Vector3 e;
        if (!ReadFloats(j, &e.x, 3, err)) return false;
        v = Quaternion::Euler(e);
        return true;
    }
    static Json Write(const Quaternion& v) {
        Vector3 e = v.eulerAngles();
        return Json::Array({e.x, e.y, e.z});
    }
};

// Colours are [r, g, b] or [r, g, b, a] in 0..1, or "#rrggbb" / "#rrggbbaa".
template <>
struct FieldTraits<Color> {
    static constexpr const char* name = "Color";
    static bool Read(JsonView j, Color& v, const FieldContext&, std::string& err);
    static Json Write(const Color& v) { return Json::Array({v.r, v.g, v.b, v.a}); }
};

template <class E>
struct FieldTraits<std::vector<E>> {
    static constexpr const char* name = "list";
    static bool Read(JsonView j, std::vector<E>& v, const FieldContext& ctx, std::string& err) {
        if (!j.IsArray()) return (err = "expected a list", false);
        // The list is built aside and moved into v only after all items have been read, so one bad
        // item leaves the old list whole. An empty JSON list gives an empty vector.
        std::vector<E> out(j.size());
        for (size_t i = 0; i < j.size(); ++i) {
            // Read needs a real E&. Reading straight into out[i] would not compile for
            // std::vector<bool>, whose elements are proxies.
            E e{};
            // Nested lists prefix the message once per level, e.g. "item 2: item 0: expected a
            // number".
            if (!FieldTraits<E>::Read(j[i], e, ctx, err)) return (err = "item " + std::to_string(i) + ": " + err, false);
            out[i] = std::move(e);
        }
        v = std::move(out);
        return true;
    }
    static Json Write(const std::vector<E>& v) {
        Json a = Json::Array();
        for (const auto& e : v) a.PushBack(FieldTraits<E>::Write(e));
        return a;
    }
};

// References are written as the path of an object within the same prefab or scene (or null); a
// reference to a component names the object that carries it.
template <class T>
struct FieldTraits<Ref<T>> {
    static constexpr const char* name = "ref";
    static bool Read(JsonView j, Ref<T>& v, const FieldContext& ctx, std::string& err);
    static Json Write(const Ref<T>& v);
};

template <class T>
bool FieldTraits<Ref<T>>::Read(JsonView j, Ref<T>& v, const FieldContext& ctx, std::string& err) {
    if (j.IsNull()) {
        v = nullptr;
        return true;
    }
    // The context may come without a resolver; then null is the only reference that can be read.
    if (!ctx.resolveObject) return (err = "references cannot be resolved here", false);
    // The resolver gets err as well, because a null result is passed on below without a message
    // being added.
    Object* o = ctx.resolveObject(j, err);
    if (!o) return false;
    // A component reference may resolve to the component itself or to the game object carrying it.
    // The direct cast is tried first, then GetComponent on the object. Other types must match by
    // the cast alone.
    if constexpr (std::is_base_of_v<Component, T>) {
        T* t = dynamic_cast<T*>(o);
        if (!t)
            if (auto* g = dynamic_cast<GameObject*>(o)) t = g->GetComponent<T>();
        if (!t) return (err = "the referenced object has no " + std::string(T::kTypeName), false);
        v = t;
    } else {
        T* t = dynamic_cast<T*>(o);
        if (!t) return (err = "wrong kind of object", false);
        v = t;
    }
    return true;
}

template <class T>
Json FieldTraits<Ref<T>>::Write(const Ref<T>& v) {
    // The test resolves the handle, so a reference to a destroyed object is written as null, just
    // like an unset one. A live one gives the slot number of its id.
    return v ? Json(v.id().slot) : Json();
}

// Tells Field whether a member needs a remap step. Only Ref<T> and a vector of Ref<T> count;
// references nested deeper, such as in a vector of vectors, would be copied with their old ids.
template <class V>
struct IsRefField : std::false_type {};
template <class T>
struct IsRefField<Ref<T>> : std::true_type {};
template <class T>
struct IsRefField<std::vector<Ref<T>>> : std::true_type {};

template <class T>
void RemapRef(Ref<T>& r, const RefRemap& map) {
    // Works on the id alone and does not resolve the object. An unset handle is skipped, so the
    // map is not asked about an empty id.
    if (r.id()) r = Ref<T>::FromId(map(r.id()));
}
template <class T>
void RemapRef(std::vector<Ref<T>>& v, const RefRemap& map) {
    for (auto& r : v) RemapRef(r, map);
}

// Fills the TypeInfo it was given, which must outlive the builder. The stored lambdas capture
// member pointers and not the builder, so a temporary builder with chained calls is enough.
template <class T>
class TypeBuilder {
public:
    explicit TypeBuilder(TypeInfo& info) : info_(info) {}

    // Owner is deduced separately from T because a pointer to an inherited member has the base
    // class in its type: &Derived::speed is a V Base::* when speed is declared in Base.
    template <class Owner, class V>
    TypeBuilder& Field(const char* name, V Owner::*member) {
        static_assert(std::is_base_of_v<Owner, T>);
        FieldInfo f;
        f.name = name;
        f.typeName = FieldTraits<V>::name;
        // The cast to T is unchecked here and in the lambdas below. Callers must pass a component
        // whose type is T or derived from it, or the access is undefined behaviour.
        f.set = [member](Component& c, JsonView j, const FieldContext& ctx, std::string& err) {
            return FieldTraits<V>::Read(j, static_cast<T&>(c).*member, ctx, err);
        };
        f.get = [member](const Component& c) { return FieldTraits<V>::Write(static_cast<const T&>(c).*member); };
        // Set for reference fields only, so code that walks the fields has to test remap before
        // calling it.
        if constexpr (IsRefField<V>::value)
            f.remap = [member](Component& c, const RefRemap& map) { RemapRef(static_cast<T&>(c).*member, map); };
        f.copy = [member](Component& to, const Component& from) {
            static_cast<T&>(to).*member = static_cast<const T&>(from).*member;
        };
        // Goes with address below: a caller compares valueType with the type it expects before
        // casting the untyped pointer. The pointer leads into the component and is valid only as
        // long as the component lives.
        f.valueType = &typeid(V);
        f.address = [member](const Component& c) -> const void* { return &(static_cast<const T&>(c).*member); };
        // A repeated name replaces the earlier entry in place, keeping its position and leaving
        // one entry per name. A type that adds its base's fields first can thus redefine one of
        // them.
        for (auto& existing : info_.fields)
            if (existing.name == f.name) {
                existing = std::move(f);
                return *this;
            }
        info_.fields.push_back(std::move(f));
        return *this;
    }

    // An animation event answered by an operation taking the event's text argument.
    template <class Owner>
    TypeBuilder& Event(const char* name, void (Owner::*fn)(const std::string&)) {
        // Both Event overloads store into the same map under the name, so a later registration
        // replaces an earlier one, whichever form it had.
        info_.events[name] = [fn](Component& c, const std::string& arg) { (static_cast<T&>(c).*fn)(arg); };
        return *this;
    }
    // An animation event answered by an operation without arguments.
    template <class Owner>
    TypeBuilder& Event(const char* name, void (Owner::*fn)()) {
        // Takes the text to match the common signature and drops it.
        info_.events[name] = [fn](Component& c, const std::string&) { (static_cast<T&>(c).*fn)(); };
        return *this;
    }

private:
    TypeInfo& info_;
};

}  // namespace ash
