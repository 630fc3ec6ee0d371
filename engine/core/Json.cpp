/*
 * Puts the nlohmann JSON library behind three types that refer to its values by untyped pointer.
 * JsonView reads a node, JsonRef also writes through to it, and Json owns a value built inside its
 * own storage. Views and refs own nothing, so they are valid only while the value they point into
 * lives and is not rearranged. Reads by index or key give an absent view when nothing is there,
 * recognised by the address of one shared null; typed getters and writes throw instead when the
 * value does not suit them.
 */
#include "engine/core/Json.h"

#include <cmath>
#include <iterator>
#include <new>
#include <stdexcept>

#include "engine/core/JsonLib.h"

namespace ash {

using nlohmann::json;

// Json's constructors build the library's value in place, so a larger or more strictly aligned
// value would overrun the storage.
static_assert(sizeof(json) <= 16 && alignof(json) <= 8, "Json's storage must hold the library's value");

namespace {

// What an absent view looks at: never written (writes through an absent reference throw first).
const json& NullValue() {
    static const json kNull;
    return kNull;
}

const json& J(const void* n) { return *static_cast<const json*>(n); }

json& W(const void* n) {
    if (n == &NullValue()) throw std::logic_error("a JSON value was written through an absent reference");
    return *const_cast<json*>(static_cast<const json*>(n));
}

// The value at position `i` of iteration (an array's items, an object's values, a single value).
const json& Nth(const json& j, std::size_t i) {
    // Object iterators only step one at a time, so each position is reached from the start:
    // visiting 4 members this way takes 0 + 1 + 2 + 3 steps. MembersOf walks the object just once.
    if (j.is_array()) return j[i];
    if (j.is_object()) return std::next(j.begin(), static_cast<std::ptrdiff_t>(i)).value();
    return j;
}

template <class V, class Make>
std::vector<JsonMember<V>> MembersOf(const json& j, Make make) {
    std::vector<JsonMember<V>> out;
    if (!j.is_object()) return out;
    out.reserve(j.size());
    // Each member is given the address of the key inside the object, not a copy. Anything but an
    // object yields an empty list.
    for (auto it = j.begin(); it != j.end(); ++it) out.emplace_back(&it.key(), make(it.value()));
    return out;
}

}  // namespace

JsonView::JsonView() : n_(&NullValue()) {}

// Compares addresses, not content. In {"a": null}, "a" exists and is null, while a missing "b"
// also reads as null but does not exist.
bool JsonView::exists() const { return n_ != &NullValue(); }
bool JsonView::IsNull() const { return J(n_).is_null(); }
bool JsonView::IsBool() const { return J(n_).is_boolean(); }
bool JsonView::IsNumber() const { return J(n_).is_number(); }
bool JsonView::IsInteger() const { return J(n_).is_number_integer(); }
bool JsonView::IsUnsigned() const { return J(n_).is_number_unsigned(); }
bool JsonView::IsFloat() const { return J(n_).is_number_float(); }
bool JsonView::IsString() const { return J(n_).is_string(); }
bool JsonView::IsArray() const { return J(n_).is_array(); }
bool JsonView::IsObject() const { return J(n_).is_object(); }
bool JsonView::IsDiscarded() const { return J(n_).is_discarded(); }
const char* JsonView::TypeName() const { return J(n_).type_name(); }

// These getters throw when the stored type does not fit. Between number kinds they convert without
// a range check: Int on 2.7 gives 2. The JsonTo functions at the end check instead.
bool JsonView::Bool() const { return J(n_).get<bool>(); }
std::int64_t JsonView::Int() const { return J(n_).get<std::int64_t>(); }
std::uint64_t JsonView::UInt() const { return J(n_).get<std::uint64_t>(); }
double JsonView::Number() const { return J(n_).get<double>(); }
float JsonView::Float() const { return J(n_).get<float>(); }
int JsonView::Int32() const { return J(n_).get<int>(); }
// The reference points into the node itself, so it lasts only as long as that string does.
const std::string& JsonView::String() const { return J(n_).get_ref<const std::string&>(); }

// In all the Value overloads the fallback covers a missing key only. A member of an unsuitable
// type throws, and so does calling this on anything but an object, an absent view included.
std::string JsonView::Value(std::string_view key, const char* fallback) const {
    return J(n_).value(json::object_t::key_type(key), std::string(fallback));
}
std::string JsonView::Value(std::string_view key, const std::string& fallback) const {
    return J(n_).value(json::object_t::key_type(key), fallback);
}
bool JsonView::Value(std::string_view key, bool fallback) const {
    return J(n_).value(json::object_t::key_type(key), fallback);
}
int JsonView::Value(std::string_view key, int fallback) const {
    return J(n_).value(json::object_t::key_type(key), fallback);
}
float JsonView::Value(std::string_view key, float fallback) const {
    return J(n_).value(json::object_t::key_type(key), fallback);
}
double JsonView::Value(std::string_view key, double fallback) const {
    return J(n_).value(json::object_t::key_type(key), fallback);
}
Json JsonView::Value(std::string_view key, const Json& fallback) const {
    return ToJson(J(n_).value(json::object_t::key_type(key), Lib(fallback)));
}

std::size_t JsonView::size() const { return J(n_).size(); }
bool JsonView::empty() const { return J(n_).empty(); }

JsonView JsonView::operator[](std::size_t index) const {
    const json& j = J(n_);
    // A wrong type or index gives an absent view, so lookups can be chained and tested once at the
    // end.
    if (!j.is_array() || index >= j.size()) return JsonView();
    return JsonView(&j[index]);
}

JsonView JsonView::operator[](std::string_view key) const { return Find(key); }

bool JsonView::contains(std::string_view key) const { return Find(key).exists(); }

JsonView JsonView::Find(std::string_view key) const {
    const json& j = J(n_);
    if (!j.is_object()) return JsonView();
    auto it = j.find(key);
    return it == j.end() ? JsonView() : JsonView(&*it);
}

const std::string& JsonView::KeyAt(const void* node, std::size_t i) {
    static const std::string kNone;
    const json& j = J(node);
    if (!j.is_object() || i >= j.size()) return kNone;
    return std::next(j.begin(), static_cast<std::ptrdiff_t>(i)).key();
}

template <>
JsonView JsonView::Iterator<JsonView>::operator*() const {
    return JsonView(&Nth(J(node_), i_));
}

template <>
JsonRef JsonView::Iterator<JsonRef>::operator*() const {
    // Restores the write access that Nth's const result hides. Over an absent ref this yields the
    // shared null again, which W still refuses to write.
    return JsonAccess::Ref(const_cast<json&>(Nth(J(node_), i_)));
}

std::vector<JsonMember<JsonView>> JsonView::Items() const {
    return MembersOf<JsonView>(J(n_), [](const json& v) { return JsonAccess::View(v); });
}

std::string JsonView::Dump(int indent, bool replaceInvalid) const {
    // Non-ASCII text is written as it is. Invalid UTF-8 throws in strict mode and becomes the
    // replacement character otherwise. A negative indent gives a single line.
    return J(n_).dump(indent, ' ', false,
                      replaceInvalid ? json::error_handler_t::replace : json::error_handler_t::strict);
}

// Compares content in depth, so an absent view equals an explicit null.
bool operator==(JsonView a, JsonView b) { return J(a.n_) == J(b.n_); }
bool operator==(JsonView a, std::string_view b) { return J(a.n_).is_string() && J(a.n_).get_ref<const std::string&>() == b; }

// Writing access creates what is missing: a null turns into an object, and an unknown key gets a
// null member. Use Find to look without changing anything.
JsonRef JsonRef::operator[](std::string_view key) const { return JsonRef(&W(n_)[json::object_t::key_type(key)]); }
// An index past the end fills the array with nulls: index 4 on 2 items leaves 5. That growth can
// move the items, so earlier refs and views into the array must not be used afterwards.
JsonRef JsonRef::operator[](std::size_t index) const { return JsonRef(&W(n_)[index]); }
// Back and Front need a non-empty array; the library does not check.
JsonRef JsonRef::Back() const { return JsonRef(&W(n_).back()); }
JsonRef JsonRef::Front() const { return JsonRef(&W(n_).front()); }
// The value arrives as a separate Json, so a node can be replaced by a copy of one of its own
// children.
void JsonRef::Set(Json value) const { W(n_) = std::move(Lib(value)); }
// A null becomes an array first; other non-arrays throw. Growth can invalidate refs to existing
// items.
void JsonRef::PushBack(Json value) const { W(n_).push_back(std::move(Lib(value))); }
bool JsonRef::Erase(std::string_view key) const {
    json& j = W(n_);
    if (!j.is_object()) return false;
    auto it = j.find(key);
    if (it == j.end()) return false;
    j.erase(it);
    return true;
}

std::vector<JsonMember<JsonRef>> JsonRef::Items() const {
    return MembersOf<JsonRef>(J(n_), [](const json& v) { return JsonAccess::Ref(const_cast<json&>(v)); });
}

// The base ref points at this object's own storage, which makes a Json usable as a ref to itself.
// Copy and move constructors must pass their own storage too, never the source's pointer.
Json::Json() : JsonRef(static_cast<void*>(storage_)) { new (storage_) json(); }
Json::Json(bool v) : JsonRef(static_cast<void*>(storage_)) { new (storage_) json(v); }
Json::Json(long long v) : JsonRef(static_cast<void*>(storage_)) { new (storage_) json(v); }
Json::Json(unsigned long long v) : JsonRef(static_cast<void*>(storage_)) { new (storage_) json(v); }
// Stored as a double, so 0.1f is kept as 0.10000000149011612.
Json::Json(float v) : JsonRef(static_cast<void*>(storage_)) { new (storage_) json(v); }
Json::Json(double v) : JsonRef(static_cast<void*>(storage_)) { new (storage_) json(v); }
Json::Json(std::string_view v) : JsonRef(static_cast<void*>(storage_)) { new (storage_) json(std::string(v)); }
Json::Json(JsonView v) : JsonRef(static_cast<void*>(storage_)) { new (storage_) json(J(v.n_)); }
Json::Json(const Json& o) : JsonRef(static_cast<void*>(storage_)) { new (storage_) json(J(o.n_)); }
Json::Json(Json&& o) noexcept : JsonRef(static_cast<void*>(storage_)) { new (storage_) json(std::move(Lib(o))); }

Json& Json::operator=(const Json& o) {
    if (this != &o) Lib(*this) = J(o.n_);
    return *this;
}

Json& Json::operator=(Json&& o) noexcept {
    if (this != &o) Lib(*this) = std::move(Lib(o));
    return *this;
}

// The value was placed in raw storage, so its destructor has to be called by hand.
Json::~Json() { std::launder(reinterpret_cast<json*>(storage_))->~json(); }

Json Json::Array() { return ToJson(json::array()); }

Json Json::Array(std::initializer_list<Json> items) {
    json a = json::array();
    for (const Json& i : items) a.push_back(Lib(i));
    return ToJson(std::move(a));
}

Json Json::Object() { return ToJson(json::object()); }

Json Json::Object(std::initializer_list<std::pair<std::string_view, Json>> members) {
    json o = json::object();
    // For a repeated key the last value wins.
    for (const auto& [k, v] : members) o[json::object_t::key_type(k)] = Lib(v);
    return ToJson(std::move(o));
}

// Malformed text does not throw but gives a discarded value, which is not null; callers must test
// IsDiscarded.
Json Json::Parse(std::string_view text) { return ToJson(json::parse(text, nullptr, false)); }

bool JsonToFloat(JsonView j, float& out) {
    const json& v = Lib(j);
    if (!v.is_number()) return false;
    const double d = v.get<double>();
    // The range is checked as a double, because converting one beyond float's range is undefined:
    // 1e39 is refused and `out` keeps its old value.
    if (!std::isfinite(d) || std::fabs(d) > static_cast<double>(std::numeric_limits<float>::max())) return false;
    out = static_cast<float>(d);
    return true;
}

bool JsonToDouble(JsonView j, double& out) {
    const json& v = Lib(j);
    if (!v.is_number()) return false;
    out = v.get<double>();
    return std::isfinite(out);
}

bool JsonToInteger(JsonView j, long long lo, long long hi, long long& out) {
    const json& v = Lib(j);
    // The library counts unsigned values as integers too, so they are tested first. That way
    // 9223372036854775808 is refused instead of wrapping to a negative number.
    if (v.is_number_unsigned()) {
        const std::uint64_t u = v.get<std::uint64_t>();
        if (u > static_cast<std::uint64_t>(std::numeric_limits<long long>::max())) return false;
        out = static_cast<long long>(u);
    } else if (v.is_number_integer()) {
        out = v.get<std::int64_t>();
    } else {
        return false;
    }
    // `out` is already written here: 12 with a range of 0 to 10 returns false but leaves 12 in it.
    // Floats, even 3.0, were refused above.
    return out >= lo && out <= hi;
}

bool JsonToUnsigned64(JsonView j, unsigned long long& out) {
    const json& v = Lib(j);
    // Values built from a signed integer in code are stored as signed even when positive, so they
    // are accepted when not negative.
    if (!v.is_number_unsigned() && !(v.is_number_integer() && v.get<std::int64_t>() >= 0)) return false;
    out = v.get<unsigned long long>();
    return true;
}

}  // namespace ash
