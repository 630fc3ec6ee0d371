/*
 * Drives DialogScript on a small canvas built by hand, without loading a level. SetUp creates the
 * controls by name and then the dialogue menu, whose parts it hands to the script field by field.
 * The portrait tests call Dialog with a person and a line, run one frame, and read back the texts,
 * the talking flag and the copy kept in clone. The control tests call SetObjectsActive and look
 * the controls up again by name, so the names in SetUp and in the tests must agree.
 */
#include <gtest/gtest.h>

#include "engine/anim/AnimationSystem.h"
#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Physics.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UI.h"
#include "game/core/GameManagerScript.h"
#include "game/humans/HumanScript.h"
#include "game/humans/PlayerScript.h"
#include "game/ui/DialogScript.h"
#include "game/ui/Localization.h"
#include "tests/support/EngineFixture.h"

using game::DialogScript;
using game::Localization;
using game::Txt;

namespace {

// A level canvas with the heads-up controls the dialogue hides, and the dialogue menu under it.
class DialogTest : public ashtest::EngineTest {
protected:
    // The engine parts and the dialogue types are set up before the first object is made, because
    // the objects below need their components.
    void SetUp() override {
        EngineTest::SetUp();
        ash::InstallPhysics();
        ash::InstallAnimation();
        ash::InstallUI();
        game::RegisterDialogTypes();
        // The tests compare against Russian literals, so the language must be set before a line is
        // looked up with Txt.
        Localization::SetLanguage("Russian", false);

        canvas = ash::GameObject::Create("Canvas");
        canvas->AddComponent<ash::Canvas>();
        // These get a Button because the tests read interactable on some of them. The joystick and
        // the toggle below are checked only for being active, so a bare rectangle is enough.
        for (const char* b : {"MainMenuButton", "RestartMenuButton", "EquipmentMenuButton", "ShopMenuButton", "AlcoholButton",
                              "AttackButton", "WeaponButton", "ThrowColaButton"})
            Rect(b, canvas)->AddComponent<ash::Button>();
        Rect("FixedJoystick", canvas);
        Rect("NoRunToggle", canvas);

        ash::GameObject* menu = Rect("DialogMenu", canvas);
        dialog = menu->AddComponent<DialogScript>();
        dialog->dialogMenu = menu;
        dialog->nameText = Rect("NameText", menu)->AddComponent<ash::Text>();
        dialog->dialogImage = Rect("DialogImage", menu);
        dialog->dialogText = Rect("DialogText", menu)->AddComponent<ash::Text>();
    }
    void TearDown() override {
        // The language is set through a static call and does not belong to this fixture, so it is
        // put back to English for the tests that follow.
        Localization::SetLanguage("English", false);
        EngineTest::TearDown();
    }

    static ash::GameObject* Rect(const char* name, ash::GameObject* parent) {
        ash::GameObject* g = ash::GameObject::Create(name, parent->transform());
        g->AddComponent<ash::RectTransform>();
        return g;
    }

    // A person as the level holds one: a talking animator, a torso and a body in the physics.
    ash::GameObject* Person(const char* humanName, const char* controller) {
        ash::GameObject* g = ash::GameObject::Create(humanName);
        // A position away from the origin lets the portrait test prove that the speaker was not
        // moved: it expects (2, 0, 3) again at its end.
        g->transform()->SetPosition(ash::Vector3(2, 0, 3));
        auto* anim = g->AddComponent<ash::Animator>();
        anim->SetController(controller);
        // The torso is here to be missed: the portrait must lack it while the speaker still has
        // it.
        ash::GameObject* torso = ash::GameObject::Create("Torso", g->transform());
        auto* body = g->AddComponent<ash::CapsuleCollider>();
        auto* human = g->AddComponent<game::HumanScript>();
        human->humanName = humanName;
        human->torso = torso;
        human->mainCollider = body;
        human->anim = anim;
        return g;
    }

    static bool Talking(ash::GameObject* g) { return g->GetComponent<ash::Animator>()->GetBool("isTalking"); }
    // Looks under the canvas and uses the result unchecked, so the name must be one that SetUp
    // created there.
    ash::GameObject* Child(const char* name) { return canvas->transform()->Find(name)->gameObject(); }

    ash::GameObject* canvas = nullptr;
    DialogScript* dialog = nullptr;
};

TEST_F(DialogTest, ShowsSpeakerPortraitAndLine) {
    ash::GameObject* jason = Person("Jason", "MaleAnimController");
    dialog->Dialog(jason, Txt("Dialog1/Jason2"));
    Frames(1);

    EXPECT_EQ(dialog->nameText->text, "Джейсон");
    EXPECT_EQ(dialog->dialogText->text, "Доктор?");
    EXPECT_TRUE(Talking(jason));
    EXPECT_TRUE(dialog->talkingPerson == jason);

    ash::GameObject* portrait = dialog->clone.Get();
    // Asserted rather than expected, because the lines below dereference the portrait.
    ASSERT_NE(portrait, nullptr);
    EXPECT_NE(portrait, jason);
    EXPECT_EQ(portrait->transform()->parent(), dialog->dialogImage->transform());
    auto* rt = portrait->GetComponent<ash::RectTransform>();
    ASSERT_NE(rt, nullptr);
    EXPECT_EQ(rt->anchoredPosition, ash::Vector2(0, -85));
    EXPECT_EQ(portrait->transform()->localScale(), ash::Vector3(120, 120, 120));
    EXPECT_FLOAT_EQ(portrait->transform()->localPosition().z, -5.0f);
    EXPECT_NE(portrait->GetComponent<ash::Text>(), nullptr);
    // The picture is only a picture; the speaker keeps everything.
    EXPECT_EQ(portrait->GetComponent<game::HumanScript>(), nullptr);
    EXPECT_EQ(portrait->GetComponent<ash::CapsuleCollider>(), nullptr);
    EXPECT_EQ(portrait->transform()->Find("Torso"), nullptr);
    EXPECT_NE(jason->GetComponent<game::HumanScript>(), nullptr);
    EXPECT_NE(jason->GetComponent<ash::CapsuleCollider>(), nullptr);
    EXPECT_NE(jason->transform()->Find("Torso"), nullptr);
    EXPECT_EQ(jason->transform()->position(), ash::Vector3(2, 0, 3));
}

TEST_F(DialogTest, NextSpeakerTakesOverTheTalkAndThePortrait) {
    ash::GameObject* jason = Person("Jason", "MaleAnimController");
    ash::GameObject* emily = Person("Emily", "FemaleAnimController");
    dialog->Dialog(jason, Txt("Dialog9/Jason1"));
    Frames(1);
    // Held as a Ref so that it can be tested after the next line is spoken: it turns false once
    // that portrait is destroyed.
    ash::Ref<ash::GameObject> first = dialog->clone;

    dialog->Dialog(emily, Txt("Dialog9/Emily1"));
    Frames(1);
    EXPECT_FALSE(Talking(jason));
    EXPECT_TRUE(Talking(emily));
    EXPECT_FALSE(first) << "the previous portrait stays";
    ASSERT_TRUE(dialog->clone);
    // rfind from position 0 is a "starts with" test, so a suffix after the speaker's name is
    // accepted.
    EXPECT_EQ(dialog->clone->name.rfind("Emily", 0), 0u) << dialog->clone->name;
    EXPECT_EQ(dialog->nameText->text, "Эмили");
    EXPECT_EQ(dialog->dialogText->text, "Джейсон? Я думала, тебя схватили на лестнице!");
    // The picture starts with no children, so one child means the new portrait replaced the old
    // one instead of joining it.
    EXPECT_EQ(dialog->dialogImage->transform()->childCount(), 1);
}

TEST_F(DialogTest, SameSpeakerTwiceKeepsTalkingAndRebuildsThePortrait) {
    ash::GameObject* bill = Person("Bill", "MaleAnimController");
    dialog->Dialog(bill, Txt("Dialog4/Bill5"));
    Frames(1);
    ash::Ref<ash::GameObject> first = dialog->clone;
    dialog->Dialog(bill, Txt("Dialog4/Bill6"));
    Frames(1);
    // Silencing the previous speaker must not silence the new one when both are the same person.
    EXPECT_TRUE(Talking(bill));
    EXPECT_FALSE(first);
    EXPECT_TRUE(dialog->clone);
    EXPECT_EQ(dialog->dialogImage->transform()->childCount(), 1);
    EXPECT_EQ(dialog->dialogText->text, "И если меня укусят — не жди меня. Пообещай.");
}

TEST_F(DialogTest, LineWithoutSpeakerChangesNothing) {
    dialog->Dialog(nullptr, "…");
    Frames(1);
    EXPECT_FALSE(dialog->clone);
    EXPECT_EQ(dialog->dialogText->text, "");
    EXPECT_TRUE(log.Contains("a line without a speaker"));
}

TEST_F(DialogTest, HidingAndShowingTheControls) {
    dialog->SetObjectsActive(false);
    // The menu buttons are locked but not checked for being hidden, while the controls in the next
    // loop must be inactive altogether.
    for (const char* b : {"MainMenuButton", "RestartMenuButton", "EquipmentMenuButton", "ShopMenuButton"})
        EXPECT_FALSE(Child(b)->GetComponent<ash::Button>()->interactable) << b;
    for (const char* g : {"FixedJoystick", "AttackButton", "WeaponButton", "ThrowColaButton", "NoRunToggle"})
        EXPECT_FALSE(Child(g)->activeSelf()) << g;
    // Without the game manager there is no alcohol allowance to lock, and no cans to throw.
    EXPECT_TRUE(Child("AlcoholButton")->GetComponent<ash::Button>()->interactable);

    dialog->SetObjectsActive(true);
    for (const char* b : {"MainMenuButton", "RestartMenuButton", "EquipmentMenuButton", "ShopMenuButton"})
        EXPECT_TRUE(Child(b)->GetComponent<ash::Button>()->interactable) << b;
    for (const char* g : {"FixedJoystick", "AttackButton", "WeaponButton", "NoRunToggle"}) EXPECT_TRUE(Child(g)->activeSelf()) << g;
    // Showing the controls again is not enough for this one, since it also depends on the player's
    // cans.
    EXPECT_FALSE(Child("ThrowColaButton")->activeSelf());
}

TEST_F(DialogTest, CansAndTheAlcoholButtonFollowThePlayer) {
    auto* gms = ash::GameObject::Create("GameManager")->AddComponent<game::GameManagerScript>();
    ash::GameObject* jason = ash::GameObject::Create("Jason");
    auto* player = jason->AddComponent<game::PlayerScript>();
    gms->player = jason;
    // With the allowance on, the alcohol button is expected to follow isOn in the cases below.
    gms->isAlcohol = true;
    dialog->GMS = gms;

    struct Case {
        int cola;
        bool isOn;
        bool colaShown;
    };
    // The button shows only with cans in hand and the controls on: 0 cans and on gives hidden, 2
    // and on gives shown, 2 and off gives hidden. The order matters too, as the second case must
    // bring back a button that the first one hid.
    for (Case c : {Case{0, true, false}, Case{2, true, true}, Case{2, false, false}}) {
        player->cola = c.cola;
        dialog->SetObjectsActive(c.isOn);
        EXPECT_EQ(Child("ThrowColaButton")->activeSelf(), c.colaShown) << c.cola << " " << c.isOn;
        EXPECT_EQ(Child("AlcoholButton")->GetComponent<ash::Button>()->interactable, c.isOn);
    }
}

}  // namespace
