// Elevators and the light switch played through the shipped prefabs and level files: the doors'
// timing, what stands in the doorway, who must be in the cabin for the ride, the noise of a call,
// and the switch's lock-out and its hold on the zombies.
#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/physics/Rigidbody.h"
#include "game/core/AssetsHolder.h"
#include "game/core/GameManagerScript.h"
#include "game/core/GameSetup.h"
#include "game/humans/PlayersDetectorScript.h"
#include "game/world/ElevatorInsideScript.h"
#include "game/world/ElevatorScript.h"
#include "game/world/LightSwitcherScript.h"
#include "game/world/WorldHooks.h"
#include "game/world/ZombieDetectorScript.h"
#include "game/zombies/ZombieScript.h"
#include "tests/support/LevelRunFixture.h"

namespace {

using game::ElevatorScript;

class ElevatorTest : public ashtest::LevelRunTest {
protected:
    void Begin(const char* level) {
        Start(level);
        lift = ash::GameObject::Find("Enviroment/Elevator/Lift");
        ASSERT_TRUE(lift);
        elevator = lift->GetComponent<ElevatorScript>();
        ASSERT_TRUE(elevator);
        inside = lift->transform()->Find("Inside")->gameObject()->GetComponent<game::ElevatorInsideScript>();
        ASSERT_TRUE(inside);
    }
    // A point in the elevator's own coordinates, in the world.
    ash::Vector3 At(float x, float z) const { return lift->transform()->TransformPoint(ash::Vector3{x, 0.0f, z}); }
    ash::Vector3 CallArea() const { return At(0.03f, -1.75f); }
    ash::Vector3 Cabin() const { return At(0.03f, 0.15f); }
    ash::Vector3 Hall() const { return At(0.03f, -3.2f); }
    void Put(const char* who, const ash::Vector3& p) {
        ash::GameObject* g = ash::GameObject::Find(std::string("Characters/") + who);
        ASSERT_TRUE(g) << who;
        g->transform()->SetPosition(p);
        // A resting body would stay where it lay: wake it where it now stands.
        if (auto* rb = g->GetComponent<ash::Rigidbody>()) rb->WakeUp();
    }
    // The level's one zombie, held still where it is put.
    game::ZombieScript* StillZombie(const ash::Vector3& p) {
        game::ZombieScript* z = gm->zombieList.empty() ? nullptr : gm->zombieList.front()->GetComponent<game::ZombieScript>();
        if (!z) return nullptr;
        z->stayIdle = true;
        z->StopAgent(true);
        if (auto* a = z->agent.Get()) a->SetEnabled(false);
        z->transform()->SetPosition(p);
        return z;
    }
    bool Won() const { return gm->AH->winMenuObj && gm->AH->winMenuObj->activeSelf(); }
    float LeftDoorX() const { return elevator->doors[0]->transform()->localPosition().x; }
    // Calls the cabin from the hall and waits for the doors to stand open.
    void CallAndWaitOpen() {
        Put("PlayerJason", CallArea());
        ASSERT_TRUE(Until(0.5f, [&] { return elevator->isBusy; }));
        ASSERT_TRUE(Until(3.0f, [&] { return elevator->opened; }));
    }

    ash::GameObject* lift = nullptr;
    ElevatorScript* elevator = nullptr;
    game::ElevatorInsideScript* inside = nullptr;
};

TEST_F(ElevatorTest, DoorsSlideOpenInTwoSecondsAndShutInTwoAfterStandingOpenFive) {
    Begin("elevator.json");
    EXPECT_TRUE(elevator->realClosed);
    EXPECT_FLOAT_EQ(LeftDoorX(), ElevatorScript::kLeftClosed.x);
    Put("PlayerJason", CallArea());
    ASSERT_TRUE(Until(0.5f, [&] { return elevator->isBusy; }));
    const double called = ash::Time::time;
    EXPECT_FALSE(elevator->realClosed);
    // Half way the left door is half way.
    Until(1.0f, [] { return false; });
    EXPECT_NEAR(LeftDoorX(), (ElevatorScript::kLeftClosed.x + ElevatorScript::kLeftOpen.x) * 0.5f, 0.05f);
    ASSERT_TRUE(Until(2.0f, [&] { return elevator->opened; }));
    EXPECT_NEAR(ash::Time::time - called, 2.0, 0.1);
    EXPECT_FLOAT_EQ(LeftDoorX(), ElevatorScript::kLeftOpen.x);
    EXPECT_FALSE(elevator->isBusy);

    // Nobody uses it: 5 s later it closes by itself, in 2 s.
    Put("PlayerJason", Hall());
    const double opened = ash::Time::time;
    ASSERT_TRUE(Until(6.0f, [&] { return elevator->isBusy; }));
    EXPECT_NEAR(ash::Time::time - opened, 5.0, 0.1);
    EXPECT_TRUE(Logged("AutoClose() done"));
    const double closing = ash::Time::time;
    ASSERT_TRUE(Until(3.0f, [&] { return elevator->realClosed; }));
    EXPECT_NEAR(ash::Time::time - closing, 2.0, 0.1);
    EXPECT_FLOAT_EQ(LeftDoorX(), ElevatorScript::kLeftClosed.x);
    EXPECT_FALSE(elevator->opened);
    EXPECT_FALSE(Won());
}

// Whoever stands in the doorway is caught by both leaves, and the doors open again.
class DoorwayTest : public ElevatorTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(DoorwayTest, SomethingInTheDoorwayReversesTheClosing) {
    Begin("elevator.json");
    CallAndWaitOpen();
    const ash::Vector3 doorway = At(0.03f, -1.2f);
    if (std::string(GetParam()) == "zombie") {
        Put("PlayerJason", Hall());
        ASSERT_TRUE(StillZombie(doorway));
    } else {
        // The level's zombie is held out in the hall, where it cannot reach him.
        ASSERT_TRUE(StillZombie(Hall() + ash::Vector3(3.0f, 0.0f, 0.0f)));
        Put("PlayerJason", doorway);
    }
    // Let the auto-close start the closing.
    ASSERT_TRUE(Until(6.0f, [&] { return elevator->isBusy; }));
    ASSERT_TRUE(Until(2.5f, [&] { return !elevator->opened; }));
    // Both leaves met it: it is opening again, and never shut.
    ASSERT_TRUE(Until(4.0f, [&] { return elevator->opened; }));
    EXPECT_FALSE(elevator->realClosed);
    EXPECT_FLOAT_EQ(LeftDoorX(), ElevatorScript::kLeftOpen.x);
}

INSTANTIATE_TEST_SUITE_P(Blockers, DoorwayTest, ::testing::Values("zombie", "survivor"),
                         [](const auto& info) { return std::string(info.param); });

TEST_F(ElevatorTest, ALivingZombieInTheCabinKeepsItShut) {
    Begin("elevator.json");
    CallAndWaitOpen();
    ASSERT_TRUE(StillZombie(At(-0.6f, 0.3f)));
    Put("PlayerJason", Cabin());
    ASSERT_TRUE(Until(3.0f, [&] { return elevator->realClosed; }));
    Until(1.5f, [] { return false; });
    EXPECT_FALSE(Won()) << "rode with a zombie in the cabin";
    EXPECT_FALSE(elevator->isBusy);
    EXPECT_EQ(ash::Time::timeScale, 1.0f);
}

TEST_F(ElevatorTest, AnEmptyCabinRidesAwayAndEndsTheLevel) {
    Begin("elevator.json");
    CallAndWaitOpen();
    Put("PlayerJason", Cabin());
    ASSERT_TRUE(Until(3.0f, [&] { return elevator->realClosed; }));
    EXPECT_TRUE(Until(1.0f, [&] { return Won(); }));
    EXPECT_TRUE(gm->disableInput);
    EXPECT_EQ(ash::Time::timeScale, 0.0f);
    EXPECT_TRUE(lift->transform()->Find("FalseRoof")->gameObject()->activeSelf());
}

// On a two-survivor level the ride waits for both: Jason alone stays; with Emily in it leaves.
class TwoSurvivorTest : public ElevatorTest, public ::testing::WithParamInterface<bool> {};

TEST_P(TwoSurvivorTest, TheRideStartsOnlyWithBothInside) {
    const bool emilyIn = GetParam();
    Begin("elevator2.json");
    ASSERT_TRUE(gm->twoPlayers);
    CallAndWaitOpen();
    Put("PlayerEmily", emilyIn ? At(-0.5f, 0.2f) : Hall());
    Frames(3);
    Put("PlayerJason", Cabin());
    ASSERT_TRUE(Until(3.0f, [&] { return elevator->realClosed; }));
    auto* pd = lift->GetComponentInChildren<game::PlayersDetectorScript>();
    ASSERT_TRUE(pd);
    EXPECT_TRUE(pd->JasonInside);
    EXPECT_EQ(pd->EmilyInside, emilyIn);
    EXPECT_EQ(Until(1.5f, [&] { return Won(); }), emilyIn);
}

INSTANTIATE_TEST_SUITE_P(Emily, TwoSurvivorTest, ::testing::Values(false, true),
                         [](const auto& info) { return std::string(info.param ? "inside" : "left_behind"); });

// Noise reports, passed on to the zombies' hearing as usual.
struct NoiseLog : game::WorldHooks {
    std::vector<std::pair<std::string, float>> noises;
    void AddNoiseObjectToList(ash::GameObject* obj, float noisiness) override {
        noises.emplace_back(obj ? obj->name : "", noisiness);
        game::WorldHooks::AddNoiseObjectToList(obj, noisiness);
    }
};

TEST_F(ElevatorTest, ACallByThePlayerIsANoiseAndTheAutomaticClosingIsNot) {
    auto hooks = std::make_shared<NoiseLog>();
    game::WorldHooks::Install(hooks);
    Begin("elevator.json");
    Put("PlayerJason", CallArea());
    ASSERT_TRUE(Until(0.5f, [&] { return elevator->isBusy; }));
    ASSERT_EQ(hooks->noises.size(), 1u);
    EXPECT_EQ(hooks->noises[0].first, "SoundSource");
    EXPECT_FLOAT_EQ(hooks->noises[0].second, ElevatorScript::kPressNoise);
    ASSERT_TRUE(Until(3.0f, [&] { return elevator->opened; }));
    Put("PlayerJason", Hall());
    ASSERT_TRUE(Until(6.0f, [&] { return elevator->isBusy; }));
    ASSERT_TRUE(Until(3.0f, [&] { return elevator->realClosed; }));
    EXPECT_EQ(hooks->noises.size(), 1u);
    game::WorldHooks::Install(nullptr);
}

// The blackout level: its switch, its frozen doorway zombie and its sentries.
class LightSwitchTest : public ashtest::GameRunTest {
protected:
    void SetUp() override {
        GameRunTest::SetUp();
        ASSERT_TRUE(game::StartRun(36, ""));
        Frames(1);
        gm = game::GameManagerScript::instance();
        ASSERT_TRUE(gm);
        for (auto& z : gm->zombieList)
            if (z && z->name == "DoorwayZombie") doorway = z->GetComponent<game::ZombieScript>();
        ASSERT_TRUE(doorway);
        ash::GameObject* sw = ash::GameObject::Find("Enviroment/LightSwitch");
        ASSERT_TRUE(sw);
        switcher = sw->GetComponent<game::LightSwitcherScript>();
        ASSERT_TRUE(switcher);
    }
    bool Shows(const char* part) const { return switcher->transform()->Find(part)->gameObject()->activeSelf(); }
    game::GameManagerScript* gm = nullptr;
    game::ZombieScript* doorway = nullptr;
    game::LightSwitcherScript* switcher = nullptr;
};

TEST_F(LightSwitchTest, TwoUsesWithinASecondActOnce) {
    EXPECT_EQ(gm->lightMode, game::LightMode::dark);
    EXPECT_FALSE(switcher->lightOn);
    EXPECT_TRUE(Shows("Off"));
    switcher->Switch();
    EXPECT_EQ(gm->lightMode, game::LightMode::lightBackOn);
    EXPECT_TRUE(Shows("On"));
    Until(0.5f, [] { return false; });
    switcher->Switch();  // 0.5 s later: ignored
    EXPECT_EQ(gm->lightMode, game::LightMode::lightBackOn);
    EXPECT_TRUE(switcher->lightOn);
    Until(0.6f, [] { return false; });
    switcher->Switch();  // past the second: off again
    EXPECT_EQ(gm->lightMode, game::LightMode::dark);
    EXPECT_FALSE(switcher->lightOn);
}

TEST_F(LightSwitchTest, LightFreesTheDoorwayZombieAndDarknessFreezesAllButTheDarkWalkers) {
    const ash::Vector3 start = doorway->transform()->position();
    Until(4.0f, [] { return false; });
    EXPECT_LT(ash::Vector3::Distance(doorway->transform()->position(), start), 0.05f) << "walked in the dark";
    switcher->Switch();
    EXPECT_FALSE(doorway->stayIdle);
    EXPECT_EQ(doorway->targetWP, doorway->waypoints.front()->transform()->position());
    // The sentries that stay idle under any light keep their post.
    for (auto& z : gm->zombieList)
        if (z && z.Get() != doorway->gameObject()) {
            EXPECT_TRUE(z->GetComponent<game::ZombieScript>()->stayIdle) << z->name;
        }
    ASSERT_TRUE(Until(8.0f, [&] { return ash::Vector3::Distance(doorway->transform()->position(), start) > 1.0f; }))
        << "the doorway zombie never left";

    // A zombie that walks in the dark is left walking when it goes dark again; the others freeze.
    game::ZombieScript* walker = doorway;
    walker->walkInDark = true;
    Until(1.0f, [] { return false; });
    const bool walkerMoving = walker->state != game::ZombieScript::State::idle;
    switcher->doOnce = false;
    switcher->Switch();
    EXPECT_EQ(gm->lightMode, game::LightMode::dark);
    EXPECT_FALSE(walker->stayIdle);
    if (walkerMoving) {
        EXPECT_NE(walker->state, game::ZombieScript::State::idle);
    }
    for (auto& z : gm->zombieList) {
        auto* zs = z ? z->GetComponent<game::ZombieScript>() : nullptr;
        if (!zs || zs == walker) continue;
        EXPECT_TRUE(zs->stayIdle) << z->name;
        // One holding the survivor finishes its bite first.
        if (zs->state != game::ZombieScript::State::attack) {
            EXPECT_EQ(zs->state, game::ZombieScript::State::idle) << z->name;
        }
        EXPECT_FALSE(zs->isCheckPos) << z->name;
    }
}

}  // namespace
