#include "game/ui/DialogScript.h"

#include "engine/anim/Animator.h"
#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIModel.h"
#include "game/core/AssetsHolder.h"
#include "game/core/GameManagerScript.h"
#include "game/humans/HumanScript.h"
#include "game/humans/PlayerScript.h"
#include "game/ui/Localization.h"

namespace game {

ASH_DEFINE_COMPONENT(DialogScript)

void DialogScript::Reflect(ash::TypeInfo& t) {
    ash::TypeBuilder<DialogScript>(t)
        .Field("dialogMenu", &DialogScript::dialogMenu)
        .Field("nameText", &DialogScript::nameText)
        .Field("dialogImage", &DialogScript::dialogImage)
        .Field("dialogText", &DialogScript::dialogText)
        .Field("clone", &DialogScript::clone)
        .Field("talkingPerson", &DialogScript::talkingPerson)
        .Field("GMS", &DialogScript::GMS)
        .Field("AH", &DialogScript::AH);
}

namespace {

void SetTalking(const DialogScript::Obj& person, bool on) {
    if (!person) return;
    if (auto* anim = person->GetComponent<ash::Animator>()) anim->SetBool("isTalking", on);
}

bool InTree(const ash::Transform* t, const ash::Transform* root) {
    for (; t; t = t->parent())
        if (t == root) return true;
    return false;
}

}  // namespace

void DialogScript::Awake() {
    if (auto* g = ash::GameObject::Find("GameManager")) GMS = g->GetComponent<GameManagerScript>();
    if (auto* g = ash::GameObject::Find("AssetsHolder")) AH = g->GetComponent<AssetsHolder>();
}

void DialogScript::Dialog(const Obj& person, const std::string& text) {
    if (!person) {
        ash::Debug::Log("DialogScript: a line without a speaker: " + text);
        return;
    }
    if (talkingPerson && !(talkingPerson == person)) SetTalking(talkingPerson, false);
    talkingPerson = person;
    SetTalking(person, true);

    if (clone) ash::Destroy(clone.Get());
    clone = nullptr;
    auto* human = person->GetComponent<HumanScript>();
    // A survivor goes by his personage's name when the scene gave him none.
    std::string who = human ? human->humanName : person->name;
    if (who.empty())
        if (auto* ps = person->GetComponent<PlayerScript>())
            who = ps->personage == PlayerScript::Personage::Emily ? "Emily" : ps->personage == PlayerScript::Personage::Bill ? "Bill" : "Jason";
    if (nameText) nameText->text = Txt("Info/" + who);

    ash::GameObject* copy = ash::Instantiate(*person, ash::Vector3(-10, 0, 0), ash::Quaternion::Euler(kCloneRotX, kCloneRotY, kCloneRotZ));
    // A rectangle and a text component make the copy an interface element, laid out by the canvas
    // like the frame around it (the text stays empty).
    if (!copy->GetComponent<ash::RectTransform>()) copy->AddComponent<ash::RectTransform>();
    copy->AddComponent<ash::Text>();
    // The renderer draws it in the frame, lit on its own, and leaves it out of the level's view.
    copy->AddComponent<ash::UIModel>();
    if (dialogImage) copy->transform()->SetParent(dialogImage->transform(), false);
    copy->transform()->SetLocalPosition(ash::Vector3(0, 0, kPortraitDepth));
    if (auto* rt = copy->GetComponent<ash::RectTransform>()) rt->anchoredPosition = ash::Vector2(0, kPortraitDrop);
    copy->transform()->SetLocalScale(ash::Vector3(kPortraitScale, kPortraitScale, kPortraitScale));
    // The portrait is a picture: no torso to be hit, no body in the physics, no mind of its own.
    // Only parts inside the copy are removed: a reference the copy kept to the speaker's own parts
    // (one that was not redirected) must never take the speaker apart.
    if (auto* h = copy->GetComponent<HumanScript>()) {
        if (h->torso && InTree(h->torso->transform(), copy->transform())) ash::Destroy(h->torso.Get());
        ash::Component* body = h->mainCollider.Get();
        if (!body || !InTree(body->gameObject()->transform(), copy->transform())) body = copy->GetComponent<ash::CapsuleCollider>();
        if (body) ash::Destroy(body);
        ash::Destroy(h);
    }
    // Nor does it fall or steer: a picture hangs where the frame holds it.
    if (auto* rb = copy->GetComponent<ash::Rigidbody>()) ash::DestroyImmediate(rb);
    if (auto* agent = copy->GetComponent<ash::NavMeshAgent>()) ash::DestroyImmediate(agent);
    clone = copy;

    if (dialogText) dialogText->text = text;
}

ash::GameObject* DialogScript::Canvas() const {
    if (ash::Transform* p = gameObject()->transform()->parent()) return p->gameObject();
    return ash::GameObject::Find("Canvas");
}

void DialogScript::SetObjectsActive(bool isOn) {
    ash::GameObject* canvas = Canvas();
    if (!canvas) {
        ash::Debug::Log("DialogScript: no \"Canvas\" around the dialogue menu; the controls stay as they are");
        return;
    }
    auto child = [&](const char* name) -> ash::GameObject* {
        ash::Transform* t = canvas->transform()->Find(name);
        return t ? t->gameObject() : nullptr;
    };
    auto interactable = [&](const char* name) {
        if (auto* g = child(name))
            if (auto* s = g->GetComponent<ash::Selectable>()) s->interactable = isOn;
    };
    auto show = [&](const char* name, bool on) {
        if (auto* g = child(name)) g->SetActive(on);
    };
    interactable("MainMenuButton");
    interactable("RestartMenuButton");
    interactable("EquipmentMenuButton");
    interactable("ShopMenuButton");
    if (GMS && GMS->isAlcohol) interactable("AlcoholButton");

    PlayerScript* player = nullptr;
    if (GMS && GMS->player) player = GMS->player->GetComponent<PlayerScript>();
    show("FixedJoystick", isOn);
    show("AttackButton", isOn);
    show("WeaponButton", isOn);
    show("ThrowColaButton", isOn && player && player->cola > 0);
    show("NoRunToggle", isOn);
}

}  // namespace game

namespace game {
void RegisterDialogTypes() { ash::TypeOf<DialogScript>(); }
}  // namespace game
