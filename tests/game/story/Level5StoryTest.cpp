// Level 5 as shipped: the staff member at her desk runs for the chair when the zombie comes for
// her, screams, is caught and dies; 3.5 s later her key lies at her left hand, and when she rises
// she patrols the story's route at 1.5 m/s.
#include <cmath>
#include <string>

#include "engine/anim/Animator.h"
#include "engine/core/ContentPath.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/render/ModelBuilder.h"
#include "game/humans/NPCScript.h"
#include "game/story/CutSceneScript5.h"
#include "game/zombies/ZombieScript.h"
#include "tests/support/GameRunFixture.h"

namespace {

// Plays the level once, from the desk to the route she walks after rising. Each wait on game state
// is the starting point of the next stage, so a stage that never comes ends the test there with
// its own message.
class Level5Story : public ashtest::GameRunTest {
protected:
    // Leaves out y, so a hand above the floor and a key lying on it can still be 0 apart.
    static float Flat(const ash::Vector3& a, const ash::Vector3& b) { return std::hypot(a.x - b.x, a.z - b.z); }
    // Looks only at direct children of Enviroment and matches "Key" anywhere in the name, so
    // another child with that text would count too. Null means no key yet, which lets the waits
    // below poll it.
    static ash::GameObject* Key() {
        ash::GameObject* env = ash::GameObject::Find("Enviroment");
        if (!env) return nullptr;
        for (ash::Transform* t : env->transform()->children())
            if (t->gameObject()->name.find("Key") != std::string::npos) return t->gameObject();
        return nullptr;
    }
};

TEST_F(Level5Story, TheStaffMemberFleesDiesDropsTheKeyAtHerHandAndRisesOnTheStoryRoute) {
    ASSERT_TRUE(game::StartRun(-1, ash::ContentPath("levels/005.json")));
    Frames(1);
    ash::GameObject* staffObj = ash::GameObject::Find("Characters/Staff");
    ash::GameObject* zombieObj = ash::GameObject::Find("Characters/Zombie");
    ash::GameObject* story = ash::GameObject::Find("CutScene");
    ASSERT_TRUE(staffObj && zombieObj && story);
    auto* staff = staffObj->GetComponent<game::NPCScript>();
    auto* zombie = zombieObj->GetComponent<game::ZombieScript>();
    auto* script = story->GetComponent<game::CutSceneScript5>();
    // Exactly three waypoints are required here because the end of the test compares the risen
    // zombie's route with this list and indexes its first entry.
    ASSERT_TRUE(staff && zombie && script && script->chair && script->waypoints.size() == 3);
    ASSERT_TRUE(script->leftHand) << "the staff member's left hand was not found";
    EXPECT_EQ(staff->GetGender(), "Female");
    EXPECT_TRUE(staff->anim->GetBool("isInteracting"));
    EXPECT_FALSE(Key()) << "the key is there before anyone died";

    ASSERT_TRUE(Until(6.0f, [&] { return zombie->state == game::ZombieScript::State::chase; }))
        << "the zombie never went for her";
    ASSERT_TRUE(Until(1.0f, [&] { return staff->anim->GetBool("isRunning"); })) << "she did not run";
    EXPECT_FALSE(staff->anim->GetBool("isInteracting"));
    EXPECT_EQ(staff->movingAnim, "isRunning");
    const ash::Vector3 chair = script->chair->transform()->position();
    ASSERT_TRUE(Until(6.0f, [&] { return staff->attacked; })) << "the zombie never caught her";
    // Measured in the frame the wait saw attacked turn true, so it tells where she was caught, not
    // where she later falls.
    EXPECT_LT(Flat(staffObj->transform()->position(), chair), 1.5f) << "caught far from the chair she ran to";

    ASSERT_TRUE(Until(20.0f, [&] { return staff->isDead; })) << "she never lost the fight";
    // Taken as soon as the wait sees her dead. The key may come 3.2 to 3.8 s after this; the 6 s
    // limit is wider, so a key at 5 s fails on the timing and not as missing.
    const double died = ash::Time::time;
    ASSERT_TRUE(Until(6.0f, [&] { return Key() != nullptr; })) << "no key";
    EXPECT_NEAR(ash::Time::time - died, 3.5, 0.3);
    ash::GameObject* key = Key();
    EXPECT_EQ(key->transform()->parent()->gameObject()->name, "Enviroment");
    EXPECT_FLOAT_EQ(key->transform()->position().y, 0.5f);
    EXPECT_LT(Flat(key->transform()->position(), script->leftHand->transform()->position()), 0.05f)
        << "the key is not at her hand";

    ASSERT_TRUE(Until(30.0f, [&] { return staffObj->CompareTag("zombie"); })) << "she never rose";
    auto* risen = staffObj->GetComponent<game::ZombieScript>();
    ASSERT_TRUE(risen);
    // Speed and route need not be set in the very frame her tag changes; they get 70 frames.
    Frames(70);
    EXPECT_FLOAT_EQ(risen->defaultNMSpeed, 1.5f);
    EXPECT_FLOAT_EQ(risen->agent->speed, 1.5f);
    ASSERT_EQ(risen->waypoints.size(), 3u);
    // Compares the object itself, so a route of three other points would fail.
    EXPECT_EQ(risen->waypoints[0].Get(), script->waypoints[0].Get());
    // Up again (4 s) and done looking round (4.7 s), she turns to the route and walks it.
    ASSERT_TRUE(Until(20.0f, [&] { return risen->state == game::ZombieScript::State::patrol; }))
        << "the risen staff member does not patrol";
}

}  // namespace
