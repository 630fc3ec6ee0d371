/*
 * Keeps one table of component types by name and does the field work shared by them: finding
 * fields, copying them between components of one type, and reading or writing colours and layer
 * masks as JSON. Types enter through Register, which TypeOf calls on a class's first use, so Find
 * and All see only the types registered so far. Readers return false with a message in err when
 * the JSON does not fit; the colour and mask readers assign their target only once everything has
 * parsed.
 */
#include "engine/core/TypeInfo.h"
#include "engine/core/JsonLib.h"

#include "engine/core/JsonNumber.h"
#include <map>
#include <nlohmann/json.hpp>

#include "engine/core/Component.h"
#include "engine/core/Debug.h"
#include "engine/core/Reflect.h"

namespace ash {

namespace {

// A function-local static is built on the first call, so a type registered during static start-up
// still finds a ready map. std::less<> lets Find search with a string_view without making a
// string.
std::map<std::string, std::unique_ptr<TypeInfo>, std::less<>>& Types() {
    static std::map<std::string, std::unique_ptr<TypeInfo>, std::less<>> types;
    return types;
}

}  // namespace

// The pointer leads into the fields vector, so adding a field afterwards can invalidate it.
const FieldInfo* TypeInfo::FindField(std::string_view fieldName) const {
    for (const auto& f : fields)
        if (f.name == fieldName) return &f;
    return nullptr;
}

bool TypeInfo::HasRefFields() const {
    for (const auto& f : fields)
        if (f.remap) return true;
    return false;
}

bool CopyFields(const Component& from, Component& to, const std::vector<std::string_view>& except, bool withRefs) {
    const TypeInfo& type = from.type();
    // Types are compared by address, not by name: two classes that share a name still count as
    // different.
    if (&type != &to.type()) {
        Debug::Log("fields of a " + type.name + " cannot be copied into a " + to.type().name);
        return false;
    }
    for (const FieldInfo& f : type.fields) {
        // A field without a copy function is passed over silently, and the result is still true.
        if (!f.copy || (f.remap && !withRefs)) continue;
        bool skipped = false;
        for (std::string_view e : except) skipped = skipped || f.name == e;
        if (!skipped) f.copy(to, from);
    }
    return true;
}

TypeInfo& TypeRegistry::Register(std::unique_ptr<TypeInfo> info) {
    auto& types = Types();
    std::string key = info->name;
    auto it = types.find(key);
    if (it == types.end()) return *types.emplace(key, std::move(info)).first->second;
    // Two classes with one name: the second still works from code, but content finds the first.
    Debug::Log("component type name " + key + " is used twice; content will use the first");
    // TypeOf keeps the returned reference for good, so the shadowed type must stay alive. Holding
    // it by unique_ptr keeps its address fixed when the vector grows.
    static std::vector<std::unique_ptr<TypeInfo>> shadowed;
    shadowed.push_back(std::move(info));
    return *shadowed.back();
}

const TypeInfo* TypeRegistry::Find(std::string_view name) {
    auto& types = Types();
    auto it = types.find(name);
    return it == types.end() ? nullptr : it->second.get();
}

// Sorted by name, the map's order. A type shadowed by an earlier one of the same name is not
// listed.
std::vector<const TypeInfo*> TypeRegistry::All() {
    std::vector<const TypeInfo*> out;
    for (auto& [k, v] : Types()) out.push_back(v.get());
    return out;
}

// n is the exact length required. On failure out may be partly filled: if the second of three
// elements is bad, out[0] is already written, so a caller that needs all or nothing reads into a
// temporary first.
bool ReadFloats(JsonView jv, float* out, int n, std::string& err) {
    const nlohmann::json& j = Lib(jv);
    if (!j.is_array() || static_cast<int>(j.size()) != n) {
        err = "expected a list of " + std::to_string(n) + " numbers";
        return false;
    }
    for (int i = 0; i < n; ++i) {
        if (!JsonToFloat(j[static_cast<size_t>(i)], out[i])) {
            err = "expected a list of " + std::to_string(n) + " numbers (finite, within a float's range)";
            return false;
        }
    }
    return true;
}

bool FieldTraits<Color>::Read(JsonView jv, Color& v, const FieldContext&, std::string& err) {
    const nlohmann::json& j = Lib(jv);
    if (j.is_string()) {
        std::string s = j.get<std::string>();
        // Seven characters are #rrggbb and nine add alpha. "#ff8800" gives 255/255 = 1, 136/255 =
        // 0.533 and 0, with alpha 1.
        if ((s.size() == 7 || s.size() == 9) && s[0] == '#') {
            auto hex = [&](size_t at) { return std::stoi(s.substr(at, 2), nullptr, 16) / 255.0f; };
            // stoi throws when it finds no number in a pair. That happens before v is assigned, so
            // v keeps its value and the error below is reported.
            try {
                v = Color{hex(1), hex(3), hex(5), s.size() == 9 ? hex(7) : 1.0f};
                return true;
            } catch (...) {
            }
        }
        err = "expected a colour such as \"#ff8800\"";
        return false;
    }
    if (j.is_array() && (j.size() == 3 || j.size() == 4)) {
        // Alpha starts at 1 and ReadFloats fills only as many entries as the list has, so three
        // numbers give an opaque colour.
        float c[4] = {0, 0, 0, 1};
        if (!ReadFloats(jv, c, static_cast<int>(j.size()), err)) return false;
        v = Color{c[0], c[1], c[2], c[3]};
        return true;
    }
    err = "expected a colour: [r, g, b], [r, g, b, a] or \"#rrggbb\"";
    return false;
}

bool FieldTraits<LayerMask>::Read(JsonView jv, LayerMask& v, const FieldContext&, std::string& err) {
    const nlohmann::json& j = Lib(jv);
    // A whole number is taken as the raw bits, the form Write falls back to for unnamed layers.
    if (j.is_number_integer()) {
        int bits = 0;
        if (!JsonToInteger(j, bits)) return (err = "the mask is out of range", false);
        v = LayerMask(bits);
        return true;
    }
    if (!j.is_array()) return (err = "expected a list of layer names", false);
    int bits = 0;
    for (const auto& e : j) {
        if (!e.is_string()) return (err = "expected a list of layer names", false);
        const int layer = Layers::NameToLayer(e.get<std::string>());
        if (layer < 0) {
            std::string known;
            for (const auto& n : Layers::Names()) known += (known.empty() ? "" : ", ") + n;
            return (err = "unknown layer \"" + e.get<std::string>() + "\" (layers.json names " + known + ")", false);
        }
        // Layers 1 and 3 give 2 | 8 = 10. A repeated name changes nothing, and an empty list gives
        // 0.
        bits |= 1 << layer;
    }
    v = LayerMask(bits);
    return true;
}

Json FieldTraits<LayerMask>::Write(const LayerMask& v) {
    nlohmann::json names = nlohmann::json::array();
    for (int layer = 0; layer < 32; ++layer) {
        // The test is done unsigned so that layer 31, the sign bit of an int, is handled like the
        // others.
        if (!(static_cast<unsigned>(v.value) & (1u << layer))) continue;
        std::string n = Layers::LayerToName(layer);
        if (n.empty()) return v.value;  // a bit without a name: only the number says it
        names.push_back(n);
    }
    return ToJson(std::move(names));
}

[[noreturn]] void ThrowDeadReference(const char* typeName) {
    throw DeadReference(std::string("use of a destroyed object through a reference to ") + typeName);
}

}  // namespace ash
