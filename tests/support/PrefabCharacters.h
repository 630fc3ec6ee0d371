#pragma once

// Characters and objects as a level places them: built from the shipped prefabs, with the field
// overrides a level entity writes. Tests and benchmarks build their zombies, people and managers
// here, so what they exercise is what the levels ship.

#include <nlohmann/json.hpp>
#include <string>

#include "engine/content/Content.h"
#include "engine/core/JsonLib.h"
#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/math/Vector3.h"

namespace ashtest {

// Prefab `kind` named `name` at `at`, turned `yaw` degrees about y, with `components` overriding
// the prefab's component fields exactly as a level entity's "components" list does. Null, with
// the content's complaint in the log, when the content refuses it.
inline ash::GameObject* PlaceEntity(const std::string& kind, const std::string& name, const ash::Vector3& at,
                                    float yaw = 0.0f, const nlohmann::json& components = nlohmann::json::array(),
                                    ash::Transform* parent = nullptr) {
    nlohmann::json node = {{"prefab", kind},
                           {"name", name},
                           {"transform", {{"position", {at.x, at.y, at.z}}, {"rotation", {0.0f, yaw, 0.0f}}}}};
    if (!components.empty()) node["components"] = components;
    ash::ContentError err;
    ash::GameObject* g = ash::Content::Get().Instantiate(ash::ViewOf(node), "test entity " + name, parent, err);
    if (!g) ash::Debug::Log(err.Line());
    return g;
}

}  // namespace ashtest
