#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>

#include "engine/content/Content.h"
#include "game/core/LevelBuilder.h"
#include "game/core/LevelCheck.h"
#include "game/core/LevelFile.h"
#include "engine/core/ContentPath.h"
#include "engine/core/GameObject.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Transform.h"
#include "engine/nav/NavMesh.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "game/core/GameManagerScript.h"
#include "game/core/GameSetup.h"
#include "game/world/DoorScript.h"
#include "tests/support/ContentWithout.h"
#include "tests/support/EngineFixture.h"

namespace {

namespace fs = std::filesystem;

// A program of the build folder these tests run from, or empty when it is not built.
fs::path BuildTool(const char* name) {
    fs::path p = fs::canonical("/proc/self/exe").parent_path().parent_path() / name;
    return fs::exists(p) ? p : fs::path();
}

std::string TestLevel(const char* name) { return std::string(ASHFALLOW_SOURCE_DIR) + "/tests/levels/" + name; }

class LevelContentTest : public ashtest::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        game::RegisterGame();
    }
    std::vector<std::string> RootNames() {
        std::vector<std::string> names;
        for (auto* r : ash::SceneManager::GetActiveScene().GetRootGameObjects()) names.push_back(r->name);
        return names;
    }
    ash::Vector3 At(const char* path) {
        ash::GameObject* g = ash::GameObject::Find(path);
        EXPECT_TRUE(g) << path;
        return g ? g->transform()->position() : ash::Vector3{};
    }
};

TEST_F(LevelContentTest, LevelFileBuildsTheStandardRootsInPlaceOfItsLevel) {
    ASSERT_TRUE(game::StartRun(-1, TestLevel("doors.json")));
    EXPECT_EQ(ash::SceneManager::GetActiveScene().buildIndex, 1);
    // The first game manager of a run survives scene loads, so it has left the level's own roots.
    std::vector<std::string> roots = RootNames();
    ash::GameObject* manager = ash::GameObject::Find("GameManager");
    ASSERT_TRUE(manager);
    if (manager->sceneHandle() != ash::SceneManager::GetActiveScene().handle) roots.insert(roots.begin(), "GameManager");
    EXPECT_EQ(roots, (std::vector<std::string>{"GameManager", "AssetsHolder", "Canvas", "Characters", "Enviroment",
                                               "EnviromentStatic", "Directional Light", "Main Camera"}));
    for (const char* path : {"Characters/PlayerJason", "Canvas/GameMenuHandler", "Canvas/LevelText/Text",
                             "Canvas/ShopMenuButton/Text", "EnviromentStatic/NavMeshSurface", "EnviromentStatic/Ground",
                             "EnviromentStatic/Blood", "Enviroment/ExitDoor", "Enviroment/Key"})
        EXPECT_TRUE(ash::GameObject::Find(path)) << path;
    EXPECT_EQ(ash::GameObject::Find("Characters/PlayerEmily"), nullptr);
    EXPECT_TRUE(ash::GameObject::Find("Directional Light")->activeSelf());

    // Authored values: furniture from its prefab, walls with their collider sized by the map.
    ash::Transform* furniture = ash::GameObject::Find("Enviroment/Furniture")->transform();
    ASSERT_EQ(furniture->children().size(), 4u);  // shelf, bed, table, chair
    for (auto* f : furniture->children()) {
        EXPECT_EQ(f->gameObject()->tag, "furniture");
        ASSERT_TRUE(f->gameObject()->GetComponent<ash::Rigidbody>());
    }
    EXPECT_FLOAT_EQ(ash::GameObject::Find("Enviroment/Furniture/Table")->GetComponent<ash::Rigidbody>()->mass(), 25.0f);
    EXPECT_FLOAT_EQ(ash::GameObject::Find("Enviroment/Furniture/Chair")->GetComponent<ash::Rigidbody>()->mass(), 6.0f);
    ash::GameObject* wall = ash::GameObject::Find("EnviromentStatic/Walls/Wall");
    ASSERT_TRUE(wall);
    EXPECT_TRUE(wall->GetComponent<ash::BoxCollider>());
    EXPECT_EQ(wall->tag, "wall");
    // Four doors: two locked ones across, one across, one along the z axis. The lock lives on the
    // leaf the zombies hit, so the kit's strength must reach that child, not the door's root.
    ash::Transform* doors = ash::GameObject::Find("Enviroment/Doors")->transform();
    EXPECT_EQ(doors->children().size(), 4u);
    std::vector<float> locks;
    for (auto* d : doors->children())
        if (auto* leaf = d->Find("Leaf"))
            if (auto* script = leaf->gameObject()->GetComponent<game::DoorScript>()) locks.push_back(script->lockStrength);
    std::sort(locks.begin(), locks.end());
    EXPECT_EQ(locks, (std::vector<float>{0.0f, 0.0f, 1.0f, 60.0f}));  // the kit's lock and the level's own
    // Zombies see a living survivor by the "human" tag on its main collider.
    ash::GameObject* body = ash::GameObject::Find("Characters/PlayerJason/MainCollider");
    ASSERT_TRUE(body);
    EXPECT_EQ(body->tag, "human");
    EXPECT_FLOAT_EQ(At("Enviroment/Key").y, 0.5f);
}

TEST_F(LevelContentTest, NavigationMeshLeadsTheSurvivorToTheKeyAndTheExit) {
    ASSERT_TRUE(game::StartRun(-1, TestLevel("doors.json")));
    ash::Vector3 start = At("Characters/PlayerJason");
    for (const char* target : {"Enviroment/Key", "Enviroment/ExitDoor"}) {
        ash::Vector3 goal = At(target);
        goal.y = 0;
        ash::NavMeshHit hit;
        ASSERT_TRUE(ash::NavMesh::SamplePosition(goal, hit, 1.0f, -1)) << target;
        ash::NavMeshPath path;
        ASSERT_TRUE(ash::NavMesh::CalculatePath(start, hit.position, -1, path)) << target;
        EXPECT_EQ(path.status, ash::NavMeshPathStatus::PathComplete) << target;
    }
    // Inside a wall there is no mesh: the middle of the wall between the two lower rooms.
    ash::NavMeshHit hit;
    EXPECT_FALSE(ash::NavMesh::SamplePosition(ash::Vector3{3.25f, 0, 1.75f}, hit, 0.1f, -1));
}

TEST_F(LevelContentTest, DarkTwoSurvivorLevelAndPatrolRoutes) {
    ASSERT_TRUE(game::StartRun(-1, TestLevel("dark.json")));
    EXPECT_EQ(ash::SceneManager::GetActiveScene().buildIndex, 3);
    EXPECT_FALSE(ash::GameObject::Find("Directional Light"));  // switched off: Find sees active objects only
    ash::Transform* characters = ash::GameObject::Find("Characters")->transform();
    EXPECT_EQ(characters->GetChild(0)->gameObject()->name, "PlayerJason");
    EXPECT_EQ(characters->GetChild(1)->gameObject()->name, "PlayerEmily");
    EXPECT_TRUE(ash::GameObject::Find("Enviroment/Elevator"));
    // The level's values reached the game manager.
    auto* manager = ash::GameObject::Find("GameManager")->GetComponent<game::GameManagerScript>();
    ASSERT_TRUE(manager);
    EXPECT_EQ(manager->lightMode, game::LightMode::dark);
    EXPECT_TRUE(manager->twoPlayers);

    ASSERT_TRUE(game::StartRun(-1, TestLevel("patrol.json")));
    EXPECT_EQ(ash::SceneManager::GetActiveScene().buildIndex, 2);
    EXPECT_EQ(ash::GameObject::Find("Enviroment/Waypoints/Guard")->transform()->children().size(), 4u);
    // Cell (7, 4) of a 12-row map: x = 7.5 × 0.5, z = (12 − 4 − 0.5) × 0.5.
    ash::Vector3 corner = At("Enviroment/Waypoints/Guard/2");
    EXPECT_FLOAT_EQ(corner.x, 3.75f);
    EXPECT_FLOAT_EQ(corner.z, 3.75f);
    // The second zombie's route runs between the named marks.
    EXPECT_FLOAT_EQ(At("Enviroment/Waypoints/Zombie/1").z, At("Enviroment/Points/north").z);
    EXPECT_TRUE(ash::GameObject::Find("Characters/Nurse"));
}

TEST_F(LevelContentTest, EveryGameLevelPassesTheChecks) {
    game::LevelKit kit;
    ash::ContentError err;
    ASSERT_TRUE(game::ReadLevelKit(ash::ContentPath("levels/kit.json"), kit, err)) << err.Line();
    std::vector<std::string> files;
    static const std::regex numbered("[0-9]{3}\\.json");
    for (const auto& e : fs::directory_iterator(ash::ContentPath("levels")))
        if (std::regex_match(e.path().filename().string(), numbered)) files.push_back(e.path().string());
    for (const char* t : {"doors.json", "patrol.json", "dark.json"}) files.push_back(TestLevel(t));
    for (const auto& f : files) {
        game::LevelData level;
        ASSERT_TRUE(game::ReadLevelFile(f, kit, level, err)) << err.Line();
        for (const auto& fault : game::CheckLevel(level, kit, &ash::Content::Get().prefabs())) ADD_FAILURE() << fault.Line();
    }
}

// Every game level's exit sign hangs on the wall that holds the exit, facing the room: past both
// ends of the sign, on the room side, is floor (not a partition running up to the exit).
TEST_F(LevelContentTest, EveryExitSignFacesItsRoom) {
    game::LevelKit kit;
    ash::ContentError err;
    const std::string kitPath = ash::ContentPath("levels/kit.json");
    ASSERT_TRUE(game::ReadLevelKit(kitPath, kit, err)) << err.Line();
    static const std::regex numbered("[0-9]{3}\\.json");
    int checked = 0;
    for (const auto& e : fs::directory_iterator(ash::ContentPath("levels"))) {
        if (!std::regex_match(e.path().filename().string(), numbered)) continue;
        SCOPED_TRACE(e.path().filename().string());
        game::LevelData level;
        ASSERT_TRUE(game::ReadLevelFile(e.path().string(), kit, level, err)) << err.Line();
        ASSERT_TRUE(game::LoadLevelFile(e.path().string(), kitPath, err)) << err.Line();
        ash::GameObject* sign = ash::GameObject::Find("Enviroment/ExitDoor/ExitSign");
        if (!sign) continue;  // a level left by an elevator
        ash::Transform* t = sign->transform();
        const ash::Vector3 inward = t->forward() * -1.0f, along = t->right();
        const float half = t->lossyScale().x * 0.5f - 0.02f;
        for (float side : {-1.0f, 1.0f}) {
            // Half a metre into the room from the sign's end, at floor level.
            ash::Vector3 p = t->position() + along * (side * half) + inward * 0.5f;
            int c = static_cast<int>(std::floor(p.x / kit.cellSize));
            int r = static_cast<int>(std::floor(static_cast<float>(level.height()) - p.z / kit.cellSize));
            ASSERT_TRUE(c >= 0 && r >= 0 && c < level.width() && r < level.height());
            EXPECT_NE(level.Cell(c, r).kind, game::CellKind::kWall) << "the sign's end at column " << c << ", row " << r;
        }
        ++checked;
        for (auto* root : ash::SceneManager::GetActiveScene().GetRootGameObjects()) ash::DestroyImmediate(root);
    }
    EXPECT_GT(checked, 0);
}

struct Malformed {
    const char* label;
    std::string text;
    const char* problem;
};

class MalformedLevelTest : public LevelContentTest, public ::testing::WithParamInterface<Malformed> {};

// A malformed level is refused with exactly one log line naming the file and the problem, and leaves no objects.
TEST_P(MalformedLevelTest, IsRefusedWithOneLine) {
    std::string path = TempDir() + "/bad.json";
    std::ofstream(path) << GetParam().text;
    log.Clear();
    EXPECT_FALSE(game::StartRun(-1, path));
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].rfind(path + ": ", 0), 0u) << log.lines()[0];
    EXPECT_NE(log.lines()[0].find(GetParam().problem), std::string::npos) << log.lines()[0];
    EXPECT_TRUE(ash::SceneManager::GetActiveScene().GetRootGameObjects().empty());

    // The level checker fails on it too, with the same line.
    fs::path checker = BuildTool("levelcheck");
    if (checker.empty()) return;
    std::string out = TempDir() + "/check.txt";
    int status = std::system((checker.string() + " " + path + " > " + out + " 2>&1").c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    std::ifstream in(out);
    std::string first;
    std::getline(in, first);
    EXPECT_EQ(first, log.lines()[0]);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, MalformedLevelTest,
    ::testing::Values(
        Malformed{"bad_json", "{\"level\": 5,\n \"map\": [\"#XX#\"\n", "line 3"},
        Malformed{"unknown_legend_character", "{\"map\": [\n\"#XX#\",\n\"#J?#\",\n\"####\"]}",
                  "map row 2 (line 3), column 3: unknown map character '?'"},
        Malformed{"unknown_prefab", R"({"map": ["#XX#", "#J.#", "####"], "humans": [{"kind": "Robot", "at": [2, 1]}]})",
                  "humans[0]: unknown prefab \"Robot\""},
        Malformed{"unknown_field",
                  R"({"map": ["#XX#", "#J.#", "####"], "zombies": [{"kind": "Zombie", "at": [2, 1], "components": [{"type": "Rigidbody", "mas": 3}]}]})",
                  "Rigidbody has no field \"mas\""},
        Malformed{"missing_exit", R"({"map": ["####", "#J.#", "####"]})", "no way out"},
        Malformed{"unreachable_key",
                  R"({"map": ["#XX####", "#....##", "#J..#.#", "#######"], "pickups": [{"kind": "Key", "at": [5, 2]}]})",
                  "the key cannot be reached"}),
    [](const auto& info) { return std::string(info.param.label); });

// A level whose file is not in the content: a copy of the content without level 57.
constexpr int kUnbuilt = 57;

TEST_F(LevelContentTest, MissingLevelIsAClearError) {
    ashtest::PlayFromContentWithout content(TempDir(), {kUnbuilt});
    log.Clear();
    EXPECT_FALSE(game::StartRun(kUnbuilt, ""));
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_NE(log.lines()[0].find("levels/057.json: level 57 is missing"), std::string::npos) << log.lines()[0];
}

// The game program itself: a level it cannot load ends it with status 1 and no crash.
TEST_F(LevelContentTest, ProgramExitsWithStatusOneOnABadLevel) {
    fs::path exe = BuildTool("ashfallow");
    if (exe.empty()) GTEST_SKIP() << "ashfallow is not built next to the tests";
    std::string bad = TempDir() + "/bad.json";
    std::ofstream(bad) << R"({"map": ["####", "#J.#", "####"]})";
    ashtest::ContentWithout content(TempDir(), {kUnbuilt});
    std::string base = exe.string() + " --headless --seconds 0.1 --data-dir " + TempDir() + " ";
    for (const std::string& args : {"--level " + std::to_string(kUnbuilt), "--level-file " + bad}) {
        int status = std::system(("ASHFALLOW_CONTENT='" + content.root() + "' " + base + args + " > /dev/null 2>&1").c_str());
        ASSERT_TRUE(WIFEXITED(status)) << args;
        EXPECT_EQ(WEXITSTATUS(status), 1) << args;
    }
    EXPECT_EQ(WEXITSTATUS(std::system((base + "--level-file " + TestLevel("dark.json") + " > /dev/null 2>&1").c_str())), 0);
}

// The map renderer draws a level to a PNG of 16 pixels per cell.
TEST_F(LevelContentTest, MapRendererWritesThePicture) {
    fs::path tool = BuildTool("levelmap");
    if (tool.empty()) GTEST_SKIP() << "levelmap is not built next to the tests";
    std::string png = TempDir() + "/doors.png";
    ASSERT_EQ(std::system((tool.string() + " " + TestLevel("doors.json") + " " + png + " > /dev/null").c_str()), 0);
    std::ifstream in(png, std::ios::binary);
    unsigned char head[24] = {};
    in.read(reinterpret_cast<char*>(head), sizeof head);
    ASSERT_EQ(in.gcount(), 24);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(head) + 1, 3), "PNG");
    auto be32 = [&](int at) { return (head[at] << 24) | (head[at + 1] << 16) | (head[at + 2] << 8) | head[at + 3]; };
    EXPECT_EQ(be32(16), 14 * 16);  // width: 14 cells
    EXPECT_EQ(be32(20), 14 * 16);  // height: 14 rows
    // A level it cannot read gives status 1.
    EXPECT_NE(std::system((tool.string() + " /nonexistent.json " + png + " 2> /dev/null").c_str()), 0);
}

}  // namespace
