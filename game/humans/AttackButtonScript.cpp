/*
 * A press starts two coroutines: the attack, which runs on the steered survivor, and a cooldown
 * loop, which runs on the button and refills its image. The image's fill amount is also the state
 * that ends the cooldown, so `AttackButton` has to empty it before the loop starts.
 */
#include "game/humans/AttackButtonScript.h"

#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/core/Time.h"
#include "engine/ui/Button.h"
#include "engine/ui/FixedJoystick.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/humans/HumanHost.h"
#include "game/humans/PlayerScript.h"

namespace game {

ASH_DEFINE_COMPONENT(AttackButtonScript)

void AttackButtonScript::Reflect(ash::TypeInfo& t) {
    ash::TypeBuilder<AttackButtonScript>(t).Field("button", &AttackButtonScript::button)
        .Field("image", &AttackButtonScript::image);
}

namespace {

PlayerScript* SteeredSurvivor() {
    ash::GameObject* p = HumanHost::Get().Player();
    return p ? p->GetComponent<PlayerScript>() : nullptr;
}

}  // namespace

void AttackButtonScript::Start() {
    // References that are already set are kept; only empty ones are looked up on this object.
    if (!button) button = GetComponent<ash::Button>();
    if (!image) image = GetComponent<ash::Image>();
    if (ash::Button* b = button.Get()) b->onClick.AddListener([this] { AttackButton(); });
}

void AttackButtonScript::AttackButton() {
    if (HumanHost::Get().DisableInput()) return;
    PlayerScript* p = SteeredSurvivor();
    if (!p) return;
    if (ash::Button* b = button.Get()) b->interactable = false;
    p->canMove = false;
    if (ash::Image* i = image.Get()) i->fillAmount = 0;
    if (auto* g = ash::GameObject::Find("Canvas/ThrowColaButton"))
        if (auto* b = g->GetComponent<ash::Button>()) b->interactable = false;
    // The attack runs on the survivor, so it ends with him rather than outliving him on the button.
    p->StartCoroutine(p->AttackRoutine());
    StartCoroutine(AttackButtonRoutine());
}

ash::Routine AttackButtonScript::AttackButtonRoutine() {
    while (true) {
        co_await ash::WaitForEndOfFrame{};
        ash::Image* i = image.Get();
        float fill = i ? i->fillAmount : 1;
        // The fill written in one frame is tested in the next, so the button returns a frame after
        // the image is full. A missing image counts as full and ends the wait at once.
        if (fill >= 1) {
            cooldownTimer = 0;
            if (!HumanHost::Get().DisableInput())
                if (ash::Button* b = button.Get()) b->interactable = true;
            co_return;
        }
        cooldownTimer += ash::Time::deltaTime;
        // The survivor steered at this frame sets the pace, so a switch mid-refill changes it.
        PlayerScript* p = SteeredSurvivor();
        float cooldown = p ? p->weaponCooldownTime : 0;
        // With a cooldown of 2 s, 0.5 s gives a fill of 0.25. No survivor or a zero cooldown fills
        // the image at once, which also avoids dividing by zero.
        if (i) i->fillAmount = cooldown > 0 ? std::min(1.0f, cooldownTimer / cooldown) : 1.0f;
    }
}

}  // namespace game
