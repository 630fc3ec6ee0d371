#include <memory>

#include "engine/nav/NavMesh.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/anim/AnimationSystem.h"
#include "engine/audio/AudioSystem.h"
#include "engine/content/Content.h"
#include "engine/render/RenderSystem.h"
#include "game/zombies/ZombieScript.h"
#include "game/zombies/ZombieWorld.h"
#include "tests/game/world/WorldFixture.h"
#include "tests/support/PrefabCharacters.h"
#include "engine/core/JsonLib.h"

namespace worldtest {
namespace {

// Zombies of view radius 5 standing still along −x of a locked door hinged at the origin. The
// door's noises go through the built-in hooks to the zombies' hearing.
class DoorHearingTest : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        ash::InstallNavigation();
        ash::InstallAnimation();
        ash::InstallRendering(true);
        ash::InstallAudio(true);
        ash::InstallContent();
        game::InstallZombies();
        game::WorldHooks::Install(nullptr);
        zombies = std::make_shared<game::ZombieWorld>();
        game::ZombieWorld::Install(zombies);
        Floor();
    }
    void TearDown() override {
        game::ZombieWorld::Install(nullptr);
        WorldTest::TearDown();
    }
    game::ZombieScript* Zombie(float x) {
        // The shipped zombie as a level places it: hungry (so it hears its full view radius),
        // standing still, blind to the walker and with nothing in the way of its hearing.
        nlohmann::json values = {{"type", "ZombieScript"}, {"viewRadius", 5.0f}, {"hunger", 1.0f}, {"stayIdle", true},
                                 {"targetMask", 0},        {"obstacleSoundMask", 0}};
        ash::GameObject* g = ashtest::PlaceEntity("Zombie", "Zombie", {x, 0, 4}, 0.0f, nlohmann::json::array({values}));
        if (!g) return nullptr;
        zombies->zombieList.emplace_back(g);
        return g->GetComponent<game::ZombieScript>();
    }
    // Heard: the noise is on the zombie's list, or the zombie already turned to check it.
    static bool Hears(const game::ZombieScript* z, const ash::GameObject* source) {
        for (const auto& o : z->listOfHearedObjects)
            if (o.Get() == source) return true;
        return z->isCheckPos;
    }
    std::shared_ptr<game::ZombieWorld> zombies;
};

// Opening (noisiness 0.8) reaches 4 m, falling shut and locking (noisiness 1) the full 5 m.
TEST_F(DoorHearingTest, FallingShutIsHeardWithinViewRadius) {
    game::DoorScript* door = MakeDoor({0, 0, 4}, 3.0f);
    game::ZombieScript* near = Zombie(-3.0f);   // 3.2 m from the door at the ear
    game::ZombieScript* mid = Zombie(-4.5f);    // 4.6 m
    game::ZombieScript* far = Zombie(-6.0f);    // 6.1 m
    ash::Rigidbody* walker = MakeWalker("Walker", "human", {0.5f, 0, 2.8f});
    Steps(2);
    // While the door is open only its creak has sounded; once it is locked again, the click.
    bool nearOpening = false, midOpening = false, midShut = false, farShut = false, wasOpen = false;
    for (int i = 0; i < 600 && !(wasOpen && !door->doorTouched && midShut); ++i) {
        if (i < 120) {
            Walk(walker, {0, 0, 1.5f}, ash::Time::fixedDeltaTime);
        } else {
            walker->gameObject()->SetActive(false);
            Steps(1);
        }
        if (door->doorTouched) {
            wasOpen = true;
            nearOpening = nearOpening || Hears(near, door->gameObject());
            midOpening = midOpening || Hears(mid, door->gameObject());
        } else if (wasOpen) {
            midShut = midShut || Hears(mid, door->gameObject());
            farShut = farShut || Hears(far, door->gameObject());
        }
    }
    ASSERT_TRUE(wasOpen);
    EXPECT_TRUE(nearOpening);
    EXPECT_FALSE(midOpening);
    EXPECT_TRUE(midShut) << "the lock clicking shut carries the whole view radius";
    EXPECT_FALSE(farShut);
    EXPECT_FALSE(door->doorTouched);
}

}  // namespace
}  // namespace worldtest
