/*
 * Follows cola cans from the button to the impact, then covers the attack button, text popups,
 * blood puddles and the defence of a survivor nobody steers. The throw button takes a can off the
 * count and refills, the throw event launches a copy of the template from the hand, and the can's
 * collisions choose a sound and report noise to the host. These stages are tested apart, with
 * collisions and events called by hand. Timed effects are checked shortly before and shortly after
 * their limit, so a change to a duration shows up here.
 */
#include <gtest/gtest.h>

#include "engine/anim/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Time.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Rigidbody.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/humans/AttackButtonScript.h"
#include "game/humans/Pickups.h"
#include "tests/game/humans/HumansFixture.h"

namespace humanstest {
namespace {

class ThrowTest : public HumansTest {
protected:
    // A screen button under "Canvas" with an image, a button and a "ColaValue" text.
    ash::GameObject* MakeButton(const char* name) {
        // Made on first use and then shared, so that two buttons in one test hang under the same
        // Canvas.
        if (!canvas) canvas = ash::GameObject::Create("Canvas");
        auto* b = ash::GameObject::Create(name, canvas->transform());
        b->AddComponent<ash::Image>();
        b->AddComponent<ash::Button>();
        ash::GameObject::Create("ColaValue", b->transform())->AddComponent<ash::Text>();
        return b;
    }
    ash::GameObject* canvas = nullptr;
};

TEST_F(ThrowTest, ThrowButtonRefillsIn1200msAndTheLastCanHidesIt) {
    auto* p = MakeSurvivor();
    p->cola = 2;
    auto* b = MakeButton("ThrowColaButton");
    auto* script = b->AddComponent<game::ThrowColaButtonScript>();
    Frames(1);
    script->ThrowButton();
    EXPECT_FALSE(p->canMove);
    // The can leaves the count, and the number on the button changes, at the press and not when
    // the can leaves the hand.
    EXPECT_EQ(p->cola, 1);
    EXPECT_EQ(b->transform()->Find("ColaValue")->gameObject()->GetComponent<ash::Text>()->text, "1");
    auto* button = b->GetComponent<ash::Button>();
    EXPECT_FALSE(button->interactable);
    // At 1.1 s the button is still locked and only partly filled; at 1.25 s it is past the 1.2 s
    // and has to be open and full.
    Seconds(1.1f);
    EXPECT_FALSE(button->interactable);
    EXPECT_LT(b->GetComponent<ash::Image>()->fillAmount, 1.0f);
    Seconds(0.15f);
    EXPECT_TRUE(button->interactable);
    EXPECT_FLOAT_EQ(b->GetComponent<ash::Image>()->fillAmount, 1.0f);

    script->ThrowButton();
    EXPECT_EQ(p->cola, 0);
    // The last can hides the whole button object, not just its number. Refilling at a trashcan
    // shows it again.
    EXPECT_FALSE(b->activeSelf());
}

TEST_F(ThrowTest, ThrowButtonDoesNothingWhileInputIsDisabled) {
    auto* p = MakeSurvivor();
    p->cola = 3;
    auto* script = MakeButton("ThrowColaButton")->AddComponent<game::ThrowColaButtonScript>();
    Frames(1);
    // The refusal has to come before anything is spent: the survivor loses neither a can nor
    // control.
    host->disableInput = true;
    script->ThrowButton();
    EXPECT_EQ(p->cola, 3);
    EXPECT_TRUE(p->canMove);
}

TEST_F(ThrowTest, ThrowEventLaunchesACanFromTheHand) {
    auto* p = MakeSurvivor();
    auto* hand = ash::GameObject::Create("hand", p->transform());
    hand->transform()->SetLocalPosition({0.3f, 1.2f, 0});
    // Entry 0 is where the can starts. The hand is a child of the survivor, who stands at the
    // origin, so its local position is also its place in the world.
    p->weaponObjs = {hand};
    auto* can = ash::GameObject::CreateTemplate("ThrownCola");
    can->AddComponent<ash::Rigidbody>()->SetUseGravity(false);
    host->assets.colaTemplate = can;
    p->ThrowAnimation();
    auto* thrown = ash::GameObject::Find("ThrownCola");
    // A copy may keep the template's name or carry the "(Clone)" suffix, so both are looked for.
    if (!thrown) thrown = ash::GameObject::Find("ThrownCola(Clone)");
    ASSERT_NE(thrown, nullptr);
    ash::Vector3 pos = thrown->transform()->position();
    EXPECT_NEAR(pos.x, 0.3f, 1e-5);
    EXPECT_NEAR(pos.y, 1.2f, 1e-5);
    // x and y are those of the hand, while z lies a third of a metre further ahead.
    EXPECT_NEAR(pos.z, 1.0f / 3.0f, 1e-5);
    ash::Vector3 v = thrown->GetComponent<ash::Rigidbody>()->velocity();
    EXPECT_NEAR(v.y, 3.0f, 1e-4);
    EXPECT_NEAR(v.z, 9.0f, 1e-4);

    // Grabbed before the release: the can stays in the hand.
    size_t objects = ash::GameObject::FindGameObjectsWithTag("Untagged").size();
    // The release event has to look at the grab itself, because a survivor can be seized after the
    // button was pressed. A second can would raise the number of untagged objects.
    p->attacked = true;
    p->ThrowAnimation();
    EXPECT_EQ(ash::GameObject::FindGameObjectsWithTag("Untagged").size(), objects);
}

struct ImpactCase {
    float speed;
    const char* otherTag;
    float noise;  // 0: none
    int sound;    // canSounds entry, or -1 for either of 3 and 4
};

class CanImpactTest : public HumansTest, public ::testing::WithParamInterface<ImpactCase> {};

TEST_P(CanImpactTest, ImpactNoiseGoesBySpeedAndPeopleHearNothing) {
    auto c = GetParam();
    auto* can = ash::GameObject::Create("ThrownCola");
    can->AddComponent<ash::Rigidbody>()->SetUseGravity(false);
    auto* source = can->AddComponent<ash::AudioSource>();
    auto* cola = can->AddComponent<game::ColaScript>();
    auto* other = ash::GameObject::Create("Thing");
    other->tag = c.otherTag;
    Frames(1);
    // A collision filled in by hand gives the exact speed, which is the length of relativeVelocity
    // whatever its direction.
    ash::Collision hit;
    hit.gameObject = other;
    hit.relativeVelocity = {0, -c.speed, 0};
    cola->OnCollisionEnter(hit);
    if (c.noise > 0) {
        ASSERT_EQ(host->noises.size(), 1u);
        EXPECT_FLOAT_EQ(host->noises[0].loudness, c.noise);
    } else {
        EXPECT_TRUE(host->noises.empty());
    }
    ash::AudioClipPtr clip = source->clip();
    if (c.sound >= 0) {
        // Clips are compared as pointers, which relies on the host handing out the same one for
        // the same bank and index.
        EXPECT_EQ(clip, host->Clip("canSounds", c.sound));
    } else {
        EXPECT_TRUE(clip == host->Clip("canSounds", 3) || clip == host->Clip("canSounds", 4));
    }
}

// The rows pin three steps of loudness: 1.5 at speed 6, 1.0 at 5 and 2.5, 0.7 at 2. The tag goes
// before the speed: 8 against a zombie or a human reports nothing, although 6 against a wall
// already gives 1.5.
INSTANTIATE_TEST_SUITE_P(Table, CanImpactTest,
                         ::testing::Values(ImpactCase{6, "wall", 1.5f, 0}, ImpactCase{5, "wall", 1.0f, 1},
                                           ImpactCase{2.5f, "Untagged", 1.0f, 1},
                                           ImpactCase{2, "Untagged", 0.7f, 2}, ImpactCase{8, "zombie", 0, -1},
                                           ImpactCase{8, "human", 0, -1}));

TEST_F(HumansTest, CanMakesOneNoisePer100msAndSettlesAfterAGentleDrop) {
    auto* can = ash::GameObject::Create("ThrownCola");
    auto* rb = can->AddComponent<ash::Rigidbody>();
    rb->SetUseGravity(false);
    can->AddComponent<ash::AudioSource>();
    auto* cola = can->AddComponent<game::ColaScript>();
    Frames(1);
    ash::Collision hard;
    // No other object is named in this collision, so there is no tag to judge by and the speed
    // alone decides.
    hard.relativeVelocity = {7, 0, 0};
    cola->OnCollisionEnter(hard);
    cola->OnCollisionEnter(hard);
    Seconds(0.05f);
    // Hits at 0, 0 and 0.05 s make one noise, and the soft one at 0.12 s is heard again. The
    // swallowed hit must not start the 100 ms anew, or 0.07 s later would still be too soon.
    cola->OnCollisionEnter(hard);
    EXPECT_EQ(host->noises.size(), 1u);
    Seconds(0.07f);
    ash::Collision soft;
    soft.relativeVelocity = {0, 1, 0};
    cola->OnCollisionEnter(soft);
    ASSERT_EQ(host->noises.size(), 2u);
    EXPECT_FLOAT_EQ(host->noises[1].loudness, 0.7f);
    // The script removes itself once the can has settled, so it is watched through a Ref. The can
    // object stays behind as a kinematic body without its audio source.
    ash::Ref<game::ColaScript> alive(cola);
    Seconds(7);
    EXPECT_FALSE(alive);
    EXPECT_TRUE(rb->isKinematic());
    EXPECT_EQ(can->GetComponent<ash::AudioSource>(), nullptr);
}

TEST_F(ThrowTest, AttackButtonWaitsTheCooldownOfTheSurvivorSteeredEachFrame) {
    auto* jason = MakeSurvivor("PlayerJason");
    jason->weaponCooldownTime = 1.0f;
    auto* emily = MakeSurvivor("PlayerEmily");
    emily->weaponCooldownTime = 0.25f;
    host->player = jason->gameObject();
    auto* throwButton = MakeButton("ThrowColaButton");
    auto* b = MakeButton("AttackButton");
    auto* script = b->AddComponent<game::AttackButtonScript>();
    auto* button = b->GetComponent<ash::Button>();
    Frames(1);

    button->Press();
    EXPECT_FALSE(button->interactable);
    EXPECT_FALSE(jason->canMove);
    // One press ties up the throw button too, so no can is thrown in the middle of a blow.
    EXPECT_FALSE(throwButton->GetComponent<ash::Button>()->interactable);
    Seconds(0.9f);
    EXPECT_FALSE(button->interactable);
    Seconds(0.2f);
    EXPECT_TRUE(button->interactable);

    // A switch to Emily halfway through finishes the refill at her pace.
    button->Press();
    Seconds(0.5f);
    // What counts is the time since the press. It is already 0.5 s, twice Emily's 0.25 s, so the
    // button opens almost at once. Filling the remaining half at her pace would take another 0.125
    // s, and the check after 0.05 s would fail.
    host->player = emily->gameObject();
    Seconds(0.05f);
    EXPECT_TRUE(button->interactable);

    host->disableInput = true;
    // The button stays usable because the attack is refused before any refill begins.
    script->AttackButton();
    EXPECT_TRUE(button->interactable);
}

TEST_F(HumansTest, TextPopupLivesAbout2100msAndRises) {
    auto* popup = ash::GameObject::Create("Popup");
    auto* text = ash::GameObject::Create("Text", popup->transform())->AddComponent<ash::Text>();
    auto* script = popup->AddComponent<game::TextPopupScript>();
    script->text_ = text;
    Frames(1);
    ash::Ref<ash::GameObject> alive(popup);
    script->StartTextPopup("+3", ash::Color(0, 0, 0.7f, 1));
    EXPECT_EQ(text->text, "+3");
    Seconds(0.2f);
    EXPECT_FLOAT_EQ(popup->transform()->localScale().x, 1.0f);
    // At 2.0 s the popup still exists but has faded by more than half and risen; at 2.25 s it is
    // gone. The assertion between them guards the reads of its text and transform.
    Seconds(1.8f);
    ASSERT_TRUE(alive);
    EXPECT_LT(text->color.a, 0.5f);
    EXPECT_GT(popup->transform()->position().y, 0.45f);
    Seconds(0.25f);
    EXPECT_FALSE(alive);
}

TEST_F(HumansTest, BloodPuddleGrowsOnTheFloorAndStopsWithin1e5OfItsSize) {
    for (bool human : {true, false}) {
        auto* puddle = ash::GameObject::Create("Blood");
        puddle->transform()->SetPosition({1, 0.8f, 2});
        auto* script = puddle->AddComponent<game::BloodPaddleScript>();
        script->isHuman = human;
        Frames(1);
        // The final size differs from puddle to puddle, up to 1 above the base of 1.2 or 0.5, so
        // the test reads it from the script and checks the range.
        ash::Vector3 target = script->finalSize;
        float base = human ? 1.2f : 0.5f;
        EXPECT_GE(target.x, base);
        EXPECT_LE(target.x, base + 1);
        EXPECT_FLOAT_EQ(puddle->transform()->position().y, 0.01f);
        ash::Ref<game::BloodPaddleScript> growing(script);
        Seconds(5);
        EXPECT_TRUE(growing);
        float mid = puddle->transform()->localScale().x;
        EXPECT_GT(mid, 1.0f);
        Seconds(120);
        // Only the script goes away when the size is reached. The puddle stays, which is why its
        // scale can still be read below.
        EXPECT_FALSE(growing);
        ash::Vector3 s = puddle->transform()->localScale();
        EXPECT_LT((s - target).magnitude(), 1e-5f);
    }
}

}  // namespace
}  // namespace humanstest

#include "engine/core/Reflect.h"

namespace humanstest {
namespace {

// A survivor that counts its attacks in place of fighting.
class CountingSurvivor : public game::PlayerScript {
    ASH_COMPONENT(CountingSurvivor)
public:
    int attacks = 0;
    // Ending at once makes an attack take no time, so the gaps the test measures are the cooldown
    // alone.
    ash::Routine AttackRoutine() override {
        ++attacks;
        co_return;
    }
};
ASH_DEFINE_COMPONENT(CountingSurvivor)
void CountingSurvivor::Reflect(ash::TypeInfo& t) { PlayerScript::Reflect(t); }

TEST_F(HumansTest, UnsteeredSurvivorDefendsHalfASecondAfterTheGrabAtItsCooldown) {
    auto* g = ash::GameObject::Create("PlayerEmily");
    auto* p = g->AddComponent<CountingSurvivor>();
    p->weaponCooldownTime = 0.5f;
    p->attacked = true;
    // Started by hand in place of a real grab. Attacks fall at about 0.5, 1.0 and 1.5 s, so the
    // counts are 0 at 0.45 s, 1 at 0.55 s and 3 at 1.55 s.
    p->StartCoroutine(p->PlayerDefenseRoutine());
    Seconds(0.45f);
    EXPECT_EQ(p->attacks, 0);
    Seconds(0.1f);
    EXPECT_EQ(p->attacks, 1);
    Seconds(1.0f);  // two more, half a second apart
    EXPECT_EQ(p->attacks, 3);
    // Clearing the flag has to end the defence: another second, long enough for two attacks, adds
    // none.
    p->attacked = false;
    Seconds(1.0f);
    EXPECT_EQ(p->attacks, 3);
}

}  // namespace
}  // namespace humanstest
