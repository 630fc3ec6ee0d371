/*
 * Checks how SetStats turns what a person wears, holds and has drunk, together with the host's
 * level, into speed, noise, mass, protection and attack numbers, and how footsteps, gender and
 * weapon fallback behave. Tests write fields directly on a person, call the method and read the
 * results back, so a changed field is followed by another SetStats before its stats are checked.
 * Noises and sounds come back through the recording host, which also supplies the level. Two
 * tables drive the shoe and wound cases; the other tests are single scenarios.
 */
#include <gtest/gtest.h>

#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/physics/Rigidbody.h"
#include "game/humans/NPCScript.h"
#include "tests/game/humans/HumansFixture.h"

namespace humanstest {
namespace {

using game::HumanScript;

// In each row the mass is 3.1 - 2 * speed, so slower shoes make a heavier survivor: flip-flops
// give 3.1 - 1.2 = 1.9. Change speed and mass together.
struct ShoeCase {
    HumanScript::Shoes shoes;
    float speed, noise, mass;
};

class ShoeStatsTest : public HumansTest, public ::testing::WithParamInterface<ShoeCase> {};

TEST_P(ShoeStatsTest, ShoesSetSpeedNoiseAndSurvivorMass) {
    auto c = GetParam();
    auto* p = MakeSurvivor("PlayerEmily");
    p->shoes = c.shoes;
    p->SetStats();
    EXPECT_FLOAT_EQ(p->speed, c.speed);
    EXPECT_FLOAT_EQ(p->shoeNoise, c.noise);
    EXPECT_NEAR(p->GetComponent<ash::Rigidbody>()->mass(), c.mass, 1e-5);
}

INSTANTIATE_TEST_SUITE_P(Table, ShoeStatsTest,
                         ::testing::Values(ShoeCase{HumanScript::Shoes::FlipFlops, 0.6f, 1.1f, 1.9f},
                                           ShoeCase{HumanScript::Shoes::DressShoes, 0.8f, 1.0f, 1.5f},
                                           ShoeCase{HumanScript::Shoes::HighHeels, 0.5f, 1.5f, 2.1f},
                                           ShoeCase{HumanScript::Shoes::Sneakers, 0.95f, 0.9f, 1.2f},
                                           ShoeCase{HumanScript::Shoes::Moccasins, 1.1f, 0.8f, 0.9f}));

struct WoundCase {
    const char* name;
    int level;
    float speed, mass, power, crit;
};

class WoundTest : public HumansTest, public ::testing::WithParamInterface<WoundCase> {};

TEST_P(WoundTest, OnlyJasonIsWoundedFromLevel90) {
    auto c = GetParam();
    // Set before the survivor exists, so its creation and SetStats both see this level.
    host->level = c.level;
    auto* p = MakeSurvivor(c.name);
    p->shoes = HumanScript::Shoes::Sneakers;
    p->weapon = HumanScript::Weapon::Revolver;
    p->SetStats();
    EXPECT_NEAR(p->speed, c.speed, 1e-5);
    EXPECT_NEAR(p->GetComponent<ash::Rigidbody>()->mass(), c.mass, 1e-5);
    EXPECT_NEAR(p->attackPower, c.power, 1e-5);
    EXPECT_NEAR(p->critChance, c.crit, 1e-5);
    EXPECT_EQ(p->weaponType, "pistol");
}

INSTANTIATE_TEST_SUITE_P(Table, WoundTest,
                         ::testing::Values(WoundCase{"PlayerJason", 90, 0.665f, 1.77f, 2.8f, 0.21f},
                                           WoundCase{"PlayerJason", 89, 0.95f, 1.2f, 4.0f, 0.3f},
                                           WoundCase{"PlayerEmily", 95, 0.95f, 1.2f, 4.0f, 0.3f},
                                           WoundCase{"PlayerBill", 100, 0.95f, 1.2f, 4.0f, 0.3f},
                                           WoundCase{"PlayerJason2", 95, 0.95f, 1.2f, 4.0f, 0.3f}));

TEST_F(HumansTest, AlcoholGivesProtection10AndSureCritsThatTheWoundStillScales) {
    auto* p = MakeSurvivor("PlayerEmily");
    p->head = HumanScript::Head::SWATHelmet;
    p->clothes = HumanScript::Clothes::SWATUniform;
    p->weapon = HumanScript::Weapon::BaseballBat;
    p->SetStats();
    EXPECT_FLOAT_EQ(p->protection, 2.0f);
    p->usedAlcohol = true;
    // The stats are worked out afresh on each call: protection goes from 2 to 10, not 12, though
    // helmet and uniform are still worn.
    p->SetStats();
    EXPECT_FLOAT_EQ(p->protection, 10.0f);
    EXPECT_FLOAT_EQ(p->headProtection, 0.0f);
    EXPECT_FLOAT_EQ(p->bodyProtection, 10.0f);
    EXPECT_FLOAT_EQ(p->critChance, 1.0f);

    host->level = 90;
    auto* jason = MakeSurvivor("PlayerJason");
    jason->usedAlcohol = true;
    jason->SetStats();
    EXPECT_FLOAT_EQ(jason->protection, 10.0f);
    // The 0.7 wound factor applies after alcohol has set the crit to 1.0, while protection keeps
    // its full 10.
    EXPECT_NEAR(jason->critChance, 0.7f, 1e-6);
}

TEST_F(HumansTest, NonPlayerWithRevolverStartsWithSixBulletsAndNoMassChange) {
    auto* g = ash::GameObject::Create("Nurse");
    auto* rb = g->AddComponent<ash::Rigidbody>();
    // No shoe in the table gives a mass of 3 (the highest is 2.1), so an overwrite by SetStats
    // would show.
    rb->SetMass(3);
    auto* n = g->AddComponent<game::NPCScript>();
    n->weapon = HumanScript::Weapon::Revolver;
    // Slot 0 holds the revolver's bullets. Starting from 1 shows that the load is set to 6, not
    // topped up by 6.
    n->bullets = {1, 0};
    n->SetStats();
    n->SetWeaponType();
    EXPECT_EQ(n->bullets[0], 6);
    EXPECT_EQ(n->weaponType, "pistol");
    EXPECT_FLOAT_EQ(rb->mass(), 3.0f);
}

TEST_F(HumansTest, FootstepsReportHalfTheShoeNoiseWalkingAndAllOfItRunning) {
    auto* p = MakeSurvivor("PlayerEmily");
    p->shoes = HumanScript::Shoes::FlipFlops;
    p->SetStats();
    // Each pass walks and then runs on the same foot, so even entries are walks and odd ones runs;
    // 8 passes leave 16 noises.
    for (int i = 0; i < 8; ++i) {
        p->WalkSound(i % 2 ? "left" : "right");
        p->RunSound(i % 2 ? "left" : "right");
    }
    ASSERT_EQ(host->noises.size(), 16u);
    for (size_t i = 0; i < host->noises.size(); ++i) {
        EXPECT_EQ(host->noises[i].source, "PlayerEmily");
        EXPECT_NEAR(host->noises[i].loudness, i % 2 ? 1.1f : 0.55f, 1e-6);
        const auto& s = host->sounds[i];
        EXPECT_EQ(s.bank, i % 2 ? "H_RunFlipFlopsSounds" : "H_WalkFlipFlopsSounds");
        // Right steps take entries 0 and 2, left steps 1 and 3 (two clips per foot).
        bool left = (i / 2) % 2 == 1;
        EXPECT_EQ(s.index % 2, left ? 1 : 0);
        EXPECT_LT(s.index, 4);
        EXPECT_FLOAT_EQ(s.volume, 1.0f);
    }
    // Sneakers walk quieter, on three clips per foot.
    p->shoes = HumanScript::Shoes::Sneakers;
    p->SetStats();
    // The flip-flop entries, at volume 1.0, would fail the 0.8 check below.
    host->sounds.clear();
    // The left foot's clips are now 1, 3 and 5. With an even pick, 30 steps miss clip 5 about five
    // times in a million runs.
    for (int i = 0; i < 30; ++i) p->WalkSound("left");
    bool sawFive = false;
    for (const auto& s : host->sounds) {
        EXPECT_FLOAT_EQ(s.volume, 0.8f);
        EXPECT_EQ(s.index % 2, 1);
        sawFive |= s.index == 5;
    }
    EXPECT_TRUE(sawFive);
}

// "Female" contains "male" but not "Male", so ignoring case would take a woman for a man.
TEST_F(HumansTest, GenderTestIsCaseSensitiveOnMaleAndSurvivesClipChanges) {
    auto* p = MakeSurvivor("PlayerJason", true);
    ASSERT_TRUE(p->anim->runtimeAnimatorController());
    EXPECT_EQ(p->GetGender(), "Male");
    p->weapon = HumanScript::Weapon::Wrench;
    p->CalcAttackPowerAndCrit();
    p->ChangeAnimations();
    EXPECT_EQ(p->anim->runtimeAnimatorController()->name, "Male");
    EXPECT_EQ(p->GetGender(), "Male");

    // Built by hand because MakeSurvivor can only attach the male controller.
    auto* g = ash::GameObject::Create("PlayerEmily");
    auto* a = g->AddComponent<ash::Animator>();
    ASSERT_TRUE(a->SetController(std::string_view("FemaleAnimController")));
    auto* e = g->AddComponent<game::PlayerScript>();
    e->ChangeAnimations();
    EXPECT_EQ(a->runtimeAnimatorController()->name, "Female");
    EXPECT_EQ(e->GetGender(), "Female");
}

TEST_F(HumansTest, FallbackWeaponIsTheMeleeSlotForSurvivorsAndFistsForOthers) {
    auto* p = MakeSurvivor("PlayerBill");
    std::vector<ash::Ref<ash::GameObject>> hands;
    for (int i = 0; i < 6; ++i) hands.push_back(ash::GameObject::Create("hand" + std::to_string(i), p->transform()));
    p->weaponObjs = hands;
    // Slot 0 is the melee weapon that the survivor falls back to; in weaponObjs the crowbar is
    // entry 1 and the revolver entry 3.
    p->weapons = {"Crowbar", "Revolver", ""};
    p->weapon = HumanScript::Weapon::Revolver;
    p->ChangeWeaponNPC();
    EXPECT_EQ(p->weapon, HumanScript::Weapon::Crowbar);
    EXPECT_EQ(p->weaponType, "melee");
    EXPECT_TRUE(hands[1]->activeSelf());
    EXPECT_FALSE(hands[3]->activeSelf());
    EXPECT_TRUE(log.Contains("PlayerBill switch weapon"));

    // A plain NPCScript with no weapons filled in ends up bare-handed.
    auto* g = ash::GameObject::Create("Guard");
    auto* n = g->AddComponent<game::NPCScript>();
    n->weapon = HumanScript::Weapon::Shotgun;
    n->ChangeWeaponNPC();
    EXPECT_EQ(n->weapon, HumanScript::Weapon::Fist);
    EXPECT_EQ(n->weaponType, "fight");
}

}  // namespace
}  // namespace humanstest
