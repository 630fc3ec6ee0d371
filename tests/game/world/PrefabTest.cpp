/*
 * Builds doors, furniture, effects and the roof from their content prefabs and checks that they
 * come out with the parts the game scripts rely on. The fixture adds navigation, rendering, audio
 * and content to the physics world of its base, then lays a floor, and Place turns a prefab name
 * and a position into a live object. The wiring tests inspect that object at once, with no frame
 * run, while the door and dust tests step the physics and read the outcome. The base's recording
 * hooks stay in force except in the dust test, which swaps them out.
 */
#include <string>

#include "engine/audio/AudioSystem.h"
#include "engine/content/Content.h"
#include "engine/nav/NavMesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderSystem.h"
#include "game/world/RoofScript.h"
#include "tests/game/world/WorldFixture.h"
#include "engine/core/JsonLib.h"

namespace worldtest {
namespace {

class WorldPrefabTest : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        ash::InstallNavigation();
        ash::InstallRendering(true);
        ash::InstallAudio(true);
        ash::InstallContent();
        Floor();
    }
    // Describes the prefab in a small JSON node, at the origin by default. A failed build is
    // reported with the loader's message but does not end the test, because a fatal assertion
    // cannot be used in a function that returns a value; null can therefore reach the caller.
    ash::GameObject* Place(const char* prefab, ash::Vector3 at = {}) {
        ash::ContentError err;
        nlohmann::json node = {{"prefab", prefab}, {"transform", {{"position", {at.x, at.y, at.z}}}}};
        ash::GameObject* g = ash::Content::Get().Instantiate(ash::ViewOf(node), "test", nullptr, err);
        EXPECT_NE(g, nullptr) << err.Line();
        return g;
    }
};

// The script sits on the Leaf child rather than the prefab's root, and the tag is expected on both
// the leaf and the panel that holds the collider. A lock strength of 0 is what lets the plain case
// of the test below use the prefab as it comes.
TEST_F(WorldPrefabTest, DoorLeafCarriesHingeVolumeAndColliders) {
    // The exit door is not a swinging door: the key opens it (see the level completion tests).
    for (const char* prefab : {"Door"}) {
        ash::GameObject* g = Place(prefab);
        ASSERT_NE(g, nullptr);
        ash::Transform* leaf = g->transform()->Find("Leaf");
        ASSERT_NE(leaf, nullptr) << prefab;
        auto* door = leaf->gameObject()->GetComponent<game::DoorScript>();
        ASSERT_NE(door, nullptr) << prefab;
        EXPECT_EQ(leaf->gameObject()->tag, "door");
        EXPECT_TRUE(door->joint);
        ASSERT_TRUE(door->NMVolume) << prefab;
        EXPECT_FALSE(door->NMVolume->enabled());
        EXPECT_GT(door->doorStrength, 0.0f);
        EXPECT_EQ(door->lockStrength, 0.0f);
        ash::Transform* panel = leaf->Find("Panel");
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(panel->gameObject()->tag, "door");
        EXPECT_NE(panel->gameObject()->GetComponent<ash::BoxCollider>(), nullptr);
    }
}

class PrefabDoorTest : public WorldPrefabTest, public ::testing::WithParamInterface<bool> {};

// The prefab door in play: a walker goes through, and the closer brings the leaf back shut; a
// locked one locks itself again.
TEST_P(PrefabDoorTest, SwingsOpenForAWalkerAndFallsShut) {
    const bool locked = GetParam();
    ash::GameObject* g = Place("Door", {0, 0, 0});
    auto* door = g->transform()->Find("Leaf")->gameObject()->GetComponent<game::DoorScript>();
    if (locked) door->lockStrength = 3.0f;  // as a level sets it before the first frame
    ash::Rigidbody* walker = MakeWalker("Walker", "human", {0.0f, 0, -1.2f});
    Steps(2);
    float widest = 0;
    // 120 steps of 0.02 s make 2.4 s, in which an unhindered walker covers 3.6 m, from z = -1.2 to
    // 2.4. Asking only for z > 1 leaves 1.4 m for what pushing the leaf costs him.
    for (int i = 0; i < 120; ++i) {
        // One fixed step per call, so the hinge angle is sampled after every step. The peak is
        // kept without its sign, since the leaf may swing either way and may already be closing
        // when the loop ends.
        Walk(walker, {0, 0, 1.5f}, ash::Time::fixedDeltaTime);
        widest = std::max(widest, std::fabs(door->joint->angle()));
    }
    EXPECT_GT(widest, 45.0f);
    EXPECT_GT(walker->transform()->position().z, 1.0f) << "the walker got through";
    // Taken out of the scene so that his capsule cannot hold the leaf open while it has 8 s to
    // close.
    walker->gameObject()->SetActive(false);
    StepSeconds(8.0f);
    EXPECT_LT(std::fabs(door->joint->angle()), 5.0f);
    if (locked) {
        EXPECT_FALSE(door->doorTouched) << "locked again";
        // With both limits at 0 the hinge has no range left to turn in, which is how a locked leaf
        // is held.
        EXPECT_EQ(door->joint->limits().min, 0.0f);
        EXPECT_EQ(door->joint->limits().max, 0.0f);
    }
}

INSTANTIATE_TEST_SUITE_P(Locks, PrefabDoorTest, ::testing::Values(false, true),
                         [](const auto& info) { return std::string(info.param ? "Locked" : "Plain"); });

TEST_F(WorldPrefabTest, FurnitureKindsAreWiredForPlay) {
    for (const char* kind : {"Chair", "Table", "Cabinet", "CabinetSmall", "Kitchen", "HospitalBed", "Stove",
                             "VendingMachine", "MedicDevice", "MorgueBed"}) {
        ash::GameObject* g = Place(kind);
        ASSERT_NE(g, nullptr) << kind;
        EXPECT_EQ(g->tag, "furniture") << kind;
        EXPECT_EQ(g->layer, 0) << kind;
        auto* f = g->GetComponent<game::FurnitureScript>();
        ASSERT_NE(f, nullptr) << kind;
        EXPECT_GT(f->furStrength, 0.0f) << kind;
        EXPECT_GT(f->noisiness, 0.0f) << kind;
        // Fatal, unlike the plain value checks, because the following lines go through this
        // reference.
        ASSERT_TRUE(f->aSource) << kind;
        EXPECT_TRUE(f->aSource->clip()) << kind;
        EXPECT_TRUE(f->aSource->loop()) << kind;
        ASSERT_TRUE(f->FTC) << kind;
        EXPECT_FALSE(f->FTC->enabled()) << kind;
        auto* rb = g->GetComponent<ash::Rigidbody>();
        ASSERT_NE(rb, nullptr) << kind;
        EXPECT_GT(rb->mass(), 0.0f) << kind;
        // Each kind is placed at the origin, so the last one must be gone at once or the next
        // would be built inside it.
        ash::DestroyImmediate(g);
    }
}

TEST_F(WorldPrefabTest, EffectsAndRoofBuild) {
    for (const char* effect : {"DoorSmallDustPuff", "DoorBreakRubble"}) {
        ash::GameObject* g = Place(effect);
        ASSERT_NE(g, nullptr) << effect;
        // The search starts at the object itself, so the emitter may sit on the root or on a
        // child.
        EXPECT_NE(g->GetComponentInChildren<ash::ParticleSystem>(), nullptr) << effect;
    }
    ash::GameObject* roof = Place("Roof");
    ASSERT_NE(roof, nullptr);
    EXPECT_NE(roof->GetComponent<game::RoofScript>(), nullptr);
    EXPECT_TRUE(roof->GetComponent<ash::BoxCollider>()->isTrigger());
}

// Without an assets holder a blow's dust comes from the prefab and is gone a second later.
TEST_F(WorldPrefabTest, BuiltInHooksRaiseAndClearTheDust) {
    // Replaces the recorder put in place by the base SetUp, whose DustPuff only counts calls and
    // would create no object to find.
    game::WorldHooks::Install(nullptr);
    auto* f = MakeFurniture("Chair", {0, 0, 0}, 6.0f);
    f->FurnitureHit();
    Steps(1);
    EXPECT_NE(ash::GameObject::Find("DoorSmallDustPuff(Clone)"), nullptr);
    // 1.1 s is 55 steps, a tenth of a second more than the puff's lifetime.
    StepSeconds(1.1f);
    EXPECT_EQ(ash::GameObject::Find("DoorSmallDustPuff(Clone)"), nullptr);
}

}  // namespace
}  // namespace worldtest
