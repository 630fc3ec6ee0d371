#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

#include <sys/stat.h>

#include "engine/content/Content.h"
#include "game/core/LevelBuilder.h"
#include "game/core/LevelCheck.h"
#include "game/core/LevelFile.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Transform.h"
#include "engine/math/Quaternion.h"
#include "engine/nav/NavMesh.h"
#include "tests/engine/content/ContentTestTypes.h"
#include "tests/support/EngineFixture.h"
#include "engine/core/JsonLib.h"

namespace {

using contenttest::Patroller;
using nlohmann::json;

// A kit of its own, so these tests do not follow the game's content.
constexpr const char* kKit = R"({
  "cellSize": 0.5, "agentRadius": 0.3, "keyPrefab": "Key",
  "camera": {"fov": 60, "pitch": 60, "aspect": 0.5625, "margin": 0.5, "maxHeight": 30},
  "survivors": ["PlayerJason", "PlayerEmily"],
  "legend": {
    "#": {"kind": "wall", "prefab": "Wall", "height": 2.5},
    ".": {"kind": "floor"},
    "D": {"kind": "door", "prefab": "Door"},
    "L": {"kind": "door", "prefab": "Door", "locked": true, "strength": 7},
    "X": {"kind": "exit", "prefab": "Door"},
    "V": {"kind": "elevator", "prefab": "Lift"},
    "W": {"kind": "switch", "prefab": "Wall"},
    "t": {"kind": "furniture", "prefab": "Table"},
    "J": {"kind": "survivor", "prefab": "Human", "name": "PlayerJason"},
    "E": {"kind": "survivor", "prefab": "Human", "name": "PlayerEmily"}
  },
  "roots": [
    {"name": "GameManager", "components": [{"type": "Patroller"}]},
    {"name": "Characters"},
    {"name": "Enviroment"},
    {"name": "EnviromentStatic", "children": [{"name": "NavMeshSurface", "components": [{"type": "NavMeshSurface", "ignoredTags": ["door", "human", "humanBody", "zombie", "zombieBody"], "fixtureTags": ["furniture", "wall"]}]},
                                              {"prefab": "Ground", "name": "Ground"}, {"name": "Blood"}]},
    {"name": "Directional Light"},
    {"name": "Main Camera"}
  ],
  "lightModes": {"1": [{"name": "Directional Light", "active": false}]},
  "places": {"walls": "EnviromentStatic/Walls", "ground": "EnviromentStatic/Ground", "doors": "Enviroment/Doors",
             "exit": "Enviroment", "characters": "Characters", "pickups": "Enviroment",
             "waypoints": "Enviroment/Waypoints", "camera": "Main Camera"},
  "bindings": {"lightMode": "GameManager:Patroller.lightMode", "door.locked": "Patroller.locked",
               "door.strength": "Patroller.strength", "zombie.waypoints": "Patroller.waypoints",
               "equipment": "Patroller"}
})";

// Two rooms: the survivor's below, the key's above behind a locked door, the exit at the top.
constexpr const char* kLevel = R"({
  "level": 4, "lightMode": "dark",
  "map": [
    "####XX####",
    "#........#",
    "#tt......#",
    "#........#",
    "####LL####",
    "#........#",
    "#...J....#",
    "##########"
  ],
  "zombies": [{"kind": "Zombie", "name": "Walker", "at": [2, 1], "rotation": 90, "waypoints": [[2, 1], [7, 1], [7, 3]]}],
  "humans": [{"kind": "Human", "name": "Nurse", "at": [7, 5], "equipment": {"head": "NurseCap"}}],
  "pickups": [{"kind": "Key", "at": [6, 2]}]
})";

// The level text with an entry set at its top.
std::string With(const std::string& key, const json& value) {
    json j = json::parse(kLevel);
    j[key] = value;
    return j.dump();
}

// The level text with one map row replaced.
std::string WithRow(int row, const std::string& cells) {
    json j = json::parse(kLevel);
    j["map"][static_cast<size_t>(row)] = cells;
    return j.dump(2);
}

class LevelTest : public ashtest::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        contenttest::RegisterTypes();
        std::string dir = TempDir() + "/prefabs";
        std::filesystem::create_directories(dir);
        auto write = [&](const char* name, const char* text) { std::ofstream(dir + "/" + name + ".json") << text; };
        write("Wall", R"({"name": "Wall", "tag": "wall", "components": [{"type": "BoxCollider"}]})");
        write("Ground", R"({"name": "Ground", "children": [{"name": "Floor", "transform": {"position": [0, -0.05, 0],
                            "scale": [1, 0.1, 1]}, "components": [{"type": "BoxCollider"}]}]})");
        write("Door", R"({"name": "Door", "components": [{"type": "Patroller"}], "children": [{"name": "Leaf", "tag": "door"}]})");
        write("Lift", R"({"name": "Lift"})");
        write("Table", R"({"name": "Table", "tag": "furniture"})");
        write("Human", R"({"name": "Human", "tag": "human", "components": [{"type": "Patroller"}]})");
        write("Zombie", R"({"name": "Zombie", "tag": "zombie", "components": [{"type": "Patroller"}]})");
        write("Key", R"({"name": "Key", "tag": "equipment"})");
        ash::Content::Get().SetPrefabFolder(dir);
        ash::ContentError err;
        ASSERT_TRUE(game::ParseLevelKit(ash::Json::Parse(kKit), "kit.json", kit, err)) << err.Line();
    }

    bool Parse(const std::string& text, game::LevelData& level, ash::ContentError& err) {
        return game::ParseLevel(text, "level.json", kit, level, err);
    }

    game::LevelKit kit;
};

TEST_F(LevelTest, BuildsTheRootsAndEverythingTheMapAndListsPlace) {
    game::LevelData level;
    ash::ContentError err;
    ASSERT_TRUE(Parse(kLevel, level, err)) << err.Line();
    ASSERT_TRUE(game::BuildLevel(level, kit, err)) << err.Line();

    std::vector<std::string> roots;
    for (auto* r : ash::SceneManager::GetActiveScene().GetRootGameObjects()) roots.push_back(r->name);
    EXPECT_EQ(roots, (std::vector<std::string>{"GameManager", "Characters", "Enviroment", "EnviromentStatic",
                                               "Directional Light", "Main Camera"}));
    // Dark level: the light mode's override switched the sun off and the value reached the manager.
    auto* light = ash::SceneManager::GetActiveScene().GetRootGameObjects()[4];
    EXPECT_FALSE(light->activeSelf());
    EXPECT_EQ(ash::GameObject::Find("GameManager")->GetComponent<Patroller>()->lightMode, 1);

    // Survivor: at the centre of cell (4, 6): x = 4.5 × 0.5, z = (8 − 6 − 0.5) × 0.5.
    ash::GameObject* jason = ash::GameObject::Find("Characters/PlayerJason");
    ASSERT_TRUE(jason);
    EXPECT_FLOAT_EQ(jason->transform()->position().x, 2.25f);
    EXPECT_FLOAT_EQ(jason->transform()->position().z, 0.75f);
    EXPECT_EQ(jason->transform()->GetSiblingIndex(), 0);

    // The zombie's route became waypoint objects its component refers to, in order.
    auto* walker = ash::GameObject::Find("Characters/Walker");
    ASSERT_TRUE(walker);
    EXPECT_NEAR(walker->transform()->eulerAngles().y, 90.0f, 1e-3);
    const auto& route = walker->GetComponent<Patroller>()->waypoints;
    ASSERT_EQ(route.size(), 3u);
    EXPECT_EQ(route[1].Get(), ash::GameObject::Find("Enviroment/Waypoints/Walker/1"));
    EXPECT_FLOAT_EQ(route[1]->transform()->position().x, 3.75f);
    EXPECT_EQ(ash::GameObject::Find("Characters/Nurse")->GetComponent<Patroller>()->head, "NurseCap");

    // The locked door carries its strength; it stands in a wall along x, so it is not turned.
    ash::Transform* doors = ash::GameObject::Find("Enviroment/Doors")->transform();
    ASSERT_EQ(doors->children().size(), 1u);
    auto* lock = doors->GetChild(0)->gameObject()->GetComponent<Patroller>();
    EXPECT_TRUE(lock->locked);
    EXPECT_FLOAT_EQ(lock->strength, 7.0f);
    EXPECT_FLOAT_EQ(doors->GetChild(0)->position().x, 2.5f);
    EXPECT_NEAR(doors->GetChild(0)->eulerAngles().y, 0.0f, 1e-3);
    // The exit is a plain door, unlocked.
    ash::GameObject* exit = ash::GameObject::Find("Enviroment/Door");
    ASSERT_TRUE(exit);
    EXPECT_FALSE(exit->GetComponent<Patroller>()->locked);

    // Pickups stand at pickup height.
    ash::GameObject* key = ash::GameObject::Find("Enviroment/Key");
    ASSERT_TRUE(key);
    EXPECT_FLOAT_EQ(key->transform()->position().y, 0.5f);

    // Walls are merged into boxes: the top and bottom rows, each side's stacked runs.
    ash::Transform* walls = ash::GameObject::Find("EnviromentStatic/Walls")->transform();
    EXPECT_LT(walls->children().size(), 14u);
    float covered = 0;
    for (auto* w : walls->children()) covered += w->localScale().x * w->localScale().z;
    int wallCells = 0;
    for (const auto& row : level.map)
        for (char c : row) wallCells += c == '#';
    EXPECT_FLOAT_EQ(covered, wallCells * 0.25f);
    EXPECT_FLOAT_EQ(ash::GameObject::Find("EnviromentStatic/Ground")->transform()->localScale().x, 5.0f);
}

// Loading builds the navigation mesh when the kit asks for it: the survivor walks through the locked
// door's opening (door leaves are no obstacles to the mesh) to the key's room, never into a wall.
TEST_F(LevelTest, LoadingBuildsTheNavigationMeshWhenAsked) {
    for (bool build : {false, true}) {
        ash::Engine::Reset();
        contenttest::RegisterTypes();
        ash::Content::Get().SetPrefabFolder(TempDir() + "/prefabs");
        kit.buildNavMesh = build;
        game::LevelData level;
        ash::ContentError err;
        ASSERT_TRUE(Parse(kLevel, level, err)) << err.Line();
        ASSERT_TRUE(game::BuildLevel(level, kit, err)) << err.Line();
        ash::NavMeshHit hit;
        bool onMesh = ash::NavMesh::SamplePosition(ash::Vector3{2.25f, 0, 0.75f}, hit, 0.5f, -1);
        EXPECT_EQ(onMesh, build);
        if (!build) continue;
        ash::NavMeshPath path;
        ASSERT_TRUE(ash::NavMesh::CalculatePath(hit.position, ash::Vector3{3.25f, 0, 2.75f}, -1, path));
        EXPECT_EQ(path.status, ash::NavMeshPathStatus::PathComplete);
        EXPECT_FALSE(ash::NavMesh::SamplePosition(ash::Vector3{1.0f, 0, 1.75f}, hit, 0.1f, -1));  // the wall
    }
}

TEST_F(LevelTest, DoorInAWallAlongZIsTurned) {
    game::LevelData level;
    ash::ContentError err;
    std::string text = R"({"map": [
      "#######",
      "#..#..#",
      "#..D..X",
      "#J.D..X",
      "#######"]})";
    ASSERT_TRUE(Parse(text, level, err)) << err.Line();
    ASSERT_TRUE(game::BuildLevel(level, kit, err)) << err.Line();
    ash::Transform* door = ash::GameObject::Find("Enviroment/Doors")->transform()->GetChild(0);
    EXPECT_NEAR(door->eulerAngles().y, 90.0f, 1e-3);
    EXPECT_FLOAT_EQ(door->position().z, 1.0f);  // between rows 2 and 3
}

// Floor drawn with a prefab is decor: one piece per group of cells, in the group's middle, turned as
// the legend says; the cells stay floor, so the way to the exit still counts them walkable.
TEST_F(LevelTest, FloorWithAPrefabIsDecorThatBlocksNothing) {
    std::ofstream(TempDir() + "/prefabs/Puddle.json") << R"({"name": "Puddle"})";
    game::LevelData level;
    ash::ContentError err;
    std::string text = R"({"legend": {"~": {"kind": "floor", "prefab": "Puddle", "rotation": 90}},
      "map": [
      "###XX###",
      "#......#",
      "#~~~~~~#",
      "#~~~~~~#",
      "#...J.~#",
      "########"]})";
    ASSERT_TRUE(Parse(text, level, err)) << err.Line();
    EXPECT_TRUE(game::CheckLevel(level, kit, nullptr).empty());
    ASSERT_TRUE(game::BuildLevel(level, kit, err)) << err.Line();
    ash::GameObject* decor = ash::GameObject::Find("EnviromentStatic/Decor");
    ASSERT_TRUE(decor);
    ASSERT_EQ(decor->transform()->children().size(), 1u);  // the puddle's cells touch: one piece
    ash::Transform* puddle = decor->transform()->GetChild(0);
    EXPECT_EQ(puddle->gameObject()->name, "Puddle");
    // Columns 1 to 6, rows 2 to 4: centre (3.5, 3) → x = 4 × 0.5, z = (6 − 3 − 0.5) × 0.5.
    EXPECT_FLOAT_EQ(puddle->position().x, 2.0f);
    EXPECT_FLOAT_EQ(puddle->position().z, 1.25f);
    EXPECT_NEAR(puddle->eulerAngles().y, 90.0f, 1e-3);
}

TEST_F(LevelTest, CameraFramesTheWholeMap) {
    game::LevelData level;
    ash::ContentError err;
    ASSERT_TRUE(Parse(kLevel, level, err)) << err.Line();
    game::LevelCameraPose pose = game::FrameLevel(level, kit);
    ASSERT_TRUE(pose.fits);
    ash::Quaternion inv = ash::Quaternion::Inverse(ash::Quaternion::Euler(pose.eulerAngles));
    float tanV = std::tan(30.0f * 3.14159265f / 180.0f), tanH = tanV * 0.5625f;
    // The floor's corners and the tops of the walls above them (2.5 m) are all in view.
    for (float x : {0.0f, 5.0f})
        for (float z : {0.0f, 4.0f})
            for (float y : {0.0f, 2.5f}) {
                ash::Vector3 p = inv * (ash::Vector3{x, y, z} - pose.position);
                ASSERT_GT(p.z, 0.0f);
                EXPECT_LE(std::abs(p.x / p.z), tanH + 1e-4f) << x << "," << y << "," << z;
                EXPECT_LE(std::abs(p.y / p.z), tanV + 1e-4f) << x << "," << y << "," << z;
            }
    // A map eight times wider than the portrait view allows is refused.
    json wide = json::parse(kLevel);
    for (auto& row : wide["map"]) row = row.get<std::string>() + std::string(70, row.get<std::string>().back());
    ASSERT_TRUE(Parse(wide.dump(), level, err)) << err.Line();
    EXPECT_FALSE(game::FrameLevel(level, kit).fits);
}

struct BadLevel {
    const char* label;
    std::string text;
    const char* where;
    const char* problem;
};

class BadLevelTest : public LevelTest, public ::testing::WithParamInterface<BadLevel> {};

// Each fault is refused with one line naming the file, the place and the problem, and builds nothing.
TEST_P(BadLevelTest, IsRefused) {
    const BadLevel& c = GetParam();
    game::LevelData level;
    ash::ContentError err;
    bool parsed = Parse(c.text, level, err);
    if (parsed) {
        std::vector<ash::ContentError> faults = game::CheckLevel(level, kit, &ash::Content::Get().prefabs());
        ASSERT_FALSE(faults.empty());
        EXPECT_FALSE(game::BuildLevel(level, kit, err));
        EXPECT_EQ(err.Line(), faults.front().Line());
        EXPECT_TRUE(ash::SceneManager::GetActiveScene().GetRootGameObjects().empty());
    }
    std::string line = err.Line();
    EXPECT_EQ(line.rfind("level.json: ", 0), 0u) << line;
    EXPECT_NE(line.find(c.where), std::string::npos) << line;
    EXPECT_NE(line.find(c.problem), std::string::npos) << line;
}

INSTANTIATE_TEST_SUITE_P(
    Faults, BadLevelTest,
    ::testing::Values(
        BadLevel{"bad_json", "{\n  \"map\": [\"##\"\n  \"x\": 1\n}", "line 3", "bad JSON"},
        BadLevel{"unknown_legend_character", WithRow(3, "#...Q....#"), "map row 4",
                 "unknown map character 'Q'"},
        BadLevel{"ragged_row", WithRow(2, "#..tt...#"), "map row 3", "row has 9 cells"},
        BadLevel{"unknown_prefab", R"({"map": ["#XX#", "#J.#", "####"], "zombies": [{"kind": "Ghoul", "at": [2, 1]}]})",
                 "zombies[0]", "unknown prefab \"Ghoul\""},
        BadLevel{"unknown_entry", R"({"map": ["#XX#", "#J.#", "####"], "zombies": [{"kind": "Zombie", "at": [2, 1], "speeed": 2}]})",
                 "zombies[0]", "unknown entry \"speeed\""},
        BadLevel{"unknown_mark", R"({"map": ["#XX#", "#J.#", "####"], "pickups": [{"kind": "Key", "at": "desk"}]})",
                 "pickups[0].at", "no mark \"desk\""},
        BadLevel{"missing_exit", WithRow(0, "##########"), "map", "no way out"},
        BadLevel{"no_survivor", WithRow(6, "#........#"), "map", "no survivor"},
        // A wall closes the key's room from the side of the locked door.
        BadLevel{"unreachable_key", R"({"map": [
            "####XX####",
            "#......#.#",
            "#......#.#",
            "#......#.#",
            "####LL####",
            "#........#",
            "#...J....#",
            "##########"], "pickups": [{"kind": "Key", "at": [8, 2]}]})",
                 "map row 3 (line 4), column 9", "the key cannot be reached"},
        // Half a metre is too narrow for a human.
        BadLevel{"narrow_gap",
                 R"({"map": ["####XX####", "#........#", "#........#", "####.#####", "#........#", "#...J....#",
                             "#........#", "##########"]})",
                 "map row 1", "the way out cannot be reached"},
        BadLevel{"entity_in_wall", R"({"map": ["#XX#", "#J.#", "####"], "zombies": [{"kind": "Zombie", "at": [0, 1]}]})",
                 "zombies[0]", "inside a wall"},
        BadLevel{"too_wide_for_camera",
                 "{\"map\": [\"" + std::string(80, '#') + "\", \"#J" + std::string(76, '.') + "XX\", \"" +
                     std::string(80, '#') + "\"]}",
                 "map", "does not fit the portrait camera"},
        BadLevel{"bad_light_mode", R"({"lightMode": 4, "map": ["#XX#", "#J.#", "####"]})", "lightMode", "must be \"lit\""},
        BadLevel{"unknown_light_mode", R"({"lightMode": "gloom", "map": ["#XX#", "#J.#", "####"]})", "lightMode",
                 "must be \"lit\", \"dark\" or \"lightBackOn\""},
        // Level files are shared between players: numbers out of range, nesting and size past the
        // limits are refused at once, without a crash, a wrap-around or a long wait.
        BadLevel{"number_beyond_a_double", R"({"comment": 1e400, "map": ["#XX#", "#J.#", "####"]})", "", "number overflow"},
        BadLevel{"level_past_an_int", With("level", 4294967299ull), "level", "from 1 to 110"},
        BadLevel{"place_beyond_a_float", R"({"map": ["#XX#", "#J.#", "####"], "zombies": [{"kind": "Zombie", "at": [1e308, 3]}]})",
                 "zombies[0].at", "outside the map"},
        BadLevel{"place_beyond_an_int", R"({"map": ["#XX#", "#J.#", "####"], "zombies": [{"kind": "Zombie", "at": [3e9, 1]}]})",
                 "zombies[0].at", "outside the map"},
        BadLevel{"rotation_beyond_a_float", R"({"map": ["#XX#", "#J.#", "####"], "zombies": [{"kind": "Zombie", "at": [2, 1], "rotation": 1e300}]})",
                 "zombies[0]", "must be degrees"},
        BadLevel{"children_nested_20000_deep",
                 "{\"map\": [\"#XX#\", \"#J.#\", \"####\"], \"story\": [{\"name\": \"S\", " +
                     [] {
                         std::string s;
                         for (int i = 0; i < 20000; ++i) s += "\"children\": [{\"name\": \"c\", ";
                         s += "\"tag\": \"x\"";
                         for (int i = 0; i < 20000; ++i) s += "}]";
                         return s;
                     }() + "}]}",
                 "", "nest deeper than 64"},
        BadLevel{"map_too_wide", With("map", json::array({std::string(300, '#'), "#J" + std::string(296, '.') + "X#",
                                                          std::string(300, '#')})),
                 "map", "at most 256"},
        BadLevel{"map_too_deep", With("map", json(std::vector<std::string>(300, "#J.X#"))), "map", "at most 256"},
        BadLevel{"too_many_entities",
                 With("zombies", json(std::vector<json>(300, json{{"kind", "Zombie"}, {"at", {2, 1}}}))), "zombies",
                 "more than 256"},
        BadLevel{"too_many_waypoints",
                 With("zombies", json::array({json{{"kind", "Zombie"}, {"at", {2, 1}},
                                                   {"waypoints", std::vector<json>(100, json{2, 1})}}})),
                 "zombies[0]", "more than 64 waypoints"},
        BadLevel{"file_too_large", With("comment", std::string(2 << 20, 'x')), "", "too large"}),
    [](const auto& info) { return std::string(info.param.label); });

// Ways out and switches: a locked door gives way (the survivor carries the key); an elevator is a
// way out only through its doorway into its inside area, and only drawn as a whole block.
struct WayOut {
    const char* label;
    const char* map;
    const char* problem;  // empty: the level is fine
};

class LevelWayOut : public LevelTest, public ::testing::WithParamInterface<WayOut> {};

TEST_P(LevelWayOut, IsCheckedFromTheSurvivorsStart) {
    game::LevelData level;
    ash::ContentError err;
    ASSERT_TRUE(Parse(std::string(R"({"map": )") + GetParam().map + "}", level, err)) << err.Line();
    auto errors = game::CheckLevel(level, kit, &ash::Content::Get().prefabs());
    const std::string problem = GetParam().problem;
    if (problem.empty()) {
        for (const auto& e : errors) ADD_FAILURE() << e.Line();
        return;
    }
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].Line().find(problem), std::string::npos) << errors[0].Line();
}

INSTANTIATE_TEST_SUITE_P(
    Maps, LevelWayOut,
    ::testing::Values(
        WayOut{"exit_behind_a_locked_door", R"(["#XX#", "#..#", "#LL#", "#J.#", "####"])", ""},
        WayOut{"no_exit_no_elevator", R"(["####", "#..#", "#LL#", "#J.#", "####"])", "no way out"},
        WayOut{"elevator_over_a_floor", R"(["#########", "#VVVVVVV#", "#VVVVVVV#", "#VVVVVVV#", "#VVVVVVV#", "#.......#", "#...J...#", "#########"])", ""},
        WayOut{"elevator_doors_onto_a_wall", R"(["#########", "#VVVVVVV#", "#VVVVVVV#", "#VVVVVVV#", "#VVVVVVV#", "#########", "#...J...#", "#.......#", "#########"])", "cannot be reached"},
        WayOut{"elevator_behind_its_back", R"(["#########", "#...J...#", "#.......#", "#VVVVVVV#", "#VVVVVVV#", "#VVVVVVV#", "#VVVVVVV#", "#########"])", "cannot be reached"},
        WayOut{"elevator_too_small", R"(["#XX#", "#..#", "#J.#", "#VV#", "####"])", "7 cells across and 4 deep"},
        WayOut{"switch_in_reach", R"(["#XX#", "W..#", "#J.#", "####"])", ""},
        WayOut{"switch_walled_off", R"(["#XX##", "#..#W", "#J.##", "#####"])", "light switch cannot be reached"}),
    [](const auto& info) { return std::string(info.param.label); });

}  // namespace

namespace {

// Field values the level sets on its prefabs are held to the field's type: a number no float or
// int can hold refuses the level (a float-to-int conversion out of range is undefined behaviour).
TEST_F(LevelTest, FieldValuesOutOfTheirTypesRangeRefuseTheLevel) {
    for (const char* value : {"1e300", "-1e39", "4294967299"}) {
        const char* field = std::string(value) == "4294967299" ? "lightMode" : "strength";
        std::string text = std::string(R"({"map": ["#XX#", "#J.#", "####"], "zombies": [{"kind": "Zombie", "at": [2, 1],
            "components": [{"type": "Patroller", ")") + field + "\": " + value + "}]}]}";
        game::LevelData level;
        ash::ContentError err;
        ASSERT_TRUE(Parse(text, level, err)) << err.Line();
        EXPECT_FALSE(game::BuildLevel(level, kit, err)) << value;
        EXPECT_NE(err.Line().find(std::string("Patroller.") + field + ": the "), std::string::npos) << err.Line();
        EXPECT_NE(err.Line().find("out of range"), std::string::npos) << err.Line();
        EXPECT_TRUE(ash::SceneManager::GetActiveScene().GetRootGameObjects().empty());
    }
}

// Prefabs the level names inside its entities can multiply what it builds far beyond its size:
// past the budget nothing is built.
TEST_F(LevelTest, ALevelBuildingTooManyObjectsIsRefused) {
    json zombie{{"kind", "Zombie"}, {"at", {2, 1}}, {"children", std::vector<json>(800, json{{"prefab", "Door"}})}};
    std::string text = json{{"map", {"#XX#", "#J.#", "####"}}, {"zombies", std::vector<json>(4, zombie)}}.dump();
    game::LevelData level;
    ash::ContentError err;
    ASSERT_TRUE(Parse(text, level, err)) << err.Line();
    EXPECT_FALSE(game::BuildLevel(level, kit, err));
    EXPECT_NE(err.Line().find("builds more than 5000 objects"), std::string::npos) << err.Line();
    EXPECT_TRUE(ash::SceneManager::GetActiveScene().GetRootGameObjects().empty());
}

// Only regular files are read: a device that never ends, a pipe with no writer (which would block
// a plain open for ever) and a folder are refused at once.
TEST_F(LevelTest, OnlyRegularFilesAreRead) {
    const std::string fifo = TempDir() + "/level.fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    for (const std::string& path : {std::string("/dev/zero"), fifo, TempDir()}) {
        game::LevelData level;
        ash::ContentError err;
        EXPECT_FALSE(game::ReadLevelFile(path, kit, level, err)) << path;
        EXPECT_EQ(err.file, path);
        EXPECT_TRUE(err.problem.find("not a regular file") != std::string::npos ||
                    err.problem.find("folder") != std::string::npos)
            << err.Line();
        ash::Json j;
        EXPECT_FALSE(ash::ReadJsonFile(path, j, err)) << path;
    }
    const std::string big = TempDir() + "/big.json";
    std::ofstream(big) << std::string(game::kMaxLevelFileBytes + 1, ' ');
    game::LevelData level;
    ash::ContentError err;
    EXPECT_FALSE(game::ReadLevelFile(big, kit, level, err));
    EXPECT_NE(err.problem.find("too large"), std::string::npos) << err.Line();
}

}  // namespace
