/*
 * Runs a whole level from its file and steers the survivor with a scripted stick, so that noise,
 * door, lock and zombie act on each other without the test setting any of their states. The test
 * only feeds the input, steps frames and watches the zombie's state and position.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/audio/AudioSystem.h"
#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/PlayerPrefs.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/render/InputTimeline.h"
#include "engine/render/RenderSystem.h"
#include "game/core/GameSetup.h"
#include "game/world/DoorScript.h"
#include "game/zombies/ZombieScript.h"
#include "tests/support/GameRunFixture.h"

namespace {

using State = game::ZombieScript::State;

// A real level run as the program runs it: the test level's survivor opens a locked door and
// runs along the wall; the zombie that heard the door comes to it after it locked again.
class ObstacleLevelTest : public ashtest::GameRunTest {};

TEST_F(ObstacleLevelTest, AZombieCheckingALockedDoorBreaksTheLockAndWalksThrough) {
    ash::InputTimeline lure;
    std::string error;
    ASSERT_TRUE(lure.Parse(R"([{"t": 0.0, "stick": [0.0, 0.0]}, {"t": 1.5, "stick": [-0.2, 1.0]},
                              {"t": 3.0, "stick": [1.0, 0.2]}, {"t": 3.8, "stick": [0.0, 0.0]}])",
                           error))
        << error;
    ASSERT_TRUE(game::StartRun(-1, std::string(ASHFALLOW_SOURCE_DIR) + "/tests/levels/lockbreak.json"));
    Frames(1);
    ash::GameObject* leaf = ash::GameObject::Find("LockedDoor/Leaf");
    ash::GameObject* zombieObj = ash::GameObject::FindWithTag("zombie");
    ASSERT_TRUE(leaf);
    ASSERT_TRUE(zombieObj);
    auto* door = leaf->GetComponent<game::DoorScript>();
    auto* zombie = zombieObj->GetComponent<game::ZombieScript>();
    ASSERT_TRUE(door && zombie);
    EXPECT_EQ(door->lockStrength, 1.0f);
    // Read before anything moves, as the fixed line the zombie has to cross.
    const float doorZ = leaf->transform()->position().z;

    bool hitTheDoor = false;
    // Ends once the zombie is half a metre past the door, or after 1800 frames if it never gets
    // there.
    for (int f = 0; f < 60 * 30 && zombieObj->transform()->position().z < doorZ + 0.5f; ++f) {
        lure.Apply(ash::Time::time);
        Frames(1);
        // Remembered across frames, because the zombie leaves obstacleBreak again before the loop
        // ends.
        hitTheDoor = hitTheDoor || (zombie->state == State::obstacleBreak && zombie->obstacle.Get() == leaf);
    }
    EXPECT_TRUE(hitTheDoor);
    EXPECT_LE(door->lockStrength, 0.0f);
    EXPECT_GT(zombieObj->transform()->position().z, doorZ + 0.5f) << "the zombie did not get through";
}

}  // namespace
