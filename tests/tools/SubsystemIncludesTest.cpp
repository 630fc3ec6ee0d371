// How the game's subsystem folders (game/core, game/humans, ...) include one another. The people
// and the zombies sit under the game manager: they reach it only through the small interfaces they
// declare themselves (HumanHost, FightRecord, ZombieWorld) and game/core answers, so neither folder
// includes core/ or anything above it. The test also prints the folders still including each other
// in a circle, with the includes that close it, for whoever untangles them next.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// One include of another subsystem's header: where it is written and what it names.
struct Edge {
    std::string file;     // game/<from>/File.cpp
    std::string header;   // game/<to>/Header.h
};
using Graph = std::map<std::string, std::map<std::string, std::vector<Edge>>>;

Graph ReadIncludes(const fs::path& game) {
    Graph g;
    const std::regex include(R"re(^\s*#\s*include\s*"game/([A-Za-z0-9_]+)/([^"]+)")re");
    for (const auto& dir : fs::directory_iterator(game)) {
        if (!dir.is_directory()) continue;
        const std::string from = dir.path().filename().string();
        g[from];
        for (const auto& f : fs::recursive_directory_iterator(dir.path())) {
            const std::string ext = f.path().extension().string();
            if (ext != ".h" && ext != ".cpp") continue;
            std::ifstream in(f.path());
            std::string line;
            std::smatch m;
            while (std::getline(in, line))
                if (std::regex_search(line, m, include) && m[1] != from)
                    g[from][m[1]].push_back({"game/" + from + "/" + f.path().filename().string(),
                                             "game/" + m[1].str() + "/" + m[2].str()});
        }
    }
    return g;
}

// Folders that reach each other through includes, by Tarjan's strongly connected components:
// only the components of more than one folder.
std::vector<std::set<std::string>> Tangles(const Graph& g) {
    std::map<std::string, int> index, low;
    std::vector<std::string> stack;
    std::set<std::string> onStack;
    std::vector<std::set<std::string>> out;
    int next = 0;
    std::function<void(const std::string&)> visit = [&](const std::string& v) {
        index[v] = low[v] = next++;
        stack.push_back(v);
        onStack.insert(v);
        if (auto it = g.find(v); it != g.end())
            for (const auto& [w, edges] : it->second) {
                if (!index.count(w)) {
                    visit(w);
                    low[v] = std::min(low[v], low[w]);
                } else if (onStack.count(w)) {
                    low[v] = std::min(low[v], index[w]);
                }
            }
        if (low[v] != index[v]) return;
        std::set<std::string> component;
        std::string w;
        do {
            w = stack.back();
            stack.pop_back();
            onStack.erase(w);
            component.insert(w);
        } while (w != v);
        if (component.size() > 1) out.push_back(component);
    };
    for (const auto& [v, edges] : g)
        if (!index.count(v)) visit(v);
    return out;
}

std::string Describe(const Graph& g, const std::set<std::string>& tangle) {
    std::string s;
    for (const std::string& from : tangle)
        for (const auto& [to, edges] : g.at(from))
            if (tangle.count(to)) {
                s += "  " + from + " -> " + to + ": " + std::to_string(edges.size()) + " includes, e.g. " +
                     edges.front().file + " (" + edges.front().header + ")\n";
            }
    return s;
}

TEST(SubsystemIncludes, PeopleAndZombiesIncludeNothingAboveThem) {
    const fs::path game = fs::path(ASHFALLOW_SOURCE) / "game";
    ASSERT_TRUE(fs::is_directory(game)) << game;
    const Graph g = ReadIncludes(game);
    ASSERT_TRUE(g.count("zombies") && g.count("humans") && g.count("core")) << "the subsystem folders were not found";
    const std::set<std::string> above = {"core", "ui", "ads", "story", "persistence"};
    for (const char* lower : {"humans", "zombies"})
        for (const auto& [to, edges] : g.at(lower))
            if (above.count(to))
                for (const Edge& e : edges) ADD_FAILURE() << e.file << " includes " << e.header;
    for (const auto& tangle : Tangles(g))
        std::cout << "folders including each other in a circle:\n" << Describe(g, tangle);
}

}  // namespace
