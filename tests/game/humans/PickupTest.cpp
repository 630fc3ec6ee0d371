/*
 * Puts pickups in a survivor's way and checks what becomes of the survivor, of the pickup and of
 * the sounds, popups and calls the host recorded. The fixture gives each test one survivor with
 * six hand objects and three light objects, inactive at the start and told apart by their index.
 * Time moves only through Frames and Seconds, which matters twice: taking equipment locks the next
 * pickup for a while, and a destroyed object is looked for after a frame has run. When an item is
 * swapped, the pickup object lives on as the item put down, so tests go on using the same pointer.
 */
#include <gtest/gtest.h>

#include "engine/core/Input.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/humans/Pickups.h"
#include "tests/game/humans/HumansFixture.h"

namespace humanstest {
namespace {

using game::HumanScript;

class PickupTest : public HumansTest {
protected:
    void SetUp() override {
        HumansTest::SetUp();
        p = MakeSurvivor();
        // The tests rely on this order: hand 0 is shown for the wrench, 2 for the baseball bat and
        // 3 for the revolver.
        for (int i = 0; i < 6; ++i) hands.push_back(ash::GameObject::Create("hand" + std::to_string(i), p->transform()));
        for (ash::GameObject* h : hands) h->SetActive(false);
        p->weaponObjs.assign(hands.begin(), hands.end());
        // The index is the light number, 0 for the lighter and 1 for the flashlight. Each gets a
        // child named "Light", which the swap test looks up by that name.
        for (const char* l : {"LighterHeld", "FlashlightHeld", "LanternHeld"}) {
            auto* g = ash::GameObject::Create(l, p->transform());
            ash::GameObject::Create("Light", g->transform());
            g->SetActive(false);
            p->lightSourceObjs.push_back(g);
        }
    }
    void TearDown() override {
        // The override is set through a static call, so left on it would go on steering survivors
        // in later tests.
        ash::Input::SetStickOverride(false);
        HumansTest::TearDown();
    }
    // The Ref is taken before the frame runs, because it turns false once its object is destroyed
    // while the raw pointer would dangle. The call itself moves time on by one frame, and after a
    // false result the pointer passed in must not be used again.
    bool Alive(ash::GameObject* g) {
        ash::Ref<ash::GameObject> r(g);
        Frames(1);
        return static_cast<bool>(r);
    }
    // Looks at the first child only. Without children it returns an empty string, so a search for
    // a model name in it fails the test instead of crashing it.
    std::string ModelOf(ash::GameObject* pickup) {
        ash::Transform* t = pickup->transform();
        return t->childCount() ? t->GetChild(0)->gameObject()->name : "";
    }
    game::PlayerScript* p = nullptr;
    std::vector<ash::GameObject*> hands;
};

TEST_F(PickupTest, KeyIsTakenAndGone) {
    auto* key = MakePickup("Key", "");
    Touch(p, key);
    EXPECT_TRUE(p->haveKey);
    EXPECT_TRUE(log.Contains("picked-up Key"));
    ASSERT_EQ(host->sounds.size(), 1u);
    EXPECT_EQ(host->sounds[0].bank, "doorSounds");
    EXPECT_EQ(host->sounds[0].index, 8);
    EXPECT_FALSE(Alive(key));
}

TEST_F(PickupTest, WalkingOverAKeyPicksItUp) {
    // Held as a Ref from the start, because the key disappears somewhere within the 1.5 s of
    // walking. The key lies 1 m ahead along z, the way the stick is pushed, so it is picked up by
    // walking and not by Touch.
    ash::Ref<ash::GameObject> key = MakePickup("Key", "", {0, 0, 1.0f});
    Frames(1);
    ash::Input::SetStickOverride(true, {0, 1});
    Seconds(1.5f);
    EXPECT_TRUE(p->haveKey);
    EXPECT_FALSE(key);
}

TEST_F(PickupTest, ExitDoorWithoutKeyPopsUpAtMostOncePer1500ms) {
    auto* door = MakePickup("ExitDoor", "");
    door->tag = "door";
    Touch(p, door);
    Touch(p, door);
    ASSERT_EQ(host->popups.size(), 1u);
    EXPECT_EQ(host->popups[0].text, "<Speech/NoKey>");
    EXPECT_FLOAT_EQ(host->popups[0].color.g, 0.28f);
    // The wait counts from the popup that was shown. The touch at 1.4 s is swallowed and the one
    // at 1.6 s pops up again, so a swallowed touch must not start the wait anew.
    Seconds(1.4f);
    Touch(p, door);
    EXPECT_EQ(host->popups.size(), 1u);
    Seconds(0.2f);
    Touch(p, door);
    EXPECT_EQ(host->popups.size(), 2u);
    EXPECT_TRUE(host->calls.empty());

    // The second popup has only just been shown, so this also proves that the key opens the door
    // without waiting for the popup limit.
    p->haveKey = true;
    Touch(p, door);
    ASSERT_EQ(host->calls.size(), 1u);
    EXPECT_EQ(host->calls[0], "NextLevel ExitDoor");
}

TEST_F(PickupTest, OpenedExitDoorLetsTheSecondSurvivorOutOnceAndNeverNags) {
    auto* door = MakePickup("ExitDoor", "");
    host->exitDoorOpened = true;
    Touch(p, door);
    EXPECT_TRUE(host->popups.empty());  // one survivor: no popup after the door was opened
    host->twoPlayers = true;
    // Two touches, one call: after the first the survivor counts as escaped, and the host must not
    // hear of the same exit twice.
    Touch(p, door);
    Touch(p, door);
    ASSERT_EQ(host->calls.size(), 1u);
    EXPECT_EQ(host->calls[0], "Disappear ExitDoor");
    EXPECT_TRUE(p->escaped);
    EXPECT_TRUE(host->disableInput);
    EXPECT_TRUE(host->popups.empty());
}

// Handed control while she already stands in the opened doorway, the second survivor is let out
// by staying there; unsteered, or alone on the level, standing there does nothing.
TEST_F(PickupTest, StandingInTheOpenedExitLetsTheSteeredSecondSurvivorOut) {
    auto* door = MakePickup("ExitDoor", "");
    auto* c = door->GetComponent<ash::SphereCollider>();
    // Asserted, not just expected, since the collider is dereferenced below.
    ASSERT_NE(c, nullptr);
    host->exitDoorOpened = true;
    host->twoPlayers = true;
    // Each refused round breaks one condition only: first not steered with two players, then
    // steered but alone. The calls stay empty through both, so the one entry at the end comes from
    // the last two stays, and the second of those adds nothing.
    p->notControlled = true;
    p->OnTriggerStay(*c);
    EXPECT_TRUE(host->calls.empty());
    p->notControlled = false;
    host->twoPlayers = false;
    p->OnTriggerStay(*c);
    EXPECT_TRUE(host->calls.empty());
    host->twoPlayers = true;
    p->OnTriggerStay(*c);
    p->OnTriggerStay(*c);
    ASSERT_EQ(host->calls.size(), 1u);
    EXPECT_EQ(host->calls[0], "Disappear ExitDoor");
    EXPECT_TRUE(p->escaped);
    EXPECT_TRUE(host->popups.empty());
}

TEST_F(PickupTest, CoinPileSwitchesItsTriggerOffAndIsCollected) {
    auto* coins = MakePickup("CoinPile", "");
    Touch(p, coins);
    // With its trigger off the pile cannot report a second contact while it is being collected.
    EXPECT_FALSE(coins->GetComponent<ash::SphereCollider>()->enabled());
    ASSERT_EQ(host->calls.size(), 1u);
    EXPECT_EQ(host->calls[0], "Coins CoinPile");
}

TEST_F(PickupTest, WearSwapLeavesTheOldItemWithItsModelOrNothingForBareHeads) {
    // The number is the index under which a swap finds the model of the item it puts down; the
    // swap below needs 3, the police hat.
    AddModelTemplate(3, "policehat_model");
    AddModelTemplate(1, "baseballcap_model");
    auto* cap = MakePickup("BaseballCap", "BaseballCap");
    Touch(p, cap);  // wearing nothing: the cap is simply taken
    EXPECT_EQ(p->head, HumanScript::Head::BaseballCap);
    EXPECT_FLOAT_EQ(p->protection, 0.2f);
    EXPECT_FALSE(Alive(cap));

    // Waits out the 800 ms lock started by the first cap, or the second touch would be ignored.
    Seconds(0.9f);
    p->head = HumanScript::Head::PoliceHat;
    auto* cap2 = MakePickup("BaseballCap (1)", "BaseballCap");
    Touch(p, cap2);
    EXPECT_EQ(p->head, HumanScript::Head::BaseballCap);
    // The same object now stands for the hat that was taken off. Its name, equipmentName and model
    // have to change together, and the old model has to go, hence exactly one child.
    ASSERT_TRUE(Alive(cap2));
    EXPECT_EQ(cap2->name, "PoliceHat");
    EXPECT_EQ(cap2->GetComponent<game::EquipmentScript>()->equipmentName, "PoliceHat");
    EXPECT_NE(ModelOf(cap2).find("policehat_model"), std::string::npos);
    EXPECT_EQ(cap2->transform()->childCount(), 1);
    // The survivor shows the cap.
    EXPECT_EQ(p->headModel->name, "head_28_cap_A");
}

TEST_F(PickupTest, EquipmentLockIgnoresASecondPickupFor800ms) {
    auto* shoes = MakePickup("Sneakers", "Sneakers");
    auto* hat = MakePickup("PoliceHat", "PoliceHat");
    Touch(p, shoes);
    EXPECT_EQ(p->shoes, HumanScript::Shoes::Sneakers);
    EXPECT_FLOAT_EQ(p->speed, 0.95f);
    // The hat would go on the head, not the feet, yet it is refused: one lock covers both kinds of
    // equipment. The hat is left lying and can be taken once 0.85 s have passed.
    Touch(p, hat);
    EXPECT_EQ(p->head, HumanScript::Head::Nothing);
    Seconds(0.85f);
    Touch(p, hat);
    EXPECT_EQ(p->head, HumanScript::Head::PoliceHat);
    EXPECT_EQ(p->headModel->name, "head_46_police_A");
}

TEST_F(PickupTest, MeleeSwapPutsTheOldWeaponDownAndTheSameWeaponDoesNothing) {
    AddModelTemplate(16, "wrench_model");
    auto* wrench = MakePickup("Wrench", "Wrench");
    Touch(p, wrench);  // from fists: taken
    EXPECT_EQ(p->weapon, HumanScript::Weapon::Wrench);
    EXPECT_EQ(p->weapons[0], "Wrench");
    EXPECT_TRUE(hands[0]->activeSelf());
    EXPECT_FLOAT_EQ(p->attackPower, 2.0f);
    EXPECT_FALSE(Alive(wrench));

    Seconds(0.9f);
    auto* bat = MakePickup("BaseballBat", "BaseballBat");
    Touch(p, bat);
    EXPECT_EQ(p->weapon, HumanScript::Weapon::BaseballBat);
    EXPECT_EQ(p->weapons[0], "BaseballBat");
    // The old hand has to go dark as the new one lights up, or two weapons would show at once.
    EXPECT_FALSE(hands[0]->activeSelf());
    EXPECT_TRUE(hands[2]->activeSelf());
    ASSERT_TRUE(Alive(bat));
    EXPECT_EQ(bat->name, "Wrench");
    EXPECT_NE(ModelOf(bat).find("wrench_model"), std::string::npos);

    // Without this wait the lock would refuse the touch, and the silence would say nothing about
    // picking up the weapon already held.
    Seconds(0.9f);
    size_t sounds = host->sounds.size();
    auto* bat2 = MakePickup("BaseballBat (2)", "BaseballBat");
    Touch(p, bat2);
    EXPECT_EQ(host->sounds.size(), sounds);
    EXPECT_TRUE(Alive(bat2));
}

TEST_F(PickupTest, RevolverGoesIntoTheHandFromMeleeButOnlyIntoItsSlotUnderAShotgun) {
    // The slots are fixed by kind: melee in 0, revolver in 1, shotgun in 2. The revolver's bullets
    // are counted in bullets[0], one below its slot.
    p->weapons = {"Crowbar", "", ""};
    p->weapon = HumanScript::Weapon::Crowbar;
    p->SetStats();
    auto* rev = MakePickup("Revolver", "Revolver");
    rev->GetComponent<game::EquipmentScript>()->bullets = 4;
    Touch(p, rev);
    EXPECT_EQ(p->weapon, HumanScript::Weapon::Revolver);
    EXPECT_EQ(p->weapons[1], "Revolver");
    EXPECT_EQ(p->bullets[0], 4);
    EXPECT_TRUE(hands[3]->activeSelf());
    EXPECT_FALSE(Alive(rev));

    // A fresh survivor can take a pickup at once, where the same one would first have to wait out
    // the lock.
    auto* q = MakeSurvivor("PlayerEmily");
    q->weapons = {"Fist", "", "Shotgun"};
    q->weapon = HumanScript::Weapon::Shotgun;
    q->SetStats();
    auto* rev2 = MakePickup("Revolver", "Revolver");
    rev2->GetComponent<game::EquipmentScript>()->bullets = 3;
    Touch(q, rev2);
    EXPECT_EQ(q->weapon, HumanScript::Weapon::Shotgun);
    EXPECT_EQ(q->weapons[1], "Revolver");
    EXPECT_EQ(q->bullets[0], 3);
}

TEST_F(PickupTest, ASecondRevolverGivesItsBulletsOrStaysSilentWhenEmpty) {
    p->weapons = {"Fist", "Revolver", ""};
    p->bullets = {2, 0};
    auto* empty = MakePickup("Revolver", "Revolver");
    Touch(p, empty);
    EXPECT_TRUE(host->sounds.empty());
    EXPECT_TRUE(host->popups.empty());
    EXPECT_TRUE(Alive(empty));

    Seconds(0.9f);
    auto* full = MakePickup("Revolver (1)", "Revolver");
    // Bullets add up: 2 held and 5 in the gun make 7, and the popup names the 5 gained. The gun is
    // left with 0, so touching it again cannot pay out twice.
    full->GetComponent<game::EquipmentScript>()->bullets = 5;
    Touch(p, full);
    EXPECT_EQ(p->bullets[0], 7);
    EXPECT_EQ(full->GetComponent<game::EquipmentScript>()->bullets, 0);
    ASSERT_EQ(host->popups.size(), 1u);
    EXPECT_EQ(host->popups[0].text, "+5\n<Speech/MagnumAmmo>");
    EXPECT_EQ(host->sounds.size(), 1u);
    EXPECT_TRUE(Alive(full));  // the emptied gun stays where it lies
}

TEST_F(PickupTest, TrashcanRefillsToFiveAndStays) {
    auto* canvas = ash::GameObject::Create("Canvas");
    auto* button = ash::GameObject::Create("ThrowColaButton", canvas->transform());
    auto* value = ash::GameObject::Create("ColaValue", button->transform());
    auto* text = value->AddComponent<ash::Text>();
    button->SetActive(false);
    auto* bin = MakePickup("Trashcan", "");
    // Five is the most a survivor carries, so here nothing is gained and no popup appears. From 2
    // the refill gives 5 - 2 = 3, the number in the popup.
    p->cola = 5;
    Touch(p, bin);
    EXPECT_TRUE(host->popups.empty());
    Seconds(0.9f);
    p->cola = 2;
    Touch(p, bin);
    EXPECT_EQ(p->cola, 5);
    ASSERT_EQ(host->popups.size(), 1u);
    EXPECT_EQ(host->popups[0].text, "+3\n<Speech/ColaCans>");
    EXPECT_EQ(text->text, "5");
    EXPECT_TRUE(button->activeSelf());
    EXPECT_TRUE(Alive(bin));
}

TEST_F(PickupTest, LightSourceSwapLeavesTheOldLightAndKeepsTheSwitchState) {
    AddModelTemplate(19, "lighter_model");
    AddModelTemplate(20, "flashlight_model");
    // Number, reference, active object and switch state are set together, so that the swap starts
    // from a lighter that is really held and lit.
    p->lightSourceNum = 0;
    p->lightSource = p->lightSourceObjs[0];
    p->lightSourceObjs[0]->SetActive(true);
    p->isLightSourceOn = true;
    auto* lamp = MakePickup("Flashlight", "Flashlight");
    Touch(p, lamp);
    EXPECT_EQ(p->lightSourceNum, 1);
    EXPECT_EQ(p->lightSource.Get(), p->lightSourceObjs[1].Get());
    EXPECT_TRUE(p->lightSourceObjs[1]->activeSelf());
    EXPECT_FALSE(p->lightSourceObjs[0]->activeSelf());
    EXPECT_TRUE(p->lightSourceObjs[1]->transform()->Find("Light")->gameObject()->activeSelf());
    EXPECT_EQ(lamp->name, "Lighter");
    EXPECT_EQ(lamp->GetComponent<game::EquipmentScript>()->equipmentName, "Lighter");
    ASSERT_TRUE(Alive(lamp));
    EXPECT_EQ(lamp->transform()->childCount(), 1);
    EXPECT_NE(ModelOf(lamp).find("lighter_model"), std::string::npos);
}

TEST_F(PickupTest, NothingIsTakenInAFightOrByTheOtherSurvivor) {
    for (int c = 0; c < 3; ++c) {
        auto* key = MakePickup("Key", "");
        // One obstacle a round: grabbed, dead, not steered. Assigning all three flags each time
        // also clears the one from the round before.
        p->attacked = c == 0;
        p->isDead = c == 1;
        p->notControlled = c == 2;
        Touch(p, key);
        EXPECT_FALSE(p->haveKey) << "case " << c;
        EXPECT_TRUE(Alive(key));
    }
}

}  // namespace
}  // namespace humanstest
