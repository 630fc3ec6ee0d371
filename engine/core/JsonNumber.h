#pragma once

// The checked number readers of engine/core/Json.h over the JSON library's own values, for engine
// sources that walk library values: a value the target type cannot hold is refused (false).

#include <nlohmann/json.hpp>

#include "engine/core/Json.h"
#include "engine/core/JsonLib.h"

namespace ash {

inline bool JsonToFloat(const nlohmann::json& j, float& out) { return JsonToFloat(ViewOf(j), out); }
inline bool JsonToDouble(const nlohmann::json& j, double& out) { return JsonToDouble(ViewOf(j), out); }
inline bool JsonToInteger(const nlohmann::json& j, long long lo, long long hi, long long& out) {
    return JsonToInteger(ViewOf(j), lo, hi, out);
}
template <class V>
bool JsonToInteger(const nlohmann::json& j, V& out) {
    return JsonToInteger(ViewOf(j), out);
}

}  // namespace ash
