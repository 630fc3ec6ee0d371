/*
 * Turns a survivor's touch into a change of light for the whole level. The collision handler
 * filters the touch, Switch takes the lock, flips lightOn and redraws the lever, and then one of
 * two static functions changes the ambient colour, the sun, the manager's lightMode, the zombies
 * and the green target. Start draws the lever alone, so the level keeps its own lighting until the
 * first use. The static functions touch neither lightOn nor the lever.
 */
#include "game/world/LightSwitcherScript.h"

#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collision.h"
#include "engine/render/Light.h"
#include "game/audio/SoundManager.h"
#include "game/core/AssetsHolder.h"
#include "game/core/GameManagerScript.h"
#include "game/world/WorldHooks.h"
#include "game/zombies/ZombieScript.h"

namespace game {

ASH_DEFINE_COMPONENT(LightSwitcherScript)

void LightSwitcherScript::Reflect(ash::TypeInfo& t) {
    ash::TypeBuilder<LightSwitcherScript>(t).Field("lightOn", &LightSwitcherScript::lightOn);
}

namespace {

// The scene's ambient light in the dark and under the emergency light.
constexpr ash::Color kDarkAmbient{0.019f, 0.019f, 0.019f, 1.0f};
constexpr ash::Color kLitAmbient{0.21f, 0.23f, 0.26f, 1.0f};
// The emergency light's colour: the level's sun, tinted red.
constexpr ash::Color kEmergencyLight{0.93f, 0.45f, 0.45f, 1.0f};

// The assets holder's reference comes first and the lookup by name is the fallback; callers test
// the result, since both can come up empty.
ash::GameObject* SunOf(GameManagerScript& gm) {
    if (AssetsHolder* ah = gm.AH.Get())
        if (ash::GameObject* g = ah->directionalLight.Get()) return g;
    return ash::GameObject::Find("Directional Light");
}

void Click(ash::GameObject* player) {
    // The click is entry 1, so a list with fewer than two sounds stays silent while the noise for
    // the zombies is still made.
    if (SoundManager* sm = SoundManager::instance(); sm && sm->toggleSounds.size() > 1)
        sm->PlaySingle(1.0f, sm->toggleSounds[1]);
    if (player) WorldHooks::Get().AddNoiseObjectToList(player, LightSwitcherScript::kClickNoise);
}

}  // namespace

void LightSwitcherScript::Awake() {
    if (ash::GameObject* g = ash::GameObject::Find("GameManager")) GMS = g->GetComponent<GameManagerScript>();
}

void LightSwitcherScript::Start() { ShowState(); }

void LightSwitcherScript::ShowState() {
    // The lever and its lamp: "On" up and green, "Off" down and red.
    if (ash::Transform* on = transform()->Find("On")) on->gameObject()->SetActive(lightOn);
    if (ash::Transform* off = transform()->Find("Off")) off->gameObject()->SetActive(!lightOn);
}

void LightSwitcherScript::OnCollisionEnter(const ash::Collision& collision) {
    // The name is looked for on the parent of what was hit, so a collider at the top of the
    // hierarchy cannot work the switch.
    const ash::Transform* parent = collision.transform ? collision.transform->parent() : nullptr;
    if (!parent || parent->gameObject()->name.find("Player") == std::string::npos) return;
    Switch();
}

void LightSwitcherScript::Switch() {
    // The lock is taken before anything changes, so further contacts during the wait leave lightOn
    // alone.
    if (doOnce) return;
    doOnce = true;
    StartCoroutine(SwitchDelayRoutine());
    GameManagerScript* gm = GMS.Get();
    lightOn = !lightOn;
    ShowState();
    // Without a manager the lever still flips and locks, but there is no click, noise or change of
    // light.
    if (!gm) return;
    Click(gm->player.Get());
    if (lightOn) LightsOn(*gm);
    else LightsOff(*gm);
}

ash::Routine LightSwitcherScript::SwitchDelayRoutine() {
    co_await ash::WaitForSeconds{kLockSeconds};
    doOnce = false;
}

void LightSwitcherScript::LightsOff(GameManagerScript& gm) {
    ash::RenderSettings::ambientLight = kDarkAmbient;
    if (ash::GameObject* sun = SunOf(gm)) sun->SetActive(false);
    gm.lightMode = 1;
    for (const auto& zr : gm.zombieList) {
        ZombieScript* z = zr ? zr->GetComponent<ZombieScript>() : nullptr;
        if (!z || z->walkInDark) continue;
        // Marked before the attack test, so a biting zombie also counts as frozen when LightsOn
        // looks for zombies to resume.
        z->stayIdle = true;
        // One holding a human finishes the bite first.
        if (z->state == ZombieScript::State::attack) continue;
        z->StopAgent(true);
        z->StopAllMovingAnims();
        z->lastKnownTargetPos = ash::Vector3::zero();
        z->isCheckPos = false;
        z->EnterIdle("light off");
    }
    if (ash::GameObject* g = gm.greenTarget.Get()) g->SetActive(true);
}

void LightSwitcherScript::LightsOn(GameManagerScript& gm) {
    ash::RenderSettings::ambientLight = kLitAmbient;
    if (ash::GameObject* sun = SunOf(gm)) {
        if (auto* l = sun->GetComponent<ash::Light>()) {
            l->color = kEmergencyLight;
            // The emergency light brings no sky light of its own: the ambient above is all of it.
            l->ambient = ash::Color{0.0f, 0.0f, 0.0f, 1.0f};
        }
        sun->SetActive(true);
    }
    gm.lightMode = 2;
    for (const auto& zr : gm.zombieList) {
        ZombieScript* z = zr ? zr->GetComponent<ZombieScript>() : nullptr;
        // The mark can also come from ZombieScript::ReanimationRoutine, so a zombie that rose idle
        // is resumed here too, unless stayIdleWhenLightOn holds it.
        if (!z || !z->stayIdle || z->stayIdleWhenLightOn) continue;
        z->ResumeRoute();
    }
    if (ash::GameObject* g = gm.greenTarget.Get()) g->SetActive(false);
}

}  // namespace game
