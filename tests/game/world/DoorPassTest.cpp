// Walking through the level's real doors: the kit's door prefab, the survivor and zombie prefabs,
// a level file built the way the authored levels are. A walker passes a closed door either way at
// a steady pace, a leaf never holds anyone, a lock stops zombies, and the survivor's own movement
// keeps its set speeds and stops when the stick is let go.
#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/core/Input.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics/Rigidbody.h"
#include "game/core/GameManagerScript.h"
#include "game/core/GameSetup.h"
#include "game/humans/PlayerScript.h"
#include "game/world/DoorScript.h"
#include "game/zombies/ZombieScript.h"
#include "tests/support/GameRunFixture.h"

namespace {

// Two rooms with one door across the wall between them (cells 4 and 5 of row 5: x 2..3 m, z 3..3.5 m).
// Row r of this 12-row map is at z = (11 - r) × 0.5 + 0.25, column c at x = c × 0.5 + 0.25.
constexpr float kDoorX = 2.5f;
constexpr float kDoorZ = 3.25f;

class DoorPass : public ashtest::GameRunTest {
protected:
    void TearDown() override {
        ash::Input::SetStickOverride(false);
        ashtest::GameRunTest::TearDown();
    }
    // The level with the survivor at `survivor` [column, row], the door `door` ("DD" or "LL"), and
    // zombies as given.
    void Start(std::vector<int> survivor, const std::string& doorCells = "DD", nlohmann::json zombies = nlohmann::json::array()) {
        std::vector<std::string> map = {"####XX####", "#........#", "#........#", "#........#", "#........#",
                                        "####" + doorCells + "####", "#........#", "#........#", "#........#",
                                        "#........#", "#........#", "##########"};
        map[survivor[1]][survivor[0]] = 'J';
        StartMap(map, zombies);
        if (HasFatalFailure()) return;
        door = ash::GameObject::Find("Enviroment/Doors")->transform()->children().at(0)->Find("Leaf")->gameObject()->GetComponent<game::DoorScript>();
        ASSERT_TRUE(door);
    }
    // Plays `map` with `zombies` as a level and finds the survivor.
    void StartMap(const std::vector<std::string>& map, const nlohmann::json& zombies = nlohmann::json::array()) {
        nlohmann::json level{{"map", map}, {"zombies", zombies}};
        std::string file = TempDir() + "/door.json";
        std::ofstream(file) << level.dump();
        ASSERT_TRUE(game::StartRun(1, file));
        Frames(2);
        jason = ash::GameObject::Find("Characters/PlayerJason");
        ASSERT_TRUE(jason);
        player = jason->GetComponent<game::PlayerScript>();
        body = jason->GetComponent<ash::Rigidbody>();
        ASSERT_TRUE(player && body);
    }
    float Z(const ash::GameObject* g) const { return g->transform()->position().z; }
    float FlatSpeed() const {
        ash::Vector3 v = body->velocity();
        return std::hypot(v.x, v.z);
    }
    // Seconds `who` takes from 1 m before the door's middle to 1 m past it (or -1 when it never gets
    // there in `limit` seconds), and the slowest pace over any half second of that stretch (m/s).
    struct Crossing {
        float seconds = -1.0f;
        float slowest = 0.0f;
    };
    Crossing Cross(const ash::GameObject* who, float direction, float limit) {
        Crossing c;
        const float from = kDoorZ - direction, to = kDoorZ + direction;
        auto past = [&](float mark) { return (Z(who) - mark) * direction >= 0.0f; };
        if (!Until(limit, [&] { return past(from); })) return c;
        const double start = ash::Time::time;
        std::vector<float> track;
        c.slowest = 1e9f;
        while (!past(to) && ash::Time::time - start < limit) {
            track.push_back(Z(who));
            if (track.size() > 30) c.slowest = std::min(c.slowest, std::fabs(track.back() - track[track.size() - 31]) * 2.0f);
            Frames(1);
        }
        if (past(to)) c.seconds = static_cast<float>(ash::Time::time - start);
        return c;
    }
    ash::GameObject* jason = nullptr;
    game::PlayerScript* player = nullptr;
    ash::Rigidbody* body = nullptr;
    game::DoorScript* door = nullptr;
};

struct WalkCase {
    const char* label;
    int column;       // 4: the hinge's half of the doorway, 5: the latch's half
    float direction;  // +1 walks north (away from the camera), -1 south
};

class SurvivorThroughDoor : public DoorPass, public ::testing::WithParamInterface<WalkCase> {};

// In starting shoes (flip-flops) walking is 0.9 m/s: the 2 m through the doorway take 2.2 s on open
// floor, and the leaf swinging aside costs at most a fifth more, with no stall on the way.
TEST_P(SurvivorThroughDoor, WalksThroughTheClosedDoorAtASteadyPace) {
    const WalkCase c = GetParam();
    Start({c.column, c.direction > 0 ? 9 : 1});
    ASSERT_FLOAT_EQ(player->speed, 0.6f);
    const float walk = player->speed * 1.5f;
    ash::Input::SetStickOverride(true, {0.0f, 0.45f * c.direction});
    Crossing x = Cross(jason, c.direction, 8.0f);
    ASSERT_GT(x.seconds, 0.0f) << "the survivor did not get through the door";
    EXPECT_LT(x.seconds, 2.0f / walk * 1.2f);
    EXPECT_GT(x.slowest, walk * 0.6f) << "the door held the survivor up";
    EXPECT_FALSE(player->anim->GetBool("isRunning"));
}

INSTANTIATE_TEST_SUITE_P(Ways, SurvivorThroughDoor,
                         ::testing::Values(WalkCase{"north_hinge_side", 4, 1}, WalkCase{"north_latch_side", 5, 1},
                                           WalkCase{"south_hinge_side", 4, -1}, WalkCase{"south_latch_side", 5, -1}),
                         [](const auto& info) { return std::string(info.param.label); });

class ZombieThroughDoor : public DoorPass, public ::testing::WithParamInterface<WalkCase> {};

// A plain zombie checking a point beyond the closed door walks through it at its walking speed,
// without stopping to batter it.
TEST_P(ZombieThroughDoor, WalksThroughTheClosedDoorAtASteadyPace) {
    const WalkCase c = GetParam();
    const bool north = c.direction > 0;
    nlohmann::json zombie{{"kind", "Zombie"},
                          {"name", "Walker"},
                          {"at", {c.column, north ? 9 : 1}},
                          {"rotation", north ? 0 : 180},
                          {"components", {{{"type", "ZombieScript"}, {"stayIdle", true}}}}};
    // The survivor stands behind the zombie, out of its cone.
    Start({north ? 8 : 1, north ? 10 : 1}, "DD", nlohmann::json::array({zombie}));
    ash::GameObject* walker = ash::GameObject::Find("Characters/Walker");
    ASSERT_TRUE(walker);
    auto* z = walker->GetComponent<game::ZombieScript>();
    z->CheckPosWalkTo(ash::Vector3(kDoorX, 0, kDoorZ + 2.5f * c.direction));
    Frames(30);
    ASSERT_TRUE(z->agent);
    const float walk = z->agent->speed;
    ASSERT_GT(walk, 0.5f);
    Crossing x = Cross(walker, c.direction, 10.0f);
    ASSERT_GT(x.seconds, 0.0f) << "the zombie did not get through the door";
    EXPECT_LT(x.seconds, 2.0f / walk * 1.25f);
    EXPECT_GT(x.slowest, walk * 0.6f) << "the door held the zombie up";
    EXPECT_NE(z->state, game::ZombieScript::State::obstacleBreak);
}

INSTANTIATE_TEST_SUITE_P(Ways, ZombieThroughDoor,
                         ::testing::Values(WalkCase{"north", 4, 1}, WalkCase{"south", 5, -1}),
                         [](const auto& info) { return std::string(info.param.label); });

// A door along z (in a wall that runs away from the camera), walked through east and west.
TEST_F(DoorPass, WalksThroughADoorAlongZEitherWay) {
    for (float direction : {1.0f, -1.0f}) {
        // The wall is column 9 (x 4.5..5 m), the door rows 4 and 5 (z 1.5..2.5 m).
        std::vector<std::string> map = {"####XX#########", "#........#....#", "#........#....#", "#........#....#",
                                        "#........D....#", "#........D....#", "#........#....#", "#........#....#",
                                        "###############"};
        map[5][direction > 0 ? 6 : 12] = 'J';
        StartMap(map);
        ASSERT_FALSE(HasFatalFailure());
        jason->transform()->SetPosition(ash::Vector3(4.75f - 1.5f * direction, 0, 2.0f));
        Frames(1);
        const float walk = player->speed * 1.5f;
        ash::Input::SetStickOverride(true, {0.45f * direction, 0.0f});
        auto x = [&] { return jason->transform()->position().x; };
        ASSERT_TRUE(Until(3.0f, [&] { return (x() - (4.75f - direction)) * direction >= 0; }));
        const double start = ash::Time::time;
        ASSERT_TRUE(Until(6.0f, [&] { return (x() - (4.75f + direction)) * direction >= 0; }))
            << "stuck at x " << x() << " going " << direction;
        EXPECT_LT(ash::Time::time - start, 2.0f / walk * 1.2f) << "going " << direction;
        ash::Input::SetStickOverride(false);
    }
}

// Half way through, the survivor stops in the doorway and the leaf swings back onto him; then he
// walks on (or turns back). The leaf gives way: he leaves at his walking speed either way.
TEST_F(DoorPass, ALeafSwingingBackNeverHoldsTheSurvivor) {
    for (float onward : {1.0f, -1.0f}) {
        Start({4, 9});
        ash::Input::SetStickOverride(true, {0.0f, 0.45f});
        ASSERT_TRUE(Until(6.0f, [&] { return Z(jason) > kDoorZ; }));
        ash::Input::SetStickOverride(true, {0.0f, 0.0f});
        Seconds(2.0f);  // the spring pulls the leaf back towards closed, onto him
        EXPECT_LT(FlatSpeed(), 0.05f) << "the leaf shoves the standing survivor about";
        ash::Input::SetStickOverride(true, {0.0f, 0.45f * onward});
        Seconds(0.5f);
        const float startZ = Z(jason);
        Seconds(1.0f);
        EXPECT_GT((Z(jason) - startZ) * onward, 0.9f * 0.75f) << "held in the doorway, going " << onward;
    }
}

// A locked door (the kit's "L") stops a zombie that wants to get past; the survivor opens it by
// walking into it (it swings his way and locks again behind him).
TEST_F(DoorPass, ALockStopsZombiesButOpensForTheSurvivor) {
    nlohmann::json zombie{{"kind", "Zombie"},
                          {"name", "Walker"},
                          {"at", {4, 9}},
                          {"rotation", 0},
                          {"components", {{{"type", "ZombieScript"}, {"stayIdle", true}}}}};
    Start({1, 1}, "LL", nlohmann::json::array({zombie}));
    ASSERT_GT(door->lockStrength, 0.0f);
    ash::GameObject* walker = ash::GameObject::Find("Characters/Walker");
    auto* z = walker->GetComponent<game::ZombieScript>();
    z->CheckPosWalkTo(ash::Vector3(kDoorX, 0, kDoorZ + 2.0f));
    Seconds(4.0f);
    EXPECT_LT(Z(walker), kDoorZ - 0.2f) << "the zombie went through a locked door";

    ash::GameObject::Find("Characters/PlayerJason")->transform()->SetPosition(ash::Vector3(2.25f, 0, 5.25f));
    ash::Input::SetStickOverride(true, {0.0f, -0.45f});
    EXPECT_TRUE(Until(6.0f, [&] { return Z(jason) < kDoorZ - 0.6f; })) << "the survivor could not open the locked door";
}

// On open floor the stick's speeds hold in full, and a released survivor is at rest within 0.15 s
// (his capsule is frictionless: nothing but the braking stops him).
TEST_F(DoorPass, WalkAndRunKeepTheirSpeedsAndAReleasedSurvivorStopsAtOnce) {
    for (float stick : {0.45f, 1.0f}) {
        Start({1, 6});
        const float set = player->speed * 1.5f * (stick > 0.5f ? 2.0f : 1.0f);
        ash::Input::SetStickOverride(true, {stick, 0.0f});
        Seconds(0.5f);
        const float x0 = jason->transform()->position().x;
        Seconds(1.0f);
        EXPECT_NEAR(jason->transform()->position().x - x0, set, set * 0.03f) << "stick " << stick;
        EXPECT_NEAR(FlatSpeed(), set, set * 0.02f);
        ash::Input::SetStickOverride(true, {0.0f, 0.0f});
        const double released = ash::Time::time;
        ASSERT_TRUE(Until(1.0f, [&] { return FlatSpeed() < 0.01f; }));
        EXPECT_LE(ash::Time::time - released, 0.15) << "stick " << stick;
        const float x1 = jason->transform()->position().x;
        Seconds(1.0f);
        EXPECT_NEAR(jason->transform()->position().x, x1, 0.01f) << "the released survivor slides on";
        EXPECT_FALSE(player->anim->GetBool("isWalking"));
        EXPECT_FALSE(player->anim->GetBool("isRunning"));
    }
}

}  // namespace
