// Zombies at a body: arriving, eating their fill, burping, sharing and being pulled away.
#include <gtest/gtest.h>

#include "game/core/NoisePropagation.h"
#include "tests/game/zombies/ZombieScene.h"

namespace zombietest {
namespace {

using State = game::ZombieScript::State;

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

TEST_F(BiteEatTest, FatZombieEatsItsFillThenBurpsTheBigClip) {
    game::HumanScript* body = Body();
    game::ZombieScript* z = Zombie({0, 0, 0}, {.hunger = 0.1f});
    z->zombieName = "FatZombie";
    Frames(1);
    GoEat(z, body);
    Frames(1);
    ASSERT_EQ(z->state, State::eat);
    EXPECT_TRUE(body->isEaten);
    Seconds(1.0f);
    EXPECT_NEAR(z->viewRadius, 2.5f * z->HungerMultiplier(), 0.01f) << "an eating zombie sees half as far";
    Seconds(3.0f);  // 0.8 s settling + 1.5 s eating + 1.7 s digesting
    EXPECT_EQ(z->lastBurpClip, 3);
    EXPECT_NE(z->state, State::eat);
    EXPECT_FALSE(body->isEaten);
    EXPECT_FALSE(z->bodyToEat);
}

TEST_F(BiteEatTest, SecondZombieAtTheBodyLeavesItToTheFirst) {
    game::HumanScript* body = Body();
    game::ZombieScript* a = Zombie({0, 0, 0});
    game::ZombieScript* b = Zombie({0, 0, 1.6f}, {.yaw = 180.0f});
    Frames(1);
    GoEat(a, body);
    GoEat(b, body);
    Frames(1);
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
    Frames(1);
    EXPECT_NE(z->state, State::eat);
    EXPECT_FALSE(body->isEaten);
}

TEST_F(BiteEatTest, LandingCanPullsAZombieOffItsMealWithoutABurp) {
    game::HumanScript* body = Body();
    game::ZombieScript* z = Zombie({0, 0, 0});
    Frames(1);
    GoEat(z, body);
    Seconds(2.0f);
    ASSERT_EQ(z->state, State::eat);
    ash::GameObject* can = ash::GameObject::Create("ThrownCola");
    can->transform()->SetPosition({2.0f, 0.1f, 0.0f});
    game::noise::AddNoiseObjectToList(world->zombieList, can, 1.5f);
    Seconds(0.5f);
    EXPECT_NE(z->state, State::eat);
    EXPECT_FALSE(body->isEaten);
    Seconds(3.0f);
    EXPECT_EQ(z->lastBurpClip, -1);
}

}  // namespace
}  // namespace zombietest
