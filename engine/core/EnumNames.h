#pragma once

#include <string_view>
#include <type_traits>

namespace ash {

// The names an enumeration is written by in content. Specialise beside the enumeration:
//
//   template <> struct ash::EnumNames<LightMode> {
//       static constexpr std::pair<std::string_view, LightMode> entries[] = {{"lit", LightMode::lit}, ...};
//   };
//
// A reflected field of such a type reads and writes the name (and still reads the old number).
template <class E>
struct EnumNames;

template <class E, class = void>
struct HasEnumNames : std::false_type {};
template <class E>
struct HasEnumNames<E, std::void_t<decltype(EnumNames<E>::entries)>> : std::true_type {};

// The name of `value`, or "" when the table has none.
template <class E>
constexpr std::string_view EnumToName(E value) {
    for (const auto& [name, v] : EnumNames<E>::entries)
        if (v == value) return name;
    return {};
}

// The member called `name`; false when the table has none.
template <class E>
constexpr bool EnumFromName(std::string_view name, E& out) {
    for (const auto& [n, v] : EnumNames<E>::entries)
        if (n == name) {
            out = v;
            return true;
        }
    return false;
}

}  // namespace ash
