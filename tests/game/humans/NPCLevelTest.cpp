// The people of the story levels in levels built from the real kit and prefabs: a panicking person
// runs from a zombie it can see and screams, one behind a wall stays; a grabbed fighter shoots back
// while a grabbed nurse cowers; the nurse, bitten, lies down with her agent and orders switched
// off and rises as a zombie.
#include <cmath>
#include <string>

#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/nav/NavMeshAgent.h"
#include "game/humans/NPCScript.h"
#include "game/zombies/ZombieScript.h"
#include "tests/support/LevelRunFixture.h"

namespace {

using game::NPCScript;

class NPCLevel : public ashtest::LevelRunTest {
protected:
    static NPCScript* Person(const char* name) {
        ash::GameObject* g = ash::GameObject::Find(std::string("Characters/") + name);
        return g ? g->GetComponent<NPCScript>() : nullptr;
    }
    static float FlatDistance(const ash::Component* a, const ash::Component* b) {
        ash::Vector3 d = a->transform()->position() - b->transform()->position();
        return std::hypot(d.x, d.z);
    }
};

TEST_F(NPCLevel, APanickingPersonRunsScreamingFromAZombieInSightAndRestsFourMetresAway) {
    Start("npcpanic.json");
    game::ZombieScript* z = Zombie("Still");
    NPCScript* seer = Person("Seer");
    NPCScript* hidden = Person("Hidden");
    ASSERT_TRUE(z && seer && hidden);
    ASSERT_TRUE(seer->agent && hidden->agent) << "the prefab has no navigation agent";
    EXPECT_LT(FlatDistance(seer, z), 4.0f);
    EXPECT_LT(FlatDistance(hidden, z), 4.0f);
    seer->PanicRun();
    hidden->PanicRun();

    ASSERT_TRUE(Until(1.0f, [&] { return seer->anim->GetBool("isRunPanicking"); })) << "no panic run";
    EXPECT_TRUE(seer->panicRun);
    EXPECT_EQ(seer->movingAnim, "isRunPanicking");
    // Running is twice the walk: sneakers (0.95) on the nurse's authored agent speed.
    EXPECT_FLOAT_EQ(seer->agent->speed, 0.95f * seer->defaultNMSpeed * 2.0f);
    // The scream is a noise the zombie hears even with its back turned.
    ASSERT_TRUE(Until(0.5f, [&] {
        for (const auto& h : z->listOfHearedObjects)
            if (h.Get() == seer->gameObject()) return true;
        return z->isCheckPos;
    })) << "the scream made no noise the zombie heard";
    // Held where it stands from here on, so that only the person's keeping away is measured.
    z->SetEnabled(false);
    if (auto* a = z->agent.Get()) a->isStopped = true;

    // A run that ends too near is followed by another once the 2.2 s rest is over.
    ASSERT_TRUE(Until(15.0f, [&] {
        return seer->state == NPCScript::State::idle && FlatDistance(seer, z) >= NPCScript::kPanicDistance;
    })) << "never got 4 m away from the zombie";
    EXPECT_FALSE(seer->attacked);
    // The wall hid the zombie from the citizen the whole time.
    EXPECT_FALSE(hidden->panicRun);
    EXPECT_EQ(hidden->state, NPCScript::State::idle);
    EXPECT_FALSE(hidden->anim->GetBool("isRunPanicking"));
}

// Both grabbed at once: the officer's shotgun answers within the first second, the nurse cowers on
// the spot; she is lost, her agent and orders stop, and 20 s after the fall she rises a zombie.
TEST_F(NPCLevel, AGrabbedFighterShootsBackAndAGrabbedNurseCowersFallsAndRises) {
    Start("npcgrab.json");
    NPCScript* officer = Person("Officer");
    NPCScript* nurse = Person("Nurse");
    ASSERT_TRUE(officer && nurse);
    ASSERT_TRUE(officer->isFighter);
    ASSERT_FALSE(nurse->isFighter);
    ASSERT_EQ(officer->weaponType, "primary");
    ASSERT_EQ(officer->bullets[1], 6) << "a shotgun carrier starts with six shells";
    ASSERT_TRUE(officer->weaponObjs.size() > 4 && officer->weaponObjs[4] && officer->weaponObjs[4]->activeSelf())
        << "the shotgun is not in his hands";

    ASSERT_TRUE(Until(3.0f, [&] { return officer->attacked && nurse->attacked; })) << "the zombies never grabbed";
    EXPECT_TRUE(nurse->anim->GetBool("isPanicking"));
    EXPECT_TRUE(nurse->agent->isStopped);
    EXPECT_FALSE(nurse->anim->GetBool("isRunPanicking"));
    ASSERT_TRUE(Until(1.5f, [&] { return officer->bullets[1] < 6; })) << "the officer never fired";
    EXPECT_TRUE(officer->state == NPCScript::State::defense || !officer->attacked);
    EXPECT_FALSE(officer->anim->GetBool("isPanicking"));

    // A plain zombie (strength 0.1) takes about 13 s to wear down the nurse's protection of 0.42.
    ASSERT_TRUE(Until(18.0f, [&] { return nurse->readyToEat; })) << "the nurse never lay down";
    EXPECT_TRUE(nurse->isDead);
    EXPECT_FALSE(nurse->enabled()) << "a dead person still takes orders";
    EXPECT_FALSE(nurse->agent->enabled());
    EXPECT_FALSE(nurse->anim->GetBool("isPanicking"));
    ash::GameObject* body = nurse->gameObject();
    Zombie("BiterB")->hunger = 0.0f;  // sated: it leaves the body alone
    ASSERT_TRUE(Until(25.0f, [&] { return body->CompareTag("zombie"); })) << "the nurse never rose";
    Frames(2);
    EXPECT_FALSE(body->GetComponent<NPCScript>());
    EXPECT_TRUE(body->GetComponent<game::ZombieScript>());
}

}  // namespace
