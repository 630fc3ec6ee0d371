/*
 * Checks that the level canvas prefab holds the objects named in a path list. The prefab's JSON
 * tree is flattened into a set of slash-joined paths, and each listed path is looked up in it, so
 * extra objects in the prefab do no harm.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <string>

#include "engine/core/ContentPath.h"

namespace {

// Every object path of the level canvas the game finds, one per line, from the list file.
std::vector<std::string> CanvasPaths() {
    std::ifstream in(std::string(ASHFALLOW_SOURCE_DIR) + "/tests/engine/ui/canvas_paths.txt");
    std::vector<std::string> out;
    for (std::string line; std::getline(in, line);)
        if (!line.empty() && line[0] != '#') out.push_back(line);
    return out;
}

void Collect(const nlohmann::json& node, const std::string& prefix, std::set<std::string>& out) {
    // A node without a string name ends its branch: no path can be formed for it, so its children
    // are left out too.
    if (!node.is_object() || !node.contains("name") || !node["name"].is_string()) return;
    std::string path = prefix.empty() ? node["name"].get<std::string>() : prefix + "/" + node["name"].get<std::string>();
    out.insert(path);
    if (node.contains("children") && node["children"].is_array())
        for (const auto& c : node["children"]) Collect(c, path, out);
}

TEST(CanvasPrefab, HoldsEveryPathTheGameFinds) {
    auto paths = CanvasPaths();
    ASSERT_FALSE(paths.empty()) << "the path list did not load";
    std::string file = ash::ContentPath("prefabs/Canvas.json");
    if (!std::filesystem::exists(file)) GTEST_SKIP() << "no level canvas prefab yet at " << file;
    std::ifstream in(file);
    // The false turns exceptions off, so bad JSON gives a discarded value that the next line can
    // report.
    nlohmann::json root = nlohmann::json::parse(in, nullptr, false);
    ASSERT_FALSE(root.is_discarded()) << file << " is not valid JSON";
    std::set<std::string> have;
    Collect(root, "", have);
    for (const std::string& p : paths) EXPECT_TRUE(have.count(p)) << "missing " << p;
}

}  // namespace
