#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/EnumNames.h"
#include "engine/core/GameObject.h"
#include "engine/core/Layers.h"
#include "engine/core/Ref.h"
#include "engine/math/Color.h"
#include "engine/math/Vector3.h"

namespace contenttest {

enum class Mood { calm = 0, angry = 1 };

// A component with one field of each kind content sets.
class Crate : public ash::Component {
    ASH_COMPONENT(Crate)
public:
    float mass = 1.0f;
    int count = 3;
    int kind = 0;  // written "type" in content
    std::string label = "crate";
    ash::Vector3 size{1, 1, 1};
    ash::Color tint{1, 1, 1, 1};
    std::vector<int> codes;
    ash::Ref<ash::GameObject> lid;        // an object of the same tree
    ash::Ref<ash::GameObject> spawnTemplate;  // an object template
    std::vector<ash::Ref<ash::GameObject>> route;
    ash::LayerMask hits;
    Mood mood = Mood::calm;
    bool awoken = false;

    void Awake() override { awoken = true; }
};

// Stands in for a game component that level values are bound to.
class Patroller : public ash::Component {
    ASH_COMPONENT(Patroller)
public:
    std::vector<ash::Ref<ash::GameObject>> waypoints;
    bool locked = false;
    float strength = 0.0f;
    int lightMode = 0;
    std::string head;
};

void RegisterTypes();

}  // namespace contenttest

template <>
struct ash::EnumNames<contenttest::Mood> {
    static constexpr std::pair<std::string_view, contenttest::Mood> entries[] = {{"calm", contenttest::Mood::calm},
                                                                                 {"angry", contenttest::Mood::angry}};
};
