// Every authored level is won by a player who walks: the kept input timelines
// (tests/levels/levelNNN_win.json) replayed through the real level files, prefabs and managers
// reach the win menu whatever the zombies' dice say, and never press the stick far enough to run.
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/ContentPath.h"
#include "engine/core/GameObject.h"
#include "engine/core/Input.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/render/InputTimeline.h"
#include "game/core/AssetsHolder.h"
#include "game/core/GameManagerScript.h"
#include "game/core/GameSetup.h"
#include "game/humans/PlayerScript.h"
#include "tests/support/GameRunFixture.h"

namespace {

std::filesystem::path TimelineFile(int level) {
    char name[32];
    std::snprintf(name, sizeof name, "level%03d_win.json", level);
    return std::filesystem::path(ash::ContentPath("levels/kit.json")).parent_path().parent_path().parent_path() / "tests/levels" /
           name;
}

bool Won() {
    game::GameManagerScript* gm = game::GameManagerScript::instance();
    return gm && gm->AH && gm->AH->winMenuObj && gm->AH->winMenuObj->activeSelf();
}

// A walking route: world metres to walk to in turn, with a stand of `wait` seconds on arrival; or,
// with `seconds` set, a walk that long along the direction (x, z), e.g. into a wall to slide along
// it, which takes out whatever drift the replay has gathered.
struct Leg {
    float x, z;
    float wait = 0.0f;
    float seconds = 0.0f;
};
struct Route {
    int level;
    std::vector<Leg> legs;
};

// The routes the timelines were recorded from (see the recorder below). Each keeps out of the
// zombies' cones and walking earshot (2.75 m in flip-flops) whatever their patrol pauses.
const std::vector<Route>& Routes() {
    static const std::vector<Route> routes = {
        {1, {{5.5f, 4.4f}, {5.5f, 6.2f}, {6.25f, 6.25f}, {3.0f, 7.3f}, {3.0f, 9.3f}, {2.6f, 11.8f}, {2.5f, 13.6f}, {2.25f, 14.25f},
             {3.0f, 15.9f}, {3.0f, 17.7f}, {0.1f, 1.0f, 0, 1.0f}, {1.0f, 0.3f, 0, 6.0f}}},
        {2, {{5.25f, 2.25f}, {10.25f, 4.25f}, {2.5f, 2.4f}, {2.5f, 4.2f}, {2.75f, 5.75f},
             // into the west wall and up it to the hall's door, through, and the same to the lock
             {-1, 0, 0, 2.5f}, {0, 1, 0, 2.5f}, {1, 0, 0, 0.78f}, {0, 1, 0, 2.6f},
             {-1, 0, 0, 1.5f}, {0, 1, 0, 3.0f}, {1, 0, 0, 1.89f}, {0, 1, 0, 4.0f}, {-1, 0.2f, 0, 2.0f}}},
        {3, {{9.25f, 2.25f}, {8.0f, 2.6f}, {8.0f, 4.0f}, {8.0f, 5.6f}, {8.0f, 6.9f}, {6.75f, 8.25f}, {6.3f, 9.0f},
             {5.0f, 9.0f}, {4.25f, 10.25f}, {5.0f, 9.0f}, {6.5f, 9.0f}, {6.5f, 10.6f}, {6.5f, 12.2f}, {5.5f, 13.2f},
             {0, 1, 0, 2.0f}}},
        {6, {{10.25f, 2.25f}, {4.0f, 1.9f}, {4.0f, 3.6f}, {4.0f, 4.15f},
             // the ward's west wall, up to the key, between the beds and straight through both doors
             // to the top room's far wall, down to its side door and through to the exit
             {-1, 0, 0, 4.0f}, {0, -1, 0, 1.5f}, {1.25f, 4.7f}, {2.6f, 4.7f}, {0, 1, 0, 4.6f}, {2.5f, 8.7f}, {0, 1, 0, 3.5f}, {0, -1, 0, 1.33f}, {1, 0, 0, 4.6f},
             {0, 1, 0, 3.0f}}},
        {11, {{8.0f, 2.0f},
              // through the right-hand ward into its north-west corner, through to the key room's
              // south-east corner (the key), back west through the side door, a wait for its leaf,
              // into the east wall and north through the last door to the exit
              {0, 1, 0, 4.5f}, {-1, 0, 0, 3.0f}, {8.5f, 5.6f}, {0, 1, 0, 1.6f}, {1, 0, 0, 4.0f}, {0, -1, 0, 1.5f},
              {7.2f, 8.0f}, {-1, 0, 0, 2.6f}, {4.8f, 8.0f, 2.5f}, {0, 1, 0, 1.0f}, {1, 0, 0, 1.5f}, {5.45f, 8.9f},
              {0, 1, 0, 4.0f}}},
        {12, {{2.5f, 1.6f},
              // through the first door to the room's north-east corner, through the next door to
              // the east wall and north through the third into the far room's north-west corner;
              // west through the side door for the key and the corner beside it, back, and along
              // the far wall to the exit
              {0, 1, 0, 3.0f}, {1, 0, 0, 3.5f}, {3.5f, 4.7f}, {0, 1, 0, 1.6f}, {1, 0, 0, 2.2f}, {5.0f, 6.3f},
              {0, 1, 0, 5.5f}, {-1, 0, 0, 1.5f}, {3.8f, 10.0f}, {-1, 0, 0, 2.0f}, {1.25f, 9.75f}, {-1, 0, 0, 1.0f},
              {0, -1, 0, 1.5f}, {2.6f, 10.0f}, {1, 0, 0, 2.2f}, {0, 1, 0, 2.0f}, {9.5f, 11.1f}, {0, 1, 0, 2.0f}}},
        {17, {{8.0f, 1.6f},
              // through the right-hand room to its north-west corner, through to the corridor's far
              // end, back to the key room's door, through to its south-east corner (the key), up
              // through the next door and along the top hall's wall to the exit
              {0, 1, 0, 4.5f}, {-1, 0, 0, 3.0f}, {7.0f, 5.2f}, {0, 1, 0, 1.8f}, {1, 0, 0, 5.5f}, {9.0f, 6.7f},
              {0, 1, 0, 1.6f}, {1, 0, 0, 3.0f}, {0, -1, 0, 1.0f}, {8.0f, 10.1f}, {0, 1, 0, 2.5f},
              {-1, 0.3f, 0, 5.0f}}},
        {33, {{2.0f, 1.6f}, {0, 1, 0, 2.5f},
              // through the start room's left door and the west room to the lobby door, onto the
              // elevator's call mat, a wait while the doors slide open, and into the cabin
              {3.0f, 4.4f}, {3.0f, 4.8f}, {3.3f, 6.0f}, {2.3f, 6.05f, 2.6f}, {2.3f, 7.9f}}},
        {36, {{8.0f, 0.8f},
              // along the near wall to the key, up to the switch and into it, a wait while the
              // doorway's zombie walks back to its beat, through the doorway and up to the exit
              {1.75f, 0.9f}, {1.75f, 1.75f}, {1.2f, 4.75f}, {-1, 0, 0, 1.0f}, {1.5f, 4.75f, 9.0f}, {4.0f, 5.4f},
              {5.5f, 5.5f}, {5.5f, 7.3f}, {9.5f, 7.9f}, {10.0f, 8.3f}, {0, 1, 0, 4.0f}}},
    };
    return routes;
}

class WalkingWin : public ashtest::GameRunTest, public ::testing::WithParamInterface<int> {};

// Re-records tests/levels/levelNNN_win.json after a level or its route changes: steers the survivor
// along the route with the stick as a player would (closed loop, walking: no axis beyond 0.45) and
// writes the stick as the replay feeds it.
//   test_game_core --gtest_also_run_disabled_tests --gtest_filter='*DISABLED_RecordsTheWalkingRun*'
TEST_P(WalkingWin, DISABLED_RecordsTheWalkingRun) {
    const int level = GetParam();
    const Route* route = nullptr;
    for (const Route& r : Routes())
        if (r.level == level) route = &r;
    ASSERT_TRUE(route);
    ASSERT_TRUE(game::StartRun(level, ""));
    auto* gm = game::GameManagerScript::instance();
    ASSERT_TRUE(gm);
    std::ostringstream out;
    out << "[\n";
    bool first = true;
    ash::Vector2 held{99, 99};
    size_t leg = 0;
    double nextSample = 0, standUntil = -1, walkUntil = -1;
    for (int f = 0; f < 60 * 180 && !Won(); ++f) {
        if (ash::Time::time + 1e-6 >= nextSample) {
            nextSample += 0.1;
            ash::Vector2 stick{0, 0};
            ash::GameObject* jason = ash::GameObject::Find("Characters/PlayerJason");
            ash::Vector3 p = jason ? jason->transform()->position() : ash::Vector3();
            if (!jason || gm->disableInput) {
                // Through the exit: the win menu follows. The stick stays as it was, so a replay
                // that runs a little late still walks on into the exit.
                stick = held.x > 1 ? ash::Vector2{0, 0} : held;
            } else if (leg >= route->legs.size()) {
                stick = held;  // the route is done: walk on into the exit
            } else if (standUntil >= 0 && ash::Time::time < standUntil) {
                stick = {0, 0};
            } else if (leg < route->legs.size() && route->legs[leg].seconds > 0) {
                if (walkUntil < 0) walkUntil = ash::Time::time + route->legs[leg].seconds;
                const Leg& l = route->legs[leg];
                float n = std::hypot(l.x, l.z);
                stick = {std::round(l.x / n * 45.0f) / 100.0f, std::round(l.z / n * 45.0f) / 100.0f};
                if (ash::Time::time + 0.05 >= walkUntil) {
                    walkUntil = -1;
                    ++leg;
                    std::printf("leg %zu at %.1f s: (%.2f, %.2f) key %d", leg, ash::Time::time, p.x, p.z, jason->GetComponent<game::PlayerScript>()->haveKey ? 1 : 0);
                    for (auto& z : gm->zombieList)
                        if (ash::GameObject* g = z.Get())
                            std::printf(" z(%.2f, %.2f)", g->transform()->position().x, g->transform()->position().z);
                    std::printf("\n");
                }
            } else {
                standUntil = -1;
                while (leg < route->legs.size() && route->legs[leg].seconds <= 0 &&
                       std::hypot(route->legs[leg].x - p.x, route->legs[leg].z - p.z) < 0.2f) {
                    if (route->legs[leg].wait > 0) standUntil = ash::Time::time + route->legs[leg].wait;
                    ++leg;
                    if (standUntil >= 0) break;
                }
                if (standUntil < 0 && leg < route->legs.size() && route->legs[leg].seconds <= 0) {
                    ash::Vector2 d{route->legs[leg].x - p.x, route->legs[leg].z - p.z};
                    float n = std::hypot(d.x, d.y);
                    stick = {std::round(d.x / n * 45.0f) / 100.0f, std::round(d.y / n * 45.0f) / 100.0f};
                }
            }
            if (stick.x != held.x || stick.y != held.y) {
                held = stick;
                char line[96];
                std::snprintf(line, sizeof line, "%s  {\"t\": %.4f, \"stick\": [%.2f, %.2f]}", first ? "" : ",\n",
                              std::max(0.0, ash::Time::time - 0.0001), stick.x, stick.y);
                out << line;
                first = false;
                ash::Input::SetStickOverride(stick.x != 0 || stick.y != 0, stick);
            }
        }
        Frames(1);
    }
    out << "\n]\n";
    ash::Input::SetStickOverride(false);
    ash::GameObject* jason = ash::GameObject::Find("Characters/PlayerJason");
    ASSERT_TRUE(Won()) << "the route did not reach the win menu; it stopped at leg " << leg << " at ("
                       << (jason ? jason->transform()->position().x : 0) << ", "
                       << (jason ? jason->transform()->position().z : 0) << ") after " << ash::Time::time << " s";
    std::ofstream(TimelineFile(level)) << out.str();
}

INSTANTIATE_TEST_SUITE_P(Levels, WalkingWin, ::testing::Values(1, 2, 3, 6, 11, 12, 17, 33, 36));

struct Replay {
    int level;
    unsigned seed;
};
class KeptTimeline : public ashtest::GameRunTest, public ::testing::WithParamInterface<Replay> {
protected:
    void TearDown() override {
        ash::Input::SetStickOverride(false);
        ashtest::GameRunTest::TearDown();
    }
};

TEST_P(KeptTimeline, WinsTheLevelByWalking) {
    const Replay r = GetParam();
    ash::Random::InitState(r.seed);
    std::ifstream in(TimelineFile(r.level));
    ASSERT_TRUE(in) << TimelineFile(r.level);
    std::stringstream text;
    text << in.rdbuf();
    // Walking only: no stick axis beyond 0.5, which would run.
    nlohmann::json events = nlohmann::json::parse(text.str());
    double last = 0;
    for (const auto& e : events) {
        last = std::max(last, e.value("t", 0.0));
        if (e.contains("stick")) {
            for (const auto& a : e["stick"]) EXPECT_LE(std::fabs(a.get<double>()), 0.5) << "runs at " << e["t"];
        }
    }
    ash::InputTimeline timeline;
    std::string error;
    ASSERT_TRUE(timeline.Parse(text.str(), error)) << error;
    ASSERT_TRUE(game::StartRun(r.level, ""));
    for (int f = 0; f < static_cast<int>((last + 10.0) * 60) && !Won(); ++f) {
        timeline.Apply(ash::Time::time);
        Frames(1);
    }
    auto* jason = ash::GameObject::Find("Characters/PlayerJason");
    ASSERT_TRUE(Won()) << "level " << r.level << " seed " << r.seed << ": not won; the survivor is "
                       << (jason ? (jason->GetComponent<game::PlayerScript>()->isDead ? "dead" : "alive") : "gone") << " at ("
                       << (jason ? jason->transform()->position().x : 0) << ", " << (jason ? jason->transform()->position().z : 0)
                       << ")";
}

std::vector<Replay> AllReplays() {
    std::vector<Replay> all;
    for (int level : {1, 2, 3, 6, 11, 12, 17, 33, 36})
        for (unsigned seed = 1; seed <= 5; ++seed) all.push_back({level, seed});
    return all;
}

INSTANTIATE_TEST_SUITE_P(LevelsAndSeeds, KeptTimeline, ::testing::ValuesIn(AllReplays()), [](const auto& info) {
    return "level" + std::to_string(info.param.level) + "_seed" + std::to_string(info.param.seed);
});

}  // namespace
