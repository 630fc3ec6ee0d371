#pragma once

// The JSON library behind ash::Json, for engine sources (and tests or tools that build library
// values): converting between the two without copying. Game sources use engine/core/Json.h alone.

#include <nlohmann/json.hpp>

#include "engine/core/Json.h"

namespace ash {

struct JsonAccess {
    static const nlohmann::json& Of(JsonView v) { return *static_cast<const nlohmann::json*>(v.n_); }
    static nlohmann::json& Of(JsonRef r) { return *const_cast<nlohmann::json*>(static_cast<const nlohmann::json*>(r.n_)); }
    static JsonView View(const nlohmann::json& j) { return JsonView(static_cast<const void*>(&j)); }
    static JsonRef Ref(nlohmann::json& j) { return JsonRef(static_cast<void*>(&j)); }
};

// The library's value a view looks at (a static null for an absent view).
inline const nlohmann::json& Lib(JsonView v) { return JsonAccess::Of(v); }
inline nlohmann::json& Lib(JsonRef r) { return JsonAccess::Of(r); }
inline nlohmann::json& Lib(Json& j) { return JsonAccess::Of(JsonRef(j)); }
inline const nlohmann::json& Lib(const Json& j) { return JsonAccess::Of(JsonView(j)); }

inline JsonView ViewOf(const nlohmann::json& j) { return JsonAccess::View(j); }
inline JsonRef RefOf(nlohmann::json& j) { return JsonAccess::Ref(j); }

// A value of our own from the library's (moved, not copied).
inline Json ToJson(nlohmann::json j) {
    Json out;
    Lib(out) = std::move(j);
    return out;
}

}  // namespace ash
