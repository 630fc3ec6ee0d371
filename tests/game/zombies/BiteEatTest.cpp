// Zombies at a body: arriving, eating their fill, burping, sharing and being pulled away.
#include <gtest/gtest.h>

#include "engine/audio/AudioSource.h"
#include "game/core/NoisePropagation.h"
#include "tests/game/zombies/ZombieScene.h"

namespace zombietest {
namespace {

using State = game::ZombieScript::State;

// Stages a meal without the hunt that would lead to it: Body lays out a corpse that is ready to
// eat, and GoEat sends a zombie to it. The tests run a frame before GoEat and read the outcome
// from the zombie's state and the body's isEaten flag.
class BiteEatTest : public ZombieTest {
protected:
    void SetUp() override {
        ZombieTest::SetUp();
        game::InstallHumans();
        Floor();
    }
    // A dead person lying 0.8 m in front of the origin, near enough to eat, not touching.
    game::HumanScript* Body() {
        game::HumanScript* h = Human({0, 0, 0.8f}, "Nurse");
        h->isDead = true;
        h->readyToEat = true;
        h->gameObject()->tag = "humanBody";
        return h;
    }
    void GoEat(game::ZombieScript* z, game::HumanScript* body) {
        z->bodyToEat = body->gameObject();
        z->EnterWalkingToEat();
        z->isPause = false;  // already at the body: no path to wait for
    }
};

// What a zombie's own source plays: the bank and index of its clip, or -1.
int ClipIndex(const game::SoundManager::Clips& bank, const ash::AudioSource* source) {
    // A null source ends the loop at once and gives -1, the same answer as a clip from outside the
    // bank.
    for (size_t i = 0; source && i < bank.size(); ++i)
        if (bank[i] == source->clip()) return static_cast<int>(i);
    return -1;
}

struct MealCase {
    const char* kind;
    int firstBurp, lastBurp;  // the burp clips this kind may play
};

class MealTest : public BiteEatTest, public ::testing::WithParamInterface<MealCase> {};

TEST_P(MealTest, EatsAudiblyItsFillThenBurpsItsKindsClip) {
    const MealCase c = GetParam();
    game::SoundManager* sm = Sounds();
    ASSERT_NE(sm, nullptr);
    sm->masterSoundVolume = 0.5f;
    game::HumanScript* body = Body();
    game::ZombieScript* z = Zombie({0, 0, 0}, {.kind = c.kind, .hunger = 0.1f});
    ASSERT_NE(z, nullptr);
    ash::AudioSource* own = z->eatAudioSource.Get();
    ASSERT_NE(own, nullptr) << c.kind << " has no audio source of its own";
    Frames(1);
    GoEat(z, body);
    Frames(1);
    ASSERT_EQ(z->state, State::eat);
    EXPECT_TRUE(body->isEaten);
    Seconds(1.0f);
    EXPECT_NEAR(z->viewRadius, 2.5f * z->HungerMultiplier(), 0.01f) << "an eating zombie sees half as far";
    EXPECT_TRUE(own->isPlaying()) << "chewing is heard";
    EXPECT_GE(ClipIndex(sm->zombieEatingSounds, own), 0);
    EXPECT_FLOAT_EQ(own->volume(), 0.5f * 0.2f);
    Seconds(3.0f);  // 0.8 s settling + 1.5 s eating + 1.7 s digesting
    const int burp = ClipIndex(sm->zombieBurpSounds, own);
    // A range, because a kind may have several burps: 0 to 2 for Zombie, exactly 3 for FatZombie.
    // A source playing no burp gives -1 and fails here.
    EXPECT_GE(burp, c.firstBurp);
    EXPECT_LE(burp, c.lastBurp);
    EXPECT_FLOAT_EQ(own->volume(), 0.5f * 0.7f);
    EXPECT_NE(z->state, State::eat);
    EXPECT_FALSE(body->isEaten);
    EXPECT_FALSE(z->bodyToEat);
}

INSTANTIATE_TEST_SUITE_P(Kinds, MealTest,
                         ::testing::Values(MealCase{"Zombie", 0, 2}, MealCase{"FatZombie", 3, 3}),
                         [](const auto& info) { return std::string(info.param.kind); });

TEST_F(BiteEatTest, SecondZombieAtTheBodyLeavesItToTheFirst) {
    game::HumanScript* body = Body();
    game::ZombieScript* a = Zombie({0, 0, 0});
    // The body lies at z = 0.8, so both zombies are 0.8 m from it, on opposite sides and facing
    // each other.
    game::ZombieScript* b = Zombie({0, 0, 1.6f}, {.yaw = 180.0f});
    Frames(1);
    GoEat(a, body);
    GoEat(b, body);
    // Both were sent before this frame, so they compete for the body within the same update.
    Frames(1);
    // Adding the two comparisons counts the eaters. Which zombie wins is left open, and the loser
    // is picked out afterwards.
    EXPECT_EQ((a->state == State::eat) + (b->state == State::eat), 1);
    game::ZombieScript* other = a->state == State::eat ? b : a;
    EXPECT_FALSE(other->bodyToEat);
    EXPECT_TRUE(body->isEaten);
}

TEST_F(BiteEatTest, BodyAboutToRiseIsNotEaten) {
    game::HumanScript* body = Body();
    body->reanimationTimer = 0.85f;  // its bar is more than four fifths full
    game::ZombieScript* z = Zombie({0, 0, 0});
    Frames(1);
    GoEat(z, body);
    // In the other tests this single frame is enough to start the meal, so a zombie not eating now
    // has turned the body down.
    Frames(1);
    EXPECT_NE(z->state, State::eat);
    EXPECT_FALSE(body->isEaten);
}

TEST_F(BiteEatTest, LandingCanPullsAZombieOffItsMealWithoutABurp) {
    game::SoundManager* sm = Sounds();
    ASSERT_NE(sm, nullptr);
    game::HumanScript* body = Body();
    game::ZombieScript* z = Zombie({0, 0, 0});
    Frames(1);
    GoEat(z, body);
    Seconds(2.0f);
    // The meal must still be going on here, or the can would have nothing to interrupt.
    ASSERT_EQ(z->state, State::eat);
    ash::GameObject* can = ash::GameObject::Create("ThrownCola");
    can->transform()->SetPosition({2.0f, 0.1f, 0.0f});
    // Hands the can straight to the zombies' noise handling, so no throw or landing has to be
    // simulated.
    game::noise::AddNoiseObjectToList(world->zombieList, can, 1.5f);
    Seconds(0.5f);
    EXPECT_NE(z->state, State::eat);
    EXPECT_FALSE(body->isEaten);
    // Leaves time for a burp that was merely delayed to show up; -1 then means the source's
    // current clip is not from the burp bank.
    Seconds(3.0f);
    EXPECT_EQ(ClipIndex(sm->zombieBurpSounds, z->eatAudioSource.Get()), -1);
}

}  // namespace
}  // namespace zombietest
