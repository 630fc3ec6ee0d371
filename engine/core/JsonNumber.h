#pragma once

#include <cmath>
#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>

namespace ash {

// Numbers read from content files, checked before they are converted: a value the target type
// cannot hold is refused (false) rather than truncated or converted with undefined behaviour.

// A JSON number that is finite and within a float's range.
inline bool JsonToFloat(const nlohmann::json& j, float& out) {
    if (!j.is_number()) return false;
    const double d = j.get<double>();
    if (!std::isfinite(d) || std::fabs(d) > static_cast<double>(std::numeric_limits<float>::max())) return false;
    out = static_cast<float>(d);
    return true;
}

inline bool JsonToDouble(const nlohmann::json& j, double& out) {
    if (!j.is_number()) return false;
    out = j.get<double>();
    return std::isfinite(out);
}

// A JSON integer (no fraction, no exponent) from `lo` to `hi`.
inline bool JsonToInteger(const nlohmann::json& j, long long lo, long long hi, long long& out) {
    if (j.is_number_unsigned()) {
        const std::uint64_t u = j.get<std::uint64_t>();
        if (u > static_cast<std::uint64_t>(std::numeric_limits<long long>::max())) return false;
        out = static_cast<long long>(u);
    } else if (j.is_number_integer()) {
        out = j.get<std::int64_t>();
    } else {
        return false;
    }
    return out >= lo && out <= hi;
}

// A JSON integer that fits the integral type V.
template <class V>
bool JsonToInteger(const nlohmann::json& j, V& out) {
    static_assert(std::is_integral_v<V>);
    long long v = 0;
    if constexpr (std::is_unsigned_v<V> && sizeof(V) >= sizeof(long long)) {
        if (!j.is_number_unsigned() && !(j.is_number_integer() && j.get<std::int64_t>() >= 0)) return false;
        out = j.get<V>();
        return true;
    } else {
        if (!JsonToInteger(j, static_cast<long long>(std::numeric_limits<V>::min()),
                           static_cast<long long>(std::numeric_limits<V>::max()), v))
            return false;
        out = static_cast<V>(v);
        return true;
    }
}

}  // namespace ash
