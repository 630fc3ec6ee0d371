// Fights seen from the grabbed human: how fast the bar drains, how blows land, dry guns.
#include <gtest/gtest.h>

#include "engine/content/Content.h"

#include "game/humans/FightRecord.h"
#include "game/humans/PlayerScript.h"
#include "tests/game/humans/HumansFixture.h"
#include "tests/game/zombies/ZombieScene.h"

namespace {

using game::HumanScript;
using game::ZombieScript;

// Measures fights from the side of the person who is held, then follows a dead body until it
// rises. GunWorld replaces the base fixture's world and notes how loud the shots are, while
// FightTest adds the recording host and the fight record that collects kills and score. Grab()
// begins a real fight that runs with the clock; Blow() sets the fight state by hand and resolves
// one hit, so odds can be counted over thousands of tries. RisingTest uses the same stage for the
// 20 s between falling and rising.
class GunWorld : public game::ZombieWorld {
public:
    std::vector<float> gunshots;
    void AddGunshotNoiseToList(ash::GameObject* obj, float loudness) override {
        gunshots.push_back(loudness);
        // Passed on to the real world, so recording a shot does not swallow its noise.
        ZombieWorld::AddGunshotNoiseToList(obj, loudness);
    }
};

class FightTest : public zombietest::ZombieTest {
protected:
    void SetUp() override {
        ZombieTest::SetUp();
        game::InstallHumans();
        guns = std::make_shared<GunWorld>();
        // This world replaces the one from the base SetUp, so the masks have to be set on it here.
        guns->obstacleVisualMask = zombietest::kWallMask;
        guns->zombieMask = 1 << zombietest::kZombieLayer;
        // The base fixture's pointer must follow the installed world, or tests reading
        // world->zombieList would look at the old one.
        world = guns;
        game::ZombieWorld::Install(guns);
        host = std::make_shared<humanstest::RecordingHost>();
        host->assetsLoaded = true;
        game::HumanHost::Install(host);
        record = std::make_shared<game::FightRecord>();
        game::FightRecord::Install(record);
        Floor();
    }
    void TearDown() override {
        game::FightRecord::Install(nullptr);
        game::HumanHost::Install(nullptr);
        ZombieTest::TearDown();
    }
    // A zombie 0.6 m in front of a human at the origin, already holding it.
    void Grab(HumanScript* h, ZombieScript* z) {
        z->attackStrength = 1.0f;
        Frames(1);
        z->GrabHuman(h->gameObject());
    }
    // The object has its name before the components are added and stays inactive until they are
    // all there, so PlayerScript wakes with both its name and its kinematic body in place.
    game::PlayerScript* Survivor(const char* name) {
        ash::GameObject* g = ash::GameObject::Create(name);
        g->SetActive(false);
        g->AddComponent<ash::Rigidbody>()->SetKinematic(true);
        auto* p = g->AddComponent<game::PlayerScript>();
        g->SetActive(true);
        return p;
    }
    // Searches all sounds since the list was last cleared; clear host->sounds first to ask about a
    // single blow.
    bool Played(const std::string& bank, int index) const {
        for (const auto& s : host->sounds)
            if (s.bank == bank && s.index == index) return true;
        return false;
    }
    // One blow landing on `z` with the human's current weapon; true when it ended the fight.
    bool Blow(HumanScript* h, ZombieScript* z) {
        h->attacked = true;
        h->attacker = z->gameObject();
        // Rules out the dry gun branch, so the blow is decided by the weapon's power and critical
        // chance.
        h->haveAmmo = true;
        h->animHit = "right";
        h->ResolveHit();
        // Stops whatever the hit started, so nothing runs on into the next blow of a loop.
        h->StopAllCoroutines();
        return !h->attacked;
    }

    std::shared_ptr<GunWorld> guns;
    std::shared_ptr<humanstest::RecordingHost> host;
    std::shared_ptr<game::FightRecord> record;
};

struct Drain {
    float protection;
    float seconds;
};

class FightDrainTest : public FightTest, public ::testing::WithParamInterface<Drain> {};

TEST_P(FightDrainTest, FullBarEmptiesInThreeSecondsTimesProtection) {
    HumanScript* h = Human({0, 0, 0});
    ZombieScript* z = Zombie({0, 0, 0.6f}, {.yaw = 180.0f});
    Grab(h, z);
    h->protection = GetParam().protection;
    float t = 0.0f;
    // The cap lies above the longest case of 30 s, so a bar that never empties fails the test and
    // does not hang it.
    while (!h->isDead && t < 40.0f) {
        Frames(1);
        t += 1.0f / 60.0f;
    }
    EXPECT_TRUE(h->isDead);
    // The tolerance is three frames of 1/60 s.
    EXPECT_NEAR(t, GetParam().seconds, 0.05f);
    Seconds(1.25f);
    EXPECT_EQ(h->emojiIndex, 3) << "facing the zombie, the lost human is bitten at once, 1.2 s of biting";
}

// Three seconds times the protection: 0.1 gives 0.3 s, 2 gives 6 s and 10 gives 30 s.
INSTANTIATE_TEST_SUITE_P(Protections, FightDrainTest,
                         ::testing::Values(Drain{0.1f, 0.3f}, Drain{2.0f, 6.0f}, Drain{10.0f, 30.0f}));

TEST_F(FightTest, LostHumanFacingTheZombieIsBittenAndLetGo) {
    HumanScript* h = Human({0, 0, 0});
    h->transform()->SetEulerAngles({0, 90, 0});  // looking away; it turns to the zombie first
    ZombieScript* z = Zombie({0, 0, 0.6f}, {.yaw = 180.0f});
    Grab(h, z);
    h->protection = 0.1f;
    // The drain takes about 0.3 s and the bite 1.2 s, which leaves about half a second for the
    // turn.
    EXPECT_TRUE(RunUntil([&] { return !h->attacked; }, 2.0f));
    EXPECT_TRUE(h->isDead);
    EXPECT_EQ(h->emojiIndex, 3);
    EXPECT_LT(ash::Vector3::Angle(h->transform()->forward(), {0, 0, 1}), 1.5f);
}

TEST_F(FightTest, FistsNeverHeadShotAndKnockHealthTenDownOneBlowInTen) {
    HumanScript* h = Human({0, 0, 0});
    ZombieScript* z = Zombie({0, 0, 0.6f});
    Frames(1);
    h->weapon = HumanScript::Weapon::Fist;
    // Both calls work from the weapon chosen above, so they have to come after it.
    h->CalcAttackPowerAndCrit();
    h->SetWeaponType();
    ASSERT_EQ(h->critChance, 0.0f);
    z->health = 10;
    const int blows = 4000;
    int downs = 0;
    for (int i = 0; i < blows; ++i) {
        // Ordinary hits win some of the bar back, so it is put back to the same level before the
        // next blow.
        h->fightFill = 0.5f;
        if (Blow(h, z)) ++downs;
        ASSERT_FALSE(z->isDead) << "a bare fist made a head shot";
    }
    // Over 4000 blows at one in ten the standard deviation is about 0.005, so the margin is
    // roughly three of them.
    EXPECT_NEAR(static_cast<float>(downs) / blows, 0.1f, 0.015f);
    EXPECT_EQ(record->zombiesKilledToAdd, 0);
}

TEST_F(FightTest, OrdinaryHitWinsBackPowerOverHealth) {
    HumanScript* h = Human({0, 0, 0});
    ZombieScript* z = Zombie({0, 0, 0.6f});
    Frames(1);
    h->weaponType = "fight";
    // Without a critical chance and with next to no power, what is left is the ordinary hit that
    // neither kills nor knocks down.
    h->critChance = 0.0f;
    h->attackPower = 1e-6f;  // never knocks down
    z->health = 4;
    h->fightFill = 0.2f;
    EXPECT_FALSE(Blow(h, z));
    EXPECT_NEAR(h->fightFill, 0.2f + 1e-6f / 4, 1e-6f);
}

TEST_F(FightTest, HelmetRicochetLeavesBarAndFightAsTheyWere) {
    HumanScript* h = Human({0, 0, 0});
    ZombieScript* z = Zombie({0, 0, 0.6f});
    Frames(1);
    h->weaponType = "melee";
    h->critChance = 1.0f;  // every blow is critical; the helmet turns about half of them
    z->haveHelmet = true;
    int ricochets = 0;
    // Stops at the first ricochet. At about even odds, 40 blows without one are practically
    // impossible.
    for (int i = 0; i < 40 && ricochets == 0; ++i) {
        h->fightFill = 0.42f;
        // Cleared so that a ricochet sound found below belongs to this blow.
        host->sounds.clear();
        if (!Blow(h, z)) {
            ++ricochets;
            EXPECT_TRUE(Played("rikoshetSounds", 0));
            EXPECT_FLOAT_EQ(h->fightFill, 0.42f);
            EXPECT_FALSE(z->isDead);
        }
        // A critical blow that gets through the helmet kills, so the zombie is revived for the
        // next try.
        z->isDead = false;
    }
    EXPECT_EQ(ricochets, 1);
}

TEST_F(FightTest, ButcherAchievementOnlyOnTheThirtiethKill) {
    HumanScript* h = Survivor("PlayerBill");
    record->signedIn = true;
    // The count starts at 27, so the four kills below are numbers 28 to 31 and pass the thirtieth
    // in the middle.
    record->zombiesKilled = 27;
    h->weaponType = "melee";
    h->critChance = 1.0f;
    for (int kill = 28; kill <= 31; ++kill) {
        ZombieScript* z = Zombie({0, 0, 0.6f});
        z->zombieName = "FatZombie";
        // Cleared before the blow, so a line found afterwards comes from this kill and not an
        // earlier one.
        log.Clear();
        ASSERT_TRUE(Blow(h, z));
        EXPECT_EQ(log.Contains("Achievement received achievement_butcher"), kill == 30) << "kill " << kill;
        EXPECT_FALSE(log.Contains("achievement_first_zombie_kill"));
    }
    EXPECT_EQ(record->zombiesKilledToAdd, 4);
    // A zombie of this name is worth 15 points.
    EXPECT_EQ(record->scoreToAdd, 4 * 15);
}

TEST_F(FightTest, HeadShotKillsTheZombieAndEndsTheFight) {
    HumanScript* h = Human({0, 0, 0});
    ZombieScript* z = Zombie({0, 0, 0.6f}, {.yaw = 180.0f});
    Grab(h, z);
    h->weaponType = "fight";
    h->critChance = 1.0f;
    h->animHit = "left";
    // Called directly and not through Blow(), which would stop the coroutines that the waiting
    // below depends on.
    h->ResolveHit();
    EXPECT_FALSE(h->attacked);
    EXPECT_TRUE(z->isDead);
    EXPECT_TRUE(z->knockdown);
    EXPECT_TRUE(record->zombiesKilledToAdd == 0) << "only survivors book kills";
    Seconds(3.5f);
    EXPECT_FALSE(z->enabled());
    EXPECT_FALSE(h->isDead) << "the drain stops with the fight";
}

TEST_F(FightTest, ShotMakesNoiseOutOfAFightAndEmptyGunClicks) {
    HumanScript* h = Human({0, 0, 0});
    Frames(1);
    h->weaponType = "pistol";
    h->bullets = {1, 0};
    h->StartCoroutine(h->AttackRoutine());
    // Set by hand to mark the moment of the hit; the routine takes it within two frames and leaves
    // it empty.
    h->animHit = "right";
    Frames(2);
    ASSERT_EQ(guns->gunshots.size(), 1u);
    EXPECT_FLOAT_EQ(guns->gunshots[0], 4.0f);
    EXPECT_TRUE(Played("gunsSounds", 0));
    EXPECT_EQ(h->bullets[0], 0);
    EXPECT_TRUE(h->animHit.empty());

    // The single round is gone, so this attack plays sound 1 of the same bank and adds no gunshot
    // noise.
    h->StartCoroutine(h->AttackRoutine());
    h->animHit = "right";
    Frames(2);
    EXPECT_TRUE(Played("gunsSounds", 1));
    EXPECT_EQ(guns->gunshots.size(), 1u);
    EXPECT_FALSE(h->haveAmmo);
}

TEST_F(FightTest, SteeredSurvivorWithDryRevolverAlwaysFallsBackToItsMeleeSlot) {
    game::PlayerScript* p = Survivor("PlayerJason");
    host->player = p->gameObject();
    ZombieScript* z = Zombie({0, 0, 0.6f});
    Frames(1);
    // The first slot holds the melee weapon that the survivor falls back to, the second the gun.
    p->weapons = {"Crowbar", "Revolver", ""};
    p->weapon = HumanScript::Weapon::Revolver;
    p->SetWeaponType();
    p->bullets = {0, 0};
    p->attacked = true;
    p->attacker = z->gameObject();
    p->StartCoroutine(p->AttackRoutine());
    p->animHit = "right";
    Frames(2);
    EXPECT_EQ(p->weapon, HumanScript::Weapon::Crowbar);
}

TEST_F(FightTest, OtherPeopleFallBackToFistsSevenTimesInTen) {
    HumanScript* h = Human({0, 0, 0});
    ZombieScript* z = Zombie({0, 0, 0.6f});
    Frames(1);
    const int shots = 2000;
    int fallbacks = 0;
    for (int i = 0; i < shots; ++i) {
        // A fallback changes the weapon, so the whole state of a dry gun in a fight is set up
        // again for the next try.
        h->weapon = HumanScript::Weapon::Revolver;
        h->weaponType = "pistol";
        h->attacked = true;
        h->attacker = z->gameObject();
        h->haveAmmo = false;
        h->ResolveHit();
        if (h->weapon == HumanScript::Weapon::Fist) ++fallbacks;
        EXPECT_TRUE(h->attacked) << "a dry gun does not end the fight";
    }
    // With 2000 tries at 0.7 the standard deviation is about 0.01, so the margin is about three of
    // them.
    EXPECT_NEAR(static_cast<float>(fallbacks) / shots, 0.7f, 0.03f);
}

}  // namespace

namespace {

// Body() skips the fight: it marks the person dead and calls DeathAnimDone(), which starts the 20
// s wait.
class RisingTest : public FightTest {
protected:
    // A bitten person lying dead, who rises as a copy of the shipped zombie.
    HumanScript* Body(const char* name = "Nurse") {
        HumanScript* h = Human({0, 0, 0}, name);
        Frames(1);
        h->isDead = true;
        h->DeathAnimDone();
        return h;
    }
};

TEST_F(RisingTest, BodyRisesAsAZombieTwentySecondsAfterFalling) {
    HumanScript* h = Body();
    // The object outlives the rising but its HumanScript does not, so later checks go through this
    // pointer and not h.
    ash::GameObject* body = h->gameObject();
    EXPECT_EQ(body->tag, "humanBody");
    EXPECT_TRUE(h->readyToEat);
    Seconds(10.0f);
    EXPECT_EQ(h->skinStage, 1);
    // Now 19.8 s after the fall, just before the rising; the next wait ends at 20.2 s, just after
    // it.
    Seconds(9.8f);
    ASSERT_NE(body->GetComponent<HumanScript>(), nullptr);
    EXPECT_EQ(h->skinStage, 2);
    Seconds(0.4f);
    EXPECT_EQ(body->GetComponent<HumanScript>(), nullptr);
    auto* z = body->GetComponent<ZombieScript>();
    ASSERT_NE(z, nullptr);
    EXPECT_TRUE(log.Contains("Nurse reanimated"));
    EXPECT_EQ(body->name, "ZombieNurse");
    EXPECT_EQ(body->tag, "zombie");
    EXPECT_EQ(z->zombieName, "Zombie");
    ash::ContentError err;
    ash::GameObject* shipped = ash::Content::Get().Template("Zombie", err);
    ASSERT_TRUE(shipped) << err.Line();
    const ZombieScript* tz = shipped->GetComponent<ZombieScript>();
    // The risen zombie's health runs from the template's own up to, but not including, one and a
    // half times that.
    EXPECT_GE(z->health, tz->health);
    EXPECT_LT(z->health, tz->health + tz->health / 2);
    EXPECT_FLOAT_EQ(z->attackStrength, tz->attackStrength);
    EXPECT_TRUE(z->reanimated && z->haveLeftBoot && z->haveRightBoot);
    EXPECT_FLOAT_EQ(z->hunger, 1.0f);
    EXPECT_TRUE(z->knockdown) << "it lies in the death pose while getting up";
    EXPECT_EQ(world->zombieList.back().Get(), body);
    Seconds(4.1f);
    EXPECT_FALSE(z->knockdown);
}

TEST_F(RisingTest, EatingHoldsTheRisingBack) {
    HumanScript* h = Body();
    ash::GameObject* body = h->gameObject();
    Seconds(5.0f);
    h->isEaten = true;
    Seconds(7.0f);
    // The timer is a fraction of the 20 s. It stays at 5/20 = 0.25 through the 7 s of eating, then
    // 14.8 s more bring it to 19.8 s, still short of rising.
    EXPECT_NEAR(h->reanimationTimer, 5.0f / 20.0f, 0.01f);
    h->isEaten = false;
    Seconds(14.8f);
    EXPECT_NE(body->GetComponent<HumanScript>(), nullptr);
    Seconds(0.4f);
    EXPECT_NE(body->GetComponent<ZombieScript>(), nullptr);
}

TEST_F(RisingTest, HeadlessBodyStaysABody) {
    HumanScript* h = Human({0, 0, 0});
    ash::GameObject* head = ash::GameObject::Create("Head", h->transform());
    h->headObj = head;
    Frames(1);
    // A head object that is switched off is how a lost head looks to the rising.
    head->SetActive(false);
    h->DeathAnimDone();
    // One second past the usual 20 s, so a body that could rise would have done so.
    Seconds(21.0f);
    EXPECT_NE(h->gameObject()->GetComponent<HumanScript>(), nullptr);
    EXPECT_EQ(h->gameObject()->tag, "humanBody");
}

TEST_F(RisingTest, SteeredSurvivorsDeathOpensTheLostMenu) {
    game::PlayerScript* p = Survivor("PlayerJason");
    Frames(1);
    p->DeathAnimDone();
    EXPECT_FALSE(record->lostMenuOpened) << "not the steered one";
    host->player = p->gameObject();
    // The first call leaves this set, so it is cleared to let the second call start from the same
    // state.
    p->readyToEat = false;
    p->DeathAnimDone();
    EXPECT_TRUE(record->lostMenuOpened);
}

}  // namespace
