// What a player sees happen in levels built from the shipped kit and prefabs, driven by the
// player's own input: a shoved chair is taken into a rebuilt navigation mesh, a head shot on a
// level zombie takes its head off and leaves a pool, collected coins fly to the counter one by
// one, and a grab cuts a drink short, stops the survivor's run on the spot and, lost, lets go of
// the stick.
#include <cmath>
#include <string>

#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/nav/NavMesh.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/render/Camera.h"
#include "engine/render/InputTimeline.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/FixedJoystick.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/core/AssetsHolder.h"
#include "game/core/GameManagerScript.h"
#include "game/core/GameSetup.h"
#include "game/core/NoisePropagation.h"
#include "game/humans/HumanScript.h"
#include "game/humans/Pickups.h"
#include "game/humans/PlayerScript.h"
#include "game/ui/DialogScript.h"
#include "game/ui/GameMenuHandler.h"
#include "game/ui/Localization.h"
#include "game/zombies/ZombieScript.h"
#include "tests/support/LevelRunFixture.h"

namespace {

using State = game::ZombieScript::State;

class ContentWiring : public ashtest::LevelRunTest {
protected:
    void Start(const char* level) {
        LevelRunTest::Start(level);
        if (!gm) return;
        ash::GameObject* jason = ash::GameObject::Find("Characters/PlayerJason");
        ASSERT_TRUE(jason);
        ps = jason->GetComponent<game::PlayerScript>();
        ASSERT_TRUE(ps);
    }
    // The player's tap on a button of the interface.
    void Press(const char* path) {
        ash::GameObject* g = ash::GameObject::Find(path);
        auto* b = g ? g->GetComponent<ash::Button>() : nullptr;
        ASSERT_TRUE(b && b->isActiveAndEnabled() && b->IsInteractable()) << path << " cannot be pressed";
        b->Press();
    }
    // The exit door's trigger, which the survivor walks into.
    static ash::Collider* ExitTrigger() {
        ash::GameObject* exitDoor = ash::GameObject::Find("Enviroment/ExitDoor");
        if (!exitDoor) return nullptr;
        for (ash::Collider* c : exitDoor->GetComponentsInChildren<ash::Collider>(true))
            if (c->isTrigger()) return c;
        return nullptr;
    }
    game::PlayerScript* ps = nullptr;
};

TEST_F(ContentWiring, AShovedChairIsTakenIntoTheRebuiltNavigationMesh) {
    Start("wiring.json");
    ash::GameObject* chair = ash::GameObject::FindWithTag("furniture");
    ASSERT_TRUE(chair);
    const ash::Vector3 was = chair->transform()->position();
    // A path along the chair's row from its left to its right goes round it.
    const ash::Vector3 from = was + ash::Vector3(-1.2f, 0, 0), to = was + ash::Vector3(1.2f, 0, 0);
    ash::NavMeshPath before;
    ASSERT_TRUE(ash::NavMesh::CalculatePath(from, to, 1, before));
    const uint64_t version = ash::NavMesh::version();

    Play(R"([{"t": 0.0, "stick": [0.0, 1.0]}, {"t": 2.5, "stick": [0.0, 0.0]}])");
    ASSERT_TRUE(Until(3.0f, [&] { return chair->transform()->position().z - was.z > 0.7f; }))
        << "the survivor did not shove the chair 0.7 m";
    Until(1.5f, [] { return false; });
    EXPECT_TRUE(Logged("Rebake NavMesh"));
    EXPECT_FALSE(Logged("no navigation rebuild service"));
    EXPECT_GT(ash::NavMesh::version(), version);
    ash::NavMeshPath after;
    ASSERT_TRUE(ash::NavMesh::CalculatePath(from, to, 1, after));
    EXPECT_LT(after.corners.size(), before.corners.size()) << "the way past the chair's old place is not straight now";
}

// The zombie facing the survivor grabs it; one blow with a certain critical hit is a head shot.
TEST_F(ContentWiring, AHeadShotOnALevelZombieTakesItsHeadOffAndLeavesAPool) {
    Start("grab.json");
    game::ZombieScript* z = Zombie("Watcher");
    ASSERT_TRUE(z);
    ASSERT_TRUE(z->headObj) << "the level's zombie has no head to lose";
    ash::Ref<ash::GameObject> head = z->headObj;
    // What the finished drink leaves the survivor with: every blow critical, a bar that lasts.
    ps->usedAlcohol = true;
    ps->critChance = 1.0f;
    ps->protection = 10.0f;
    ASSERT_TRUE(Until(5.0f, [&] { return ps->attacked; })) << "the zombie never grabbed the survivor";
    Press("Canvas/AttackButton");
    const bool dead = Until(3.0f, [&] { return z->isDead; });
    ASSERT_TRUE(dead) << "the blow was no head shot: knocked down " << z->knockdown << ", hit \"" << ps->animHit
                      << "\", fighting " << ps->anim->GetBool("isFighting") << ", attacked " << ps->attacked;
    EXPECT_FALSE(head->activeSelf()) << "the head is still on";
    ash::GameObject* blood = ash::GameObject::Find("EnviromentStatic/Blood");
    ASSERT_TRUE(blood);
    ASSERT_TRUE(Until(5.0f, [&] { return blood->transform()->childCount() > 0; })) << "no pool under the head";
    auto* pool = blood->transform()->GetChild(0)->gameObject()->GetComponent<game::BloodPaddleScript>();
    ASSERT_TRUE(pool);
    EXPECT_FALSE(pool->isHuman);
    EXPECT_FALSE(ps->attacked);
}

TEST_F(ContentWiring, CollectedCoinsFlyToTheCounterOneByOne) {
    Start("wiring.json");
    ash::Ref<ash::GameObject> pile = ash::GameObject::Find("Enviroment/CoinPile");
    ASSERT_TRUE(pile);
    auto* coins = pile->GetComponent<game::EquipmentScript>();
    ASSERT_TRUE(coins);
    const int carried = coins->bullets;
    const int before = gm->coins;
    // The survivor steps onto the pile: its trigger tells him (the pile's own trigger shape is the
    // pickups' business, so the contact is handed over as the physics hands it).
    auto* trigger = pile->GetComponent<ash::SphereCollider>();
    ASSERT_TRUE(trigger);
    ps->transform()->SetPosition(pile->transform()->position() - ash::Vector3(0, 0.5f, 0));
    ps->OnTriggerEnter(*trigger);
    Frames(1);
    ASSERT_FALSE(pile) << "the coins were not picked up";
    // The popup over the pile, both lines of it.
    ash::GameObject* canvas = ash::GameObject::Find("Canvas");
    bool popup = false;
    for (ash::Transform* t : canvas->transform()->children())
        if (auto* s = t->gameObject()->GetComponent<game::TextPopupScript>(); s && s->text_ &&
                                                                              s->text_->text.find("\nCoins") != std::string::npos)
            popup = true;
    EXPECT_TRUE(popup) << "no \"+n / Coins\" popup";
    EXPECT_EQ(gm->coins, before) << "the coins were booked before they flew";
    int flying = 0;
    for (ash::GameObject* g : ash::SceneManager::GetActiveScene().GetRootGameObjects())
        if (g->GetComponent<game::CollectedCoinScript>()) ++flying;
    EXPECT_GE(flying, carried);
    EXPECT_LE(flying, carried + 1);
    // The first lands after its 1 s flight, the others 0.3 s apart.
    ASSERT_TRUE(Until(1.6f, [&] { return gm->coins > before; }));
    EXPECT_LT(gm->coins, before + flying);
    ASSERT_TRUE(Until(0.3f * static_cast<float>(flying) + 1.0f, [&] { return gm->coins == before + flying; }));
}

// Drinking takes 7.7 s; a grab in the middle of it hands the controls back for the fight, and the
// attack button answers.
TEST_F(ContentWiring, AGrabCutsADrinkShortAndTheAttackButtonAnswers) {
    Start("grab.json");
    // The survivor owns the alcohol power-up: the level shows its button.
    gm->isAlcohol = true;
    gm->AH->alcoholButtonObj->SetActive(true);
    Press("Canvas/AlcoholButton");
    ASSERT_TRUE(Until(1.0f, [&] { return gm->drinkingAlcohol; })) << "the drink did not start";
    ASSERT_TRUE(Until(6.0f, [&] { return ps->attacked; })) << "the zombie never grabbed the survivor";
    Frames(2);
    EXPECT_FALSE(gm->drinkingAlcohol);
    EXPECT_FALSE(gm->disableInput);
    Press("Canvas/AttackButton");
    EXPECT_TRUE(Until(1.0f, [&] { return ps->anim->GetBool("isFighting"); })) << "the attack button does nothing";
}

// Unlocking the exit takes 3.3 s with the controls off; a grab in the middle of it ends the
// unlocking, drops the key-turning animation and hands the controls back for the fight, and the
// level is not won behind the fight's back.
TEST_F(ContentWiring, AGrabCutsTheUnlockingShortAndTheAttackButtonAnswers) {
    Start("grab.json");
    ps->haveKey = true;
    ash::Collider* doorTrigger = ExitTrigger();
    ASSERT_TRUE(doorTrigger) << "the exit door has no trigger";
    ps->OnTriggerEnter(*doorTrigger);
    ASSERT_TRUE(gm->unlockingDoor) << "touching the exit with the key did not start the unlocking";
    EXPECT_TRUE(gm->disableInput);
    const uint32_t epoch = ps->anim->epoch();
    ASSERT_TRUE(Until(6.0f, [&] { return ps->attacked; })) << "the zombie never grabbed the survivor";
    Frames(2);
    EXPECT_FALSE(gm->unlockingDoor);
    EXPECT_FALSE(gm->disableInput);
    EXPECT_GT(ps->anim->epoch(), epoch) << "the animator was not reset by the grab";
    EXPECT_FALSE(ps->anim->GetCurrentAnimatorStateInfo(0).IsName("interact B"));
    Press("Canvas/AttackButton");
    EXPECT_TRUE(Until(1.0f, [&] { return ps->anim->GetBool("isFighting"); })) << "the attack button does nothing";
    Frames(240);
    EXPECT_FALSE(gm->AH->winMenuObj->activeSelf()) << "the level was won during the fight";
}

// A survivor running at a zombie is held where it is caught: no walk or run goes on in place.
TEST_F(ContentWiring, AHeldSurvivorStopsRunningOnTheSpot) {
    Start("grab.json");
    Play(R"([{"t": 0.0, "stick": [0.0, 1.0]}])");
    ASSERT_TRUE(Until(5.0f, [&] { return ps->attacked; })) << "the zombie never grabbed the survivor";
    Frames(10);
    EXPECT_FALSE(ps->anim->GetBool("isRunning"));
    EXPECT_FALSE(ps->anim->GetBool("isWalking"));
    // Losing the fight lets go of the stick the player's finger still holds.
    auto* stick = ash::GameObject::Find("Canvas/FixedJoystick")->GetComponent<ash::FixedJoystick>();
    ASSERT_TRUE(stick);
    ash::PointerEventData finger;
    finger.pointerId = 7;
    stick->OnPointerDown(finger);
    ASSERT_TRUE(stick->held());
    ASSERT_TRUE(Until(10.0f, [&] { return ps->isDead; })) << "the fight was not lost";
    EXPECT_FALSE(stick->held());
}

}  // namespace

namespace {

// A survivor's messages ("no key" here) come from the game manager's one popup routine: the
// speech template over the survivor at the fight bar's height.
TEST_F(ContentWiring, ASurvivorsPopupIsTheGameManagersOverItsHead) {
    Start("wiring.json");
    ash::Collider* doorTrigger = ExitTrigger();
    ASSERT_TRUE(doorTrigger) << "the exit door has no trigger";
    ash::GameObject* canvas = ash::GameObject::Find("Canvas");
    const int before = canvas->transform()->childCount();
    ps->OnTriggerEnter(*doorTrigger);
    ASSERT_EQ(canvas->transform()->childCount(), before + 1);
    ash::GameObject* popup = canvas->transform()->GetChild(before)->gameObject();
    auto* s = popup->GetComponent<game::TextPopupScript>();
    ASSERT_TRUE(s && s->text_);
    EXPECT_EQ(s->text_->text, game::Txt("Speech/NoKey"));
    EXPECT_EQ(popup->name.rfind(gm->AH->speechTemplates[3]->name, 0), 0u) << popup->name;
    // The canvas's reference layout, 1080 × 1920.
    const ash::Vector3 at = game::noise::ScreenPos(ps->gameObject(), 1.1f, *ash::Camera::main(), {1080, 1920});
    EXPECT_NEAR(popup->GetComponent<ash::RectTransform>()->anchoredPosition.x, at.x, 0.5f);
    EXPECT_NEAR(popup->GetComponent<ash::RectTransform>()->anchoredPosition.y, at.y, 0.5f);
}

// The speaker's portrait in the dialogue menu is a still picture: it does not fall out of its
// frame with the speaker's rigid body.
TEST_F(ContentWiring, ADialoguePortraitHangsStillInItsFrame) {
    Start("wiring.json");
    ash::GameObject* menu = ash::Instantiate(*gm->AH->dialogMenuTemplate, ash::GameObject::Find("Canvas")->transform());
    menu->SetActive(true);
    auto* dialog = menu->GetComponent<game::DialogScript>();
    ASSERT_TRUE(dialog);
    dialog->Dialog(ps->gameObject(), "...");
    Frames(1);
    ash::Ref<ash::GameObject> portrait = dialog->clone;
    ASSERT_TRUE(portrait);
    EXPECT_FALSE(portrait->GetComponent<ash::Rigidbody>());
    const ash::Vector3 hung = portrait->transform()->localPosition();
    Frames(60);
    ASSERT_TRUE(portrait);
    EXPECT_LT(ash::Vector3::Distance(portrait->transform()->localPosition(), hung), 1e-3f) << "the portrait moved";
}

}  // namespace

namespace {

// In the dark a survivor who walks into a zombie with the light switched off is grabbed all the
// same; when it dies the light it carried falls to the floor, switched on or not.
TEST_F(ContentWiring, TheLightOfASurvivorWhoDiesInTheDarkFallsEvenSwitchedOff) {
    Start("grabdark.json");
    ps->isLightSourceOn = false;
    ash::Ref<ash::GameObject> light = ps->lightSource;
    ASSERT_TRUE(light) << "the survivor carries no light";
    Play(R"([{"t": 0.0, "stick": [0.0, 0.45]}])");
    ASSERT_TRUE(Until(8.0f, [&] { return ps->attacked; })) << "the survivor never met the zombie";
    ASSERT_TRUE(Until(10.0f, [&] { return ps->readyToEat; })) << "the survivor did not fall";
    ASSERT_TRUE(light);
    EXPECT_FALSE(light->transform()->IsChildOf(ps->transform())) << "the light stayed in the dead hand";
    EXPECT_TRUE(light->GetComponent<ash::Rigidbody>());
}

}  // namespace
