// Shipped prefabs and levels write layers, layer masks and light modes by name: a number there is
// a value nobody can read at a glance or check against the layer table. Each file that holds one
// fails, naming the file, the place in it and the value; tools/namedlayers/namedlayers.py
// rewrites such a file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/core/JsonLib.h"
#include "engine/content/ContentError.h"
#include "engine/core/EnumNames.h"
#include "engine/core/Layers.h"
#include "game/base/LightMode.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

std::vector<std::string> ContentFiles() {
    std::vector<std::string> files;
    for (const char* folder : {"prefabs", "levels"})
        for (const auto& e : fs::directory_iterator(std::string(ASHFALLOW_SOURCE_DIR) + "/content/" + folder))
            if (e.path().extension() == ".json") files.push_back(std::string(folder) + "/" + e.path().filename().string());
    std::sort(files.begin(), files.end());
    return files;
}

bool IsLayerMaskKey(const std::string& key) {
    // The navigation agent's areaMask is a mask over navigation areas, not layers.
    return key.size() > 4 && key.compare(key.size() - 4, 4, "Mask") == 0 && key != "areaMask";
}

bool IsLightMode(const std::string& name) {
    game::LightMode m;
    return ash::EnumFromName(name, m);
}

void FindNumbers(const json& j, const std::string& where, std::vector<std::string>& faults) {
    if (j.is_array()) {
        for (size_t i = 0; i < j.size(); ++i) FindNumbers(j[i], where + "[" + std::to_string(i) + "]", faults);
        return;
    }
    if (!j.is_object()) return;
    for (auto it = j.begin(); it != j.end(); ++it) {
        const std::string& k = it.key();
        const json& v = it.value();
        const std::string at = where + "." + k;
        if (k == "layer") {
            if (!v.is_string())
                faults.push_back(at + " = " + v.dump() + " (write the layer's name)");
            else if (ash::Layers::NameToLayer(v.get<std::string>()) < 0)
                faults.push_back(at + " = " + v.dump() + " is not in layers.json");
        } else if (IsLayerMaskKey(k)) {
            if (!v.is_array()) {
                faults.push_back(at + " = " + v.dump() + " (write the mask as a list of layer names)");
            } else {
                for (const auto& n : v)
                    if (!n.is_string() || ash::Layers::NameToLayer(n.get<std::string>()) < 0)
                        faults.push_back(at + " holds " + n.dump() + ", not a name in layers.json");
            }
        } else if (k == "lightMode") {
            // (The kit's bindings name the field a level's mode goes to, as text.)
            if (v.is_number()) faults.push_back(at + " = " + v.dump() + " (\"lit\", \"dark\" or \"lightBackOn\")");
        } else if (k == "lightModes" && v.is_object()) {
            for (auto m = v.begin(); m != v.end(); ++m)
                if (!IsLightMode(m.key())) faults.push_back(at + " has the mode \"" + m.key() + "\"");
        }
        FindNumbers(v, at, faults);
    }
}

class NamedContent : public ::testing::TestWithParam<std::string> {};

TEST_P(NamedContent, LayersMasksAndLightModesAreWrittenByName) {
    const std::string path = std::string(ASHFALLOW_SOURCE_DIR) + "/content/" + GetParam();
    ash::Json file;
    ash::ContentError err;
    ASSERT_TRUE(ash::ReadJsonFile(path, file, err)) << err.Line();
    const json& j = ash::Lib(file);
    std::vector<std::string> faults;
    FindNumbers(j, "", faults);
    for (const auto& f : faults) ADD_FAILURE() << GetParam() << ": " << f;
}

INSTANTIATE_TEST_SUITE_P(Shipped, NamedContent, ::testing::ValuesIn(ContentFiles()), [](const auto& info) {
    std::string name = info.param;
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return name;
});

}  // namespace
