#pragma once

// JSON values for content, settings and the small data files, behind the engine's own types (the
// JSON library itself is included only by engine sources). Three kinds:
//   JsonView  a look at a value inside a document, to read;
//   JsonRef   the same, allowed to change the value (a member asked for by name is made);
//   Json      a value of its own (deep copies), usable wherever a view or a reference is.
// Views and references are handles: pass them by value; they stay valid while the value they look
// at lives (adding to an array may move its items, as with a std::vector).
// A member or item that is not there reads as an absent view: null to every question.

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <limits>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace ash {

class Json;
class JsonRef;

template <class V>
class JsonMember {
public:
    JsonMember(const std::string* key, V value) : key_(key), value_(value) {}
    const std::string& key() const { return *key_; }
    V value() const { return value_; }

private:
    const std::string* key_;
    V value_;
};

class JsonView {
public:
    JsonView();

    // False for a member or item that is not there.
    bool exists() const;

    bool IsNull() const;
    bool IsBool() const;
    bool IsNumber() const;
    bool IsInteger() const;   // without fraction or exponent, signed or not
    bool IsUnsigned() const;  // an integer written without a sign
    bool IsFloat() const;
    bool IsString() const;
    bool IsArray() const;
    bool IsObject() const;
    // A parse that failed (Json::Parse).
    bool IsDiscarded() const;
    // "null", "object", "array", "string", "boolean", "number", "discarded".
    const char* TypeName() const;

    // The value as that type; a value of another type throws, as the JSON library does (check first).
    bool Bool() const;
    std::int64_t Int() const;
    std::uint64_t UInt() const;
    double Number() const;
    float Float() const;
    int Int32() const;
    const std::string& String() const;

    // Members of an object: the value of `key`, or `fallback` when there is no such member. Not an
    // object, or a member of another type, throws (as the JSON library's value()).
    std::string Value(std::string_view key, const char* fallback) const;
    std::string Value(std::string_view key, const std::string& fallback) const;
    bool Value(std::string_view key, bool fallback) const;
    int Value(std::string_view key, int fallback) const;
    float Value(std::string_view key, float fallback) const;
    double Value(std::string_view key, double fallback) const;
    Json Value(std::string_view key, const Json& fallback) const;

    // Items of an array, members of an object (0 for null, 1 for any other single value).
    std::size_t size() const;
    bool empty() const;
    JsonView operator[](std::size_t index) const;
    JsonView operator[](std::string_view key) const;
    bool contains(std::string_view key) const;
    // The member `key` of an object; absent when there is none or this is no object.
    JsonView Find(std::string_view key) const;

    // for (JsonView item : value): the items of an array, the values of an object, a single value
    // once, null never.
    template <class V>
    class Iterator {
    public:
        using iterator_category = std::input_iterator_tag;
        using value_type = V;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = V;

        Iterator(const void* node, std::size_t i) : node_(node), i_(i) {}
        V operator*() const;
        // For an object's members: the member's name, and its value.
        const std::string& key() const { return KeyAt(node_, i_); }
        V value() const { return **this; }
        Iterator& operator++() {
            ++i_;
            return *this;
        }
        Iterator operator++(int) {
            Iterator before = *this;
            ++i_;
            return before;
        }
        bool operator==(const Iterator& o) const { return i_ == o.i_; }
        bool operator!=(const Iterator& o) const { return i_ != o.i_; }

    private:
        const void* node_;
        std::size_t i_;
    };
    Iterator<JsonView> begin() const { return {n_, 0}; }
    Iterator<JsonView> end() const { return {n_, size()}; }

    // The members of an object in key order (none for anything else).
    std::vector<JsonMember<JsonView>> Items() const;

    // The text of the value: compact (`indent` -1) or with that many spaces per level. Text that is
    // not UTF-8 throws, unless `replaceInvalid` puts U+FFFD in its place.
    std::string Dump(int indent = -1, bool replaceInvalid = false) const;

    friend bool operator==(JsonView a, JsonView b);
    friend bool operator==(JsonView a, std::string_view b);
    friend bool operator==(JsonView a, const char* b) { return a == std::string_view(b); }
    friend bool operator==(JsonView a, const std::string& b) { return a == std::string_view(b); }

protected:
    explicit JsonView(const void* node) : n_(node) {}
    // The name of the member at position `i` of an object (an empty text for anything else).
    static const std::string& KeyAt(const void* node, std::size_t i);
    const void* n_;

    friend struct JsonAccess;
    friend class Json;
};

class JsonRef : public JsonView {
public:
    JsonRef() = default;

    // Made when missing: a null value becomes an object (by key) or an array (by index, grown with
    // nulls); other values throw, as the JSON library does.
    JsonRef operator[](std::string_view key) const;
    JsonRef operator[](std::size_t index) const;
    JsonRef Back() const;
    JsonRef Front() const;

    // Replaces the value.
    void Set(Json value) const;
    // Appends to an array (a null value becomes one).
    void PushBack(Json value) const;
    // Removes the member `key`; false when there was none.
    bool Erase(std::string_view key) const;

    Iterator<JsonRef> begin() const { return {n_, 0}; }
    Iterator<JsonRef> end() const { return {n_, size()}; }
    std::vector<JsonMember<JsonRef>> Items() const;

protected:
    explicit JsonRef(void* node) : JsonView(node) {}
    friend struct JsonAccess;
};

class Json : public JsonRef {
public:
    Json();
    Json(std::nullptr_t) : Json() {}
    Json(bool v);
    Json(int v) : Json(static_cast<long long>(v)) {}
    Json(long v) : Json(static_cast<long long>(v)) {}
    Json(long long v);
    Json(unsigned v) : Json(static_cast<unsigned long long>(v)) {}
    Json(unsigned long v) : Json(static_cast<unsigned long long>(v)) {}
    Json(unsigned long long v);
    Json(float v);
    Json(double v);
    Json(const char* v) : Json(std::string_view(v)) {}
    Json(std::string_view v);
    Json(const std::string& v) : Json(std::string_view(v)) {}
    // A deep copy of the value looked at (null for an absent view).
    Json(JsonView v);
    Json(const Json& o);
    Json(Json&& o) noexcept;
    Json& operator=(const Json& o);
    Json& operator=(Json&& o) noexcept;
    ~Json();

    static Json Array();
    static Json Array(std::initializer_list<Json> items);
    static Json Object();
    static Json Object(std::initializer_list<std::pair<std::string_view, Json>> members);

    // Parses `text`; a text that is not JSON gives a discarded value (IsDiscarded), nothing is thrown.
    static Json Parse(std::string_view text);

private:
    friend struct JsonAccess;
    void* Node() { return storage_; }
    // The library's value lives here (its size is checked where it is known).
    alignas(8) unsigned char storage_[16];
};

template <>
JsonView JsonView::Iterator<JsonView>::operator*() const;
template <>
JsonRef JsonView::Iterator<JsonRef>::operator*() const;

// Numbers read from content files, checked before they are converted: a value the target type
// cannot hold is refused (false) rather than truncated or converted with undefined behaviour.

// A JSON number that is finite and within a float's range.
bool JsonToFloat(JsonView j, float& out);
bool JsonToDouble(JsonView j, double& out);
// A JSON integer (no fraction, no exponent) from `lo` to `hi`.
bool JsonToInteger(JsonView j, long long lo, long long hi, long long& out);
// A JSON integer from 0 to the largest unsigned 64-bit value.
bool JsonToUnsigned64(JsonView j, unsigned long long& out);

// A JSON integer that fits the integral type V.
template <class V>
bool JsonToInteger(JsonView j, V& out) {
    static_assert(std::is_integral_v<V>);
    if constexpr (std::is_unsigned_v<V> && sizeof(V) >= sizeof(long long)) {
        unsigned long long u = 0;
        if (!JsonToUnsigned64(j, u)) return false;
        out = static_cast<V>(u);
        return true;
    } else {
        long long v = 0;
        if (!JsonToInteger(j, static_cast<long long>(std::numeric_limits<V>::min()),
                           static_cast<long long>(std::numeric_limits<V>::max()), v))
            return false;
        out = static_cast<V>(v);
        return true;
    }
}

}  // namespace ash
