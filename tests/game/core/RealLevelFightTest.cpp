// Fights in levels built from the real prefabs and kit, as a player sees them: a zombie that
// faces a survivor in light sees it, chases and grabs it, and the fight is lost without input; a
// bitten bystander falls, is eaten by a hungry zombie that sees the body, and rises again; in the
// dark a survivor whose light is off is not seen.
#include <algorithm>
#include <cmath>
#include <string>

#include "engine/anim/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/ui/Button.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/nav/NavMeshModifierVolume.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/Image.h"
#include "game/audio/SoundManager.h"
#include "game/core/AssetsHolder.h"
#include "game/core/GameManagerScript.h"
#include "game/core/GameSetup.h"
#include "game/humans/HumanScript.h"
#include "game/humans/PlayerScript.h"
#include "game/zombies/ZombieScript.h"
#include "tests/support/LevelRunFixture.h"

namespace {

using State = game::ZombieScript::State;

class RealLevelFight : public ashtest::LevelRunTest {
protected:
    static float FlatDistance(const ash::GameObject* a, const ash::GameObject* b) {
        ash::Vector3 d = a->transform()->position() - b->transform()->position();
        return std::hypot(d.x, d.z);
    }
};

// A zombie facing the survivor across a lit room: it sees, chases, grabs; with no input the fight
// bar drains, the survivor dies and the lost menu opens.
TEST_F(RealLevelFight, AZombieThatSeesTheSurvivorChasesGrabsAndWinsTheFightWithoutInput) {
    Start("grab.json");
    game::ZombieScript* z = Zombie("Watcher");
    ash::GameObject* jason = ash::GameObject::Find("Characters/PlayerJason");
    ASSERT_TRUE(z && jason);
    auto* ps = jason->GetComponent<game::PlayerScript>();
    ASSERT_TRUE(ps);
    // The survivor's own body holds no sight ray: its capsule is on the living humans' layer.
    ASSERT_TRUE(ps->mainCollider);
    EXPECT_EQ(ps->mainCollider->gameObject()->layer, 9);
    EXPECT_EQ(z->targetMask, (1 << 9) | (1 << 12));
    const float before = FlatDistance(z->gameObject(), jason);

    ASSERT_TRUE(Until(2.0f, [&] { return z->state == State::chase; })) << "the zombie never saw the survivor";
    Frames(60);
    EXPECT_LT(FlatDistance(z->gameObject(), jason), before - 0.3f) << "the chase did not close in";

    ASSERT_TRUE(Until(5.0f, [&] { return ps->attacked; })) << "the zombie never grabbed the survivor";
    EXPECT_EQ(z->state, State::attack);
    ASSERT_TRUE(ps->lifeFillImage);
    const float full = ps->lifeFillImage->fillAmount;
    Frames(6);
    EXPECT_LT(ps->lifeFillImage->fillAmount, full) << "the fight bar does not drain";

    ASSERT_TRUE(Until(10.0f, [&] { return gm->AH->lostMenuObj->activeSelf(); })) << "no lost menu";
    EXPECT_TRUE(ps->isDead);
    EXPECT_TRUE(gm->playerIsDead);
    EXPECT_FALSE(Logged("no view mesh holder"));
}

// The same grab in starting clothes (underpants, no hat: protection 0.1), fought back by a player
// who presses the attack button whenever it is ready: the plain zombie is knocked down before the
// bar runs out, whatever the dice say, and the survivor walks away.
class StartingClothesFight : public RealLevelFight, public ::testing::WithParamInterface<unsigned> {};

TEST_P(StartingClothesFight, PressingAttackAsFastAsTheButtonAllowsFightsOffAPlainZombie) {
    ash::Random::InitState(GetParam());
    Start("grab.json");
    game::ZombieScript* z = Zombie("Watcher");
    ash::GameObject* jason = ash::GameObject::Find("Characters/PlayerJason");
    auto* attack = ash::GameObject::Find("Canvas/AttackButton")->GetComponent<ash::Button>();
    ASSERT_TRUE(z && jason && attack);
    auto* ps = jason->GetComponent<game::PlayerScript>();
    ASSERT_EQ(ps->clothes, game::HumanScript::Clothes::Underpants);
    ASSERT_EQ(ps->head, game::HumanScript::Head::Nothing);
    ASSERT_EQ(ps->weapon, game::HumanScript::Weapon::Fist);
    ASSERT_TRUE(Until(8.0f, [&] { return ps->attacked; })) << "the zombie never grabbed the survivor";
    float lowest = 1.0f;
    const bool foughtOff = Until(30.0f, [&] {
        if (ps->attacked) attack->Press();  // does nothing while the button refills
        if (ps->lifeFillImage) lowest = std::min(lowest, ps->lifeFillImage->fillAmount);
        return !ps->attacked || ps->isDead;
    });
    ASSERT_TRUE(foughtOff) << "the fight never ended";
    EXPECT_FALSE(ps->isDead) << "lost the fight in starting clothes while pressing attack";
    EXPECT_TRUE(z->knockdown);
    EXPECT_GT(lowest, 0.3f) << "the bar came close to empty";
}

INSTANTIATE_TEST_SUITE_P(Seeds, StartingClothesFight, ::testing::Range(1u, 11u));

// A bystander bitten by a zombie falls; its body (the torso on the bodies' layer, cut out of the
// navigation mesh) is seen by a hungry zombie, which walks up and eats it, and the rising waits
// while it is eaten.
TEST_F(RealLevelFight, ABittenBystanderFallsAndAHungryZombieThatSeesTheBodyEatsIt) {
    Start("bite.json");
    game::ZombieScript* biter = Zombie("Biter");
    game::ZombieScript* eater = Zombie("Eater");
    ash::GameObject* nurse = ash::GameObject::Find("Characters/Nurse");
    ASSERT_TRUE(biter && eater && nurse);
    auto* h = nurse->GetComponent<game::HumanScript>();
    ASSERT_TRUE(h && h->torso);
    auto* box = h->torso->GetComponent<ash::BoxCollider>();
    auto* volume = h->torso->GetComponent<ash::NavMeshModifierVolume>();
    ASSERT_TRUE(box && volume) << "the bystander has no torso box or nav-mesh volume";
    EXPECT_FALSE(box->enabled());
    EXPECT_FALSE(volume->enabled());

    ASSERT_TRUE(Until(4.0f, [&] { return h->attacked; })) << "the zombie never grabbed the bystander";
    ASSERT_TRUE(Until(10.0f, [&] { return h->readyToEat; })) << "the bitten bystander never lay down";
    EXPECT_TRUE(h->isDead);
    EXPECT_EQ(nurse->tag, "humanBody");
    EXPECT_EQ(h->torso->layer, 12);
    EXPECT_TRUE(box->enabled());
    EXPECT_TRUE(box->isTrigger());
    EXPECT_TRUE(volume->enabled());

    // The hungry one at the far wall turns round and sees the body.
    eater->transform()->SetRotation(ash::Quaternion::LookRotation(nurse->transform()->position() - eater->transform()->position()));
    ASSERT_TRUE(Until(3.0f, [&] { return eater->state == State::walkingToEat; })) << "the body was not seen";
    EXPECT_EQ(eater->bodyToEat.Get(), nurse);
    // It walks there with purpose, not in the wandering gait of its prowl.
    ASSERT_TRUE(Until(1.0f, [&] { return eater->anim->GetBool("isWalking"); }));
    EXPECT_FALSE(eater->anim->GetBool("isDumbWalking"));
    ASSERT_TRUE(Until(8.0f, [&] { return eater->state == State::eat; })) << "the body was not eaten";
    EXPECT_TRUE(h->isEaten);
    const float risen = h->reanimationTimer;
    Frames(120);
    EXPECT_EQ(h->reanimationTimer, risen) << "the body rises while it is eaten";
}

// Not eaten, the body rises as a zombie about 20 s after it fell, quietly, with its view cone.
TEST_F(RealLevelFight, AnUneatenBodyRisesAsAZombieTwentySecondsAfterItFell) {
    Start("bite.json");
    game::ZombieScript* biter = Zombie("Biter");
    ash::GameObject* nurse = ash::GameObject::Find("Characters/Nurse");
    ASSERT_TRUE(biter && Zombie("Eater") && nurse);
    Zombie("Eater")->gameObject()->SetActive(false);
    auto* h = nurse->GetComponent<game::HumanScript>();
    ASSERT_TRUE(Until(10.0f, [&] { return h->readyToEat; }));
    biter->hunger = 0.0f;  // sated: it leaves the body alone
    const double fell = ash::Time::time;
    ASSERT_TRUE(Until(25.0f, [&] { return Logged("Nurse reanimated"); })) << "the body never rose";
    EXPECT_NEAR(ash::Time::time - fell, 20.0, 1.5);
    Frames(2);
    EXPECT_EQ(nurse->tag, "zombie");
    auto* risen = nurse->GetComponent<game::ZombieScript>();
    ASSERT_TRUE(risen);
    EXPECT_FALSE(nurse->GetComponent<game::HumanScript>());
    EXPECT_EQ(risen->targetMask, (1 << 9) | (1 << 12));
    ASSERT_TRUE(risen->viewMeshFilter);
    auto* cone = risen->viewMeshFilter->GetComponent<ash::MeshRenderer>();
    ASSERT_TRUE(cone) << "the risen zombie draws no view cone";
    EXPECT_TRUE(cone->mesh);
    EXPECT_TRUE(cone->material);
    EXPECT_FALSE(Logged("no view mesh holder")) << "a false complaint about the risen zombie";
    // It is no longer one of the living, groans with its own voice at the effects volume, and
    // moves as a zombie.
    EXPECT_TRUE(std::none_of(gm->humanList.begin(), gm->humanList.end(), [&](const auto& o) { return o.Get() == nurse; }));
    game::SoundManager* sm = game::SoundManager::instance();
    ASSERT_TRUE(sm);
    ash::AudioSource* voice = risen->eatAudioSource.Get();
    ASSERT_TRUE(voice) << "the risen zombie has no audio source of its own";
    EXPECT_NE(std::find(sm->reanimationSounds.begin(), sm->reanimationSounds.end(), voice->clip()), sm->reanimationSounds.end());
    EXPECT_FLOAT_EQ(voice->volume(), sm->masterSoundVolume);
    ASSERT_TRUE(risen->anim && risen->anim->runtimeAnimatorController());
    EXPECT_EQ(risen->anim->runtimeAnimatorController()->name, "Z_AnimController");
}

// In the dark a zombie facing the survivor does not see it while the light is off, and does as
// soon as it is switched on.
TEST_F(RealLevelFight, InTheDarkASurvivorWithItsLightOffIsNotSeen) {
    Start("grabdark.json");
    game::ZombieScript* z = Zombie("Watcher");
    ash::GameObject* jason = ash::GameObject::Find("Characters/PlayerJason");
    ASSERT_TRUE(z && jason);
    auto* ps = jason->GetComponent<game::PlayerScript>();
    ps->isLightSourceOn = false;
    EXPECT_FALSE(Until(3.0f, [&] { return z->state == State::chase || ps->attacked; })) << "seen in the dark";
    ps->isLightSourceOn = true;
    EXPECT_TRUE(Until(2.0f, [&] { return z->state == State::chase; })) << "the light did not give the survivor away";
}

}  // namespace
