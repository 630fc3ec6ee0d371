// Level loading: a 30 m × 30 m level (60 × 60 cells of rooms and corridors) with 40 characters,
// from its text to a scene with colliders and its navigation mesh. Goal: at most 30 ms a load.

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "engine/content/Content.h"
#include "game/core/LevelBuilder.h"
#include "game/core/LevelCheck.h"
#include "game/core/LevelFile.h"
#include "engine/core/Engine.h"
#include "engine/core/Random.h"

namespace {

// Rooms of 12 × 12 cells with 2-cell doors between them, furniture in each room, the survivor at
// the bottom, 39 zombies and humans spread over the rooms.
std::string BigLevel() {
    const int n = 60;
    std::vector<std::string> map(n, std::string(n, '.'));
    for (int r = 0; r < n; ++r)
        for (int c = 0; c < n; ++c)
            if (r == 0 || c == 0 || r == n - 1 || c == n - 1 || r % 12 == 0 || c % 12 == 0) map[r][c] = '#';
    for (int r = 0; r < n - 1; r += 12)
        for (int c = 0; c < n - 1; c += 12) {
            if (r > 0) map[r][c + 5] = map[r][c + 6] = (c / 12) % 2 ? 'L' : 'D';
            if (c > 0) map[r + 5][c] = map[r + 6][c] = 'D';
            map[r + 3][c + 3] = map[r + 3][c + 4] = 't';
            map[r + 8][c + 8] = 'c';
        }
    map[0][29] = map[0][30] = 'X';
    map[n - 3][30] = 'J';
    nlohmann::json level = {{"level", 1}, {"map", map}};
    nlohmann::json zombies = nlohmann::json::array(), humans = nlohmann::json::array();
    for (int i = 0; i < 39; ++i) {
        int room = i % 25, r = (room / 5) * 12 + 6 + (i / 25) * 2, c = (room % 5) * 12 + 2 + (i / 25) * 2;
        nlohmann::json e = {{"kind", i % 4 == 3 ? "NPC" : "Zombie"}, {"at", {c, r}}};
        if (i % 4 != 3) e["waypoints"] = {{c, r}, {c + 6, r}, {c + 6, r - 3}};
        (i % 4 == 3 ? humans : zombies).push_back(e);
    }
    level["zombies"] = zombies;
    level["humans"] = humans;
    level["pickups"] = {{{"kind", "Key"}, {"at", {40, 40}}}};
    return level.dump();
}

// The bench's own kit and prefabs, made of engine components only (colliders, bodies, renderers,
// character models, the navigation surface), so it measures the engine's side of a load and does
// not follow the game's content.
const char* kKit = R"({
  "cellSize": 0.5, "agentRadius": 0.3, "keyPrefab": "Key", "buildNavMesh": true,
  "camera": {"fov": 60, "pitch": 70, "aspect": 0.5625, "margin": 0.5, "maxHeight": 1000},
  "survivors": ["PlayerJason"],
  "legend": {
    "#": {"kind": "wall", "prefab": "Wall", "height": 2.5}, ".": {"kind": "floor"},
    "D": {"kind": "door", "prefab": "Door"}, "L": {"kind": "door", "prefab": "Door", "locked": true, "strength": 30},
    "X": {"kind": "exit", "prefab": "Door"}, "t": {"kind": "furniture", "prefab": "Table"},
    "c": {"kind": "furniture", "prefab": "Chair"}, "J": {"kind": "survivor", "prefab": "Survivor", "name": "PlayerJason"}
  },
  "roots": [
    {"name": "GameManager"}, {"name": "AssetsHolder"}, {"name": "Canvas"}, {"name": "Characters"},
    {"name": "Enviroment", "children": [{"name": "Doors"}, {"name": "Furniture"}, {"name": "Waypoints"}]},
    {"name": "EnviromentStatic", "children": [{"name": "NavMeshSurface", "components": [{"type": "NavMeshSurface", "ignoredTags": ["door", "human", "humanBody", "zombie", "zombieBody"], "fixtureTags": ["furniture", "wall"]}]},
                                              {"prefab": "Ground", "name": "Ground"}, {"name": "Blood"}, {"name": "Walls"}]},
    {"name": "Directional Light", "components": [{"type": "Light", "lightType": 1}]},
    {"name": "Main Camera", "tag": "MainCamera", "components": [{"type": "Camera"}]}
  ],
  "places": {"walls": "EnviromentStatic/Walls", "ground": "EnviromentStatic/Ground", "doors": "Enviroment/Doors",
             "exit": "Enviroment", "furniture": "Enviroment/Furniture", "characters": "Characters",
             "pickups": "Enviroment", "waypoints": "Enviroment/Waypoints", "camera": "Main Camera"},
  "bindings": {"camera.fov": "Camera.fieldOfView"}
})";

const std::map<std::string, std::string> kPrefabs = {
    {"Wall", R"({"name": "Wall", "tag": "wall", "components": [{"type": "BoxCollider"},
               {"type": "MeshRenderer", "mesh": "Cube", "material": {"name": "Wall", "color": "#9a9ca6"}}]})"},
    {"Ground", R"({"name": "Ground", "children": [{"name": "Floor", "transform": {"position": [0, -0.05, 0],
                 "scale": [1, 0.1, 1]}, "components": [{"type": "BoxCollider"}, {"type": "MeshRenderer", "mesh": "Cube"}]}]})"},
    {"Door", R"({"name": "Door", "children": [{"name": "Leaf", "tag": "door", "children": [{"name": "Panel",
               "transform": {"position": [0.5, 1, 0], "scale": [0.96, 2, 0.08]},
               "components": [{"type": "MeshRenderer", "mesh": "Cube"}]}]}]})"},
    {"Table", R"({"name": "Table", "tag": "furniture", "components": [{"type": "Rigidbody", "mass": 25},
                {"type": "BoxCollider", "center": [0, 0.4, 0], "size": [1.2, 0.8, 0.72]},
                {"type": "MeshRenderer", "mesh": "Table"}]})"},
    {"Chair", R"({"prefab": "Table", "name": "Chair", "components": [{"type": "Rigidbody", "mass": 6},
                {"type": "BoxCollider", "size": [0.46, 1, 0.46]}, {"type": "MeshRenderer", "mesh": "Chair"}]})"},
    {"Survivor", R"({"name": "Survivor", "tag": "human", "components": [{"type": "Rigidbody", "mass": 70},
                   {"type": "CapsuleCollider"}, {"type": "HumanoidModel", "kind": "Male"}]})"},
    {"Zombie", R"({"name": "Zombie", "tag": "zombie", "components": [{"type": "Rigidbody", "mass": 70},
                 {"type": "CapsuleCollider"}, {"type": "NavMeshAgent"}, {"type": "HumanoidModel", "kind": "Zombie"}]})"},
    {"NPC", R"({"prefab": "Survivor", "name": "NPC", "components": [{"type": "NavMeshAgent"}]})"},
    {"Key", R"({"name": "Key", "tag": "equipment", "components": [{"type": "MeshRenderer", "mesh": "Cube"}]})"},
};

struct BenchContent {
    std::string prefabDir;
    game::LevelKit kit;

    BenchContent() {
        prefabDir = (std::filesystem::temp_directory_path() / ("ashfallow-content-bench-" + std::to_string(getpid()))).string();
        std::filesystem::create_directories(prefabDir);
        for (const auto& [name, text] : kPrefabs) std::ofstream(prefabDir + "/" + name + ".json") << text;
        ash::ContentError err;
        if (!game::ParseLevelKit(nlohmann::json::parse(kKit), "bench-kit.json", kit, err)) throw std::runtime_error(err.Line());
    }
    ~BenchContent() {
        std::error_code ec;
        std::filesystem::remove_all(prefabDir, ec);
    }
};

// Each iteration reads and builds `text` in a fresh engine.
void LoadEachIteration(benchmark::State& state, const std::string& text) {
    BenchContent content;
    const game::LevelKit& kit = content.kit;
    for (auto _ : state) {
        state.PauseTiming();
        ash::Engine::Reset();
        ash::Random::InitState(1);
        ash::InstallContent();
        ash::Content::Get().SetPrefabFolder(content.prefabDir);
        state.ResumeTiming();
        game::LevelData level;
        ash::ContentError err;
        if (!game::ParseLevel(text, "bench.json", kit, level, err) || !game::BuildLevel(level, kit, err)) {
            state.SkipWithError(err.Line().c_str());
            break;
        }
    }
    ash::Engine::Reset();
}

void BM_LoadLevel30x30With40Characters(benchmark::State& state) { LoadEachIteration(state, BigLevel()); }
BENCHMARK(BM_LoadLevel30x30With40Characters)->Unit(benchmark::kMillisecond);

// The checks alone (the level checker's cost per level).
void BM_CheckLevel30x30(benchmark::State& state) {
    const std::string text = BigLevel();
    BenchContent content;
    const game::LevelKit& kit = content.kit;
    game::LevelData level;
    ash::ContentError err;
    if (!game::ParseLevel(text, "bench.json", kit, level, err)) {
        state.SkipWithError(err.Line().c_str());
        return;
    }
    for (auto _ : state) benchmark::DoNotOptimize(game::CheckLevel(level, kit, nullptr));
}
BENCHMARK(BM_CheckLevel30x30)->Unit(benchmark::kMillisecond);

// Level files are shared between players: the most a file may ask for must still load at once.
// The limits at their worst: 256 zombies crowded into one room of a 24 × 24 map. Goal: at most
// 100 ms a load.
void BM_LoadLevelWith256ZombiesInOneRoom(benchmark::State& state) {
    std::vector<std::string> map(24, "#" + std::string(22, '.') + "#");
    map.front() = "###########XX###########";
    map.back() = std::string(24, '#');
    map[20][12] = 'J';
    nlohmann::json zombies = nlohmann::json::array();
    for (int i = 0; i < 256; ++i) zombies.push_back({{"kind", "Zombie"}, {"at", {3 + i % 4, 3 + i / 4 % 4}}});
    LoadEachIteration(state, nlohmann::json{{"map", map}, {"zombies", zombies}}.dump());
}
BENCHMARK(BM_LoadLevelWith256ZombiesInOneRoom)->Unit(benchmark::kMillisecond);

// A 5000 × 5000 map (25 MB) is refused before it is parsed. Goal: at most 5 ms (most of it the
// copy of the text handed over).
void BM_RefuseA5000x5000Map(benchmark::State& state) {
    std::string text = "{\"map\": [";
    for (int r = 0; r < 5000; ++r) text += (r ? ",\"" : "\"") + std::string(5000, r == 0 || r == 4999 ? '#' : '.') + "\"";
    text += "]}";
    BenchContent content;
    for (auto _ : state) {
        game::LevelData level;
        ash::ContentError err;
        if (game::ParseLevel(text, "bench.json", content.kit, level, err)) state.SkipWithError("the map was read");
    }
}
BENCHMARK(BM_RefuseA5000x5000Map)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
