#include <cmath>

#include "engine/core/Debug.h"
#include "engine/nav/NavMesh.h"
#include "engine/nav/NavMeshSurface.h"
#include "game/world/RebakeScript.h"
#include "game/world/RoofScript.h"
#include "engine/render/MeshRenderer.h"
#include "tests/game/world/WorldFixture.h"

namespace worldtest {
namespace {

using ash::Vector3;
using Bank = game::WorldHooks::Bank;

class FurnitureTest : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        Floor();
    }
};

struct Shove {
    const char* name;
    bool pusherDead;
};

class FurniturePushTest : public FurnitureTest, public ::testing::WithParamInterface<Shove> {};

// The player leans into a chair for one second after the level settled.
TEST_P(FurniturePushTest, ShovingReportsThePusherOncePerWindowAndAsksForRebuilds) {
    auto* chair = MakeFurniture("Chair", {0, 0, 0.8f}, 6.0f);
    ash::Rigidbody* player = MakeWalker("PlayerJason", "human", {0, 0, 0});
    if (GetParam().pusherDead) hooks->deadHumans.push_back("PlayerJason");
    StepSeconds(1.0f);
    EXPECT_TRUE(hooks->rebakes.empty()) << "nothing moved while the level settled";
    EXPECT_FALSE(chair->FTC->enabled());
    const Vector3 start = chair->transform()->position();
    Walk(player, {0, 0, 1.2f}, 1.0f);
    EXPECT_GT(chair->transform()->position().z - start.z, 0.8f);
    // The scrape fades in to the piece's volume (while the source is not sounding).
    ASSERT_FALSE(hooks->fadeIns.empty());
    EXPECT_FLOAT_EQ(hooks->fadeIns[0], 0.4f);
    // A request for every window the chair moved in.
    EXPECT_GE(hooks->rebakes.size(), 3u);
    EXPECT_LE(hooks->rebakes.size(), 6u);
    if (GetParam().pusherDead) {
        EXPECT_TRUE(hooks->noises.empty());
        return;
    }
    // Moving turns the toucher check on; every moving window with the player at the chair names
    // the player once.
    EXPECT_GE(hooks->noises.size() + 1, hooks->rebakes.size());
    EXPECT_LE(hooks->noises.size(), hooks->rebakes.size());
    for (size_t i = 0; i < hooks->noises.size(); ++i) {
        EXPECT_EQ(hooks->noises[i].source, "PlayerJason");
        EXPECT_FLOAT_EQ(hooks->noises[i].noisiness, 0.7f);
        if (i > 0) {
            EXPECT_NEAR(hooks->noises[i].time - hooks->noises[i - 1].time, 0.2, 0.03);
        }
    }
    // Left alone, the chair rests: the checker goes off and no more requests come.
    StepSeconds(1.0f);
    const size_t after = hooks->rebakes.size();
    StepSeconds(1.0f);
    EXPECT_EQ(hooks->rebakes.size(), after);
    EXPECT_FALSE(chair->FTC->enabled());
    EXPECT_FALSE(chair->toucher);
}

INSTANTIATE_TEST_SUITE_P(Pushers, FurniturePushTest,
                         ::testing::Values(Shove{"Alive", false}, Shove{"Dead", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// Jitter below √0.005 m per window is rest: no sound, no rebuild.
TEST_F(FurnitureTest, SmallMovesCountAsRest) {
    auto* cabinet = MakeFurniture("Cabinet", {0, 0, 0}, 40.0f);
    StepSeconds(1.1f);
    for (int i = 0; i < 50; ++i) {
        auto* t = cabinet->transform();
        t->SetPosition(t->position() + Vector3{i % 2 ? 0.03f : -0.03f, 0, 0});
        Steps(1);
    }
    EXPECT_TRUE(hooks->rebakes.empty());
    EXPECT_TRUE(hooks->fadeIns.empty());
}

struct Hit {
    const char* name;
    std::vector<int> entries;  // empty: silent
    float volume;
};

class FurnitureHitTest : public FurnitureTest, public ::testing::WithParamInterface<Hit> {};

TEST_P(FurnitureHitTest, BlowSoundByKind) {
    const Hit& h = GetParam();
    auto* f = MakeFurniture(h.name, {0, 0, 0}, 10.0f);
    f->FurnitureHit();
    EXPECT_EQ(hooks->puffs, 1);
    if (h.entries.empty()) {
        EXPECT_TRUE(hooks->sounds.empty());
        return;
    }
    ASSERT_EQ(hooks->sounds.size(), 1u);
    EXPECT_EQ(hooks->sounds[0].bank, Bank::Furniture);
    EXPECT_EQ(hooks->sounds[0].entries, h.entries);
    EXPECT_FLOAT_EQ(hooks->sounds[0].volume, h.volume);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, FurnitureHitTest,
    ::testing::Values(Hit{"CabinetSmall", {0, 1}, 0.9f}, Hit{"KitchenTable", {0, 1}, 0.9f},
                      Hit{"HospitalBed", {2}, 0.9f}, Hit{"Stove", {2}, 0.9f}, Hit{"VendingMachine", {2}, 0.9f},
                      Hit{"MedicDevice", {3}, 0.6f}, Hit{"MorgueBed", {3}, 0.6f}, Hit{"Chair (2)", {4}, 0.6f},
                      Hit{"Table", {5}, 0.4f}, Hit{"Trashcan", {}, 0.0f}),
    [](const auto& info) {
        std::string n;
        for (char c : std::string(info.param.name))
            if (std::isalnum(static_cast<unsigned char>(c))) n += c;
        return n;
    });

// The rebuild service, with the built-in hooks asking the level's surface.
class RebakeTest : public FurnitureTest {
protected:
    void SetUp() override {
        FurnitureTest::SetUp();
        game::WorldHooks::Install(nullptr);
        auto* g = ash::GameObject::Create("NavMeshSurface");
        surface = g->AddComponent<ash::NavMeshSurface>();
        surface->ignoredTags = {"door", "human", "humanBody", "zombie", "zombieBody"};  // as the levels' kit
        surface->fixtureTags = {"furniture", "wall"};
        rebake = g->AddComponent<game::RebakeScript>();
    }
    // The mesh has a point within 10 cm of `p` across (the mesh floats a cell or so over the floor).
    static bool Walkable(const Vector3& p) {
        ash::NavMeshHit hit;
        if (!ash::NavMesh::SamplePosition(p, hit, 0.4f, ash::kNavAllAreas)) return false;
        return Vector3{hit.position.x - p.x, 0.0f, hit.position.z - p.z}.magnitude() < 0.1f;
    }
    int Runs() const {
        int n = 0;
        for (const auto& e : log.lines())
            if (e == "Rebake NavMesh") ++n;
        return n;
    }
    ash::NavMeshSurface* surface = nullptr;
    game::RebakeScript* rebake = nullptr;
};

TEST_F(RebakeTest, RequestsDuringARunMergeIntoOneFollowUp) {
    Steps(1);
    for (int i = 0; i < 3; ++i) game::WorldHooks::Get().CheckRebake();
    EXPECT_EQ(Runs(), 1);
    EXPECT_TRUE(rebake->isBusy);
    EXPECT_TRUE(rebake->again);
    StepSeconds(0.32f);
    EXPECT_EQ(Runs(), 2) << "one follow-up for all the waiting requests";
    EXPECT_FALSE(rebake->again);
    // A request during the follow-up waits for it as well.
    game::WorldHooks::Get().CheckRebake();
    EXPECT_EQ(Runs(), 2);
    StepSeconds(0.32f);
    EXPECT_EQ(Runs(), 3);
    StepSeconds(1.0f);
    EXPECT_EQ(Runs(), 3);
    EXPECT_FALSE(rebake->isBusy);
    game::WorldHooks::Get().CheckRebake();
    EXPECT_EQ(Runs(), 4) << "an idle service starts at once";
}

TEST_F(RebakeTest, WithoutASurfaceTheServiceStillCycles) {
    ash::DestroyImmediate(surface);
    Steps(1);
    game::WorldHooks::Get().CheckRebake();
    StepSeconds(0.4f);
    EXPECT_EQ(Runs(), 1);
    EXPECT_FALSE(rebake->isBusy);
}

// The wide-open door's volume is in the mesh the rebuild makes at that moment, and gone from
// the mesh made when the door is back under 118°.
TEST_F(RebakeTest, WideOpenDoorBlocksItsLeafOnTheMesh) {
    ash::InstallNavigation();
    surface->BuildNavMesh();
    game::DoorScript* door = MakeDoor({0, 0, 0}, 0.0f, 0.0f);
    Steps(1);
    door->GetComponent<ash::Rigidbody>()->AddForceAtPosition({0, 0, 80}, {1, 1, 0}, ash::ForceMode::Impulse);
    for (int i = 0; i < 30 && !door->doOnce; ++i) Steps(1);
    ASSERT_TRUE(door->doOnce);
    const Vector3 leaf = door->NMVolume->transform()->position();
    const Vector3 onFloor{leaf.x, 0.0f, leaf.z};
    surface->CompleteUpdate();
    Steps(1);
    EXPECT_FALSE(Walkable(onFloor)) << "the open leaf's place is not walkable";
    door->joint->SetSpring({30.0f, 8.0f, 0.0f});
    door->joint->SetUseSpring(true);
    StepSeconds(4.0f);
    ASSERT_FALSE(door->doOnce);
    surface->CompleteUpdate();
    Steps(1);
    EXPECT_TRUE(Walkable(onFloor)) << "walkable again once shut";
}

// Roofs: a trigger over the room and a survivor's collider moved in and out.
class RoofTest : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        auto* g = ash::GameObject::Create("Roof");
        g->transform()->SetPosition({0, 1, 0});
        auto* box = g->AddComponent<ash::BoxCollider>();
        box->SetSize({4, 2, 4});
        box->SetTrigger(true);
        renderer = g->AddComponent<ash::MeshRenderer>();
        roof = g->AddComponent<game::RoofScript>();
    }
    ash::Rigidbody* Visitor(const std::string& name, const std::string& tag) {
        ash::Rigidbody* rb = MakeWalker(name, tag, {5, 0, 0});
        rb->SetKinematic(true);
        return rb;
    }
    void Place(ash::Rigidbody* rb, float x) {
        rb->transform()->SetPosition({x, 0.92f, 0});
        Steps(1);
    }
    bool Shown() const { return renderer->enabled() && roof->gameObject()->layer == 0; }
    ash::MeshRenderer* renderer = nullptr;
    game::RoofScript* roof = nullptr;
};

TEST_F(RoofTest, HiddenWhilePlayerInsideWithGraceOnLeaving) {
    ash::Rigidbody* player = Visitor("PlayerJason", "human");
    Steps(2);
    EXPECT_TRUE(Shown());
    Place(player, 0);
    Steps(2);
    EXPECT_FALSE(renderer->enabled());
    EXPECT_EQ(roof->gameObject()->layer, 16);
    EXPECT_TRUE(roof->playerInside);
    // Out and back within 0.2 s: it never shows.
    Place(player, 5);
    Steps(3);
    Place(player, 0);
    for (int i = 0; i < 20; ++i) {
        Steps(1);
        EXPECT_FALSE(renderer->enabled());
    }
    // Out for good: shown again after the grace.
    Place(player, 5);
    Steps(5);
    EXPECT_FALSE(Shown());
    StepSeconds(0.2f);
    EXPECT_TRUE(Shown());
}

TEST_F(RoofTest, OthersDoNotLiftIt) {
    ash::Rigidbody* zombie = Visitor("PlayerLike", "zombie");
    ash::Rigidbody* npc = Visitor("Nurse", "human");
    Steps(2);
    Place(zombie, 0);
    Place(npc, 0);
    Steps(5);
    EXPECT_TRUE(Shown());
}

}  // namespace
}  // namespace worldtest
