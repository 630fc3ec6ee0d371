#include "game/humans/ReanimationScript.h"

#include <algorithm>

#include "engine/anim/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Reflect.h"
#include "engine/core/Transform.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/MeshRenderer.h"
#include "game/base/GameLayers.h"
#include "game/humans/FightRecord.h"
#include "game/humans/HumanHost.h"
#include "game/humans/HumanScript.h"
#include "game/zombies/ZombieBodyEvents.h"
#include "game/zombies/ZombieScript.h"
#include "game/zombies/ZombieWorld.h"

namespace game {

ASH_DEFINE_COMPONENT(ReanimationScript)

void ReanimationScript::Reflect(ash::TypeInfo& t) {
    ash::TypeBuilder<ReanimationScript>(t)
        .Field("zombieTemplate", &ReanimationScript::zombieTemplate)
        .Field("lowPerformance", &ReanimationScript::lowPerformance);
}

const std::vector<std::string_view>& ReanimationScript::NotFromTemplate() {
    // The body's own (its name, its boots and helmet), what the rising sets (health, hunger, the
    // reanimated mark) and what a risen zombie keeps at the defaults whatever the template says
    // (view, darkness, idling, patrol, the debug log).
    static const std::vector<std::string_view> names = {
        "zombieName", "waypoints", "health", "hunger", "haveRightBoot", "haveLeftBoot", "haveHelmet", "stayIdle",
        "reanimated", "walkInDark", "canSeeInDark", "stayIdleWhenLightOn", "viewRadius", "viewAngle", "logStates"};
    return names;
}

void ReanimationScript::HumanToZombie(ash::GameObject* dead) {
    HumanScript* human = dead ? dead->GetComponent<HumanScript>() : nullptr;
    if (!human) {
        ash::Debug::Log("reanimation without a human body");
        ash::Destroy(gameObject());
        return;
    }
    ZombieScript* tmpl = zombieTemplate ? zombieTemplate->GetComponent<ZombieScript>() : nullptr;
    ash::NavMeshAgent* tmplAgent = zombieTemplate ? zombieTemplate->GetComponent<ash::NavMeshAgent>() : nullptr;
    const bool female = human->GetGender() == "Female";
    const int firstClip = female ? 3 : 0;
    // The groan comes from the body itself, on the source the zombie keeps for its own sounds.
    HumanHost& host = HumanHost::Get();
    auto* voice = dead->GetComponent<ash::AudioSource>();
    if (!voice) voice = dead->AddComponent<ash::AudioSource>();
    if (ash::AudioClipPtr clip = host.Clip("reanimationSounds", firstClip + ash::Random::Range(0, 3))) {
        voice->SetClip(clip);
        voice->SetVolume(host.SoundVolume());
        voice->Play();
    }

    // The risen face, whatever the body looked like while it lay.
    human->SetDeadSkin(ZombieWorld::Get().LightMode() != LightMode::lit ? 9 : 3, false);
    ash::Ref<ash::GameObject> torso = human->torso;
    ash::Ref<ash::GameObject> headObj = human->headObj;
    ash::Ref<ash::Animator> anim = human->anim;
    ash::Ref<ash::CapsuleCollider> mainCollider = human->mainCollider;
    ash::Ref<ash::GameObject> viewMesh = human->viewMeshFilter;
    // The character's own bones, where the zombie kinds keep their cone, back and head.
    auto child = [dead](const char* path) -> ash::GameObject* {
        ash::Transform* t = dead->transform()->Find(path);
        return t ? t->gameObject() : nullptr;
    };
    if (auto* v = child("Bip001/Bip001 Pelvis/Bip001 Spine/Bip001 Neck/Bip001 Head/ViewVisualization")) viewMesh = v;
    if (auto* t = child("Bip001/Bip001 Pelvis/Bip001 Spine/Backpack_container"); t && !torso) torso = t;
    if (auto* h = child("Bip001/Bip001 Pelvis/Bip001 Spine/Bip001 Neck/Bip001 Head"); h && !headObj) headObj = h;
    // The pose it lies in, which the zombie's controller takes over at its last frame.
    const char* deathState = nullptr;
    if (ash::Animator* a = anim.Get())
        for (const char* st : {"Death A", "Death B", "Death C", "Death D"})
            if (a->GetCurrentAnimatorStateInfo(0).IsName(st)) {
                deathState = st;
                break;
            }
    if (auto* t = torso.Get()) t->layer = layers::Default();
    host.RemoveFromHumanList(dead);
    ash::DestroyImmediate(human);

    auto* agent = dead->GetComponent<ash::NavMeshAgent>();
    if (!agent) {
        agent = dead->AddComponent<ash::NavMeshAgent>();
        // The template's settings; whether it is stopped is the agent's state, not a setting.
        if (tmplAgent) ash::CopyFields(*tmplAgent, *agent, {"isStopped"});
    }
    // The risen zombie draws its cone from the head's holder, in the template zombie's cone colours.
    if (ash::GameObject* holder = viewMesh.Get(); holder && !holder->GetComponent<ash::MeshRenderer>()) {
        auto* mr = holder->AddComponent<ash::MeshRenderer>();
        ash::GameObject* tmplHolder = tmpl ? tmpl->viewMeshFilter.Get() : nullptr;
        if (auto* from = tmplHolder ? tmplHolder->GetComponent<ash::MeshRenderer>() : nullptr) mr->material = from->material;
    }
    auto* z = dead->AddComponent<ZombieScript>();
    z->knockdown = true;
    z->viewMeshFilter = viewMesh;
    z->torso = torso;
    z->headObj = headObj;
    z->anim = anim;
    if (ash::Animator* a = anim.Get()) {
        if (auto controller = FightRecord::Get().Assets().Z_AnimController) {
            a->SetController(controller);
            if (deathState) a->Play(deathState, 0, 1.0f);
        } else {
            ash::Debug::Log(dead->name + ": no zombie animator controller; the body rises with its own");
        }
    }
    z->mainCollider = mainCollider;
    z->animHit = "animDone";
    // Every setting of the template's zombie, except what the body brings or the rising decides;
    // references are never taken (the template's point into its own tree).
    if (tmpl) ash::CopyFields(*tmpl, *z, NotFromTemplate());
    const int baseHealth = tmpl ? tmpl->health : 10;
    z->health = baseHealth + (baseHealth / 2 > 0 ? ash::Random::Range(0, baseHealth / 2) : 0);
    z->defaultNMSpeed = tmplAgent ? tmplAgent->speed : agent->speed;
    z->hunger = 1.0f;
    z->haveRightBoot = z->haveLeftBoot = z->reanimated = true;
    dead->tag = "zombie";
    if (auto* mc = mainCollider.Get()) {
        mc->gameObject()->layer = layers::ZombieBody();
        mc->gameObject()->tag = "zombie";
    }
    if (auto* t = torso.Get()) {
        t->layer = layers::ZombieTorso();
        t->tag = "Untagged";
    }
    dead->name = "Zombie" + dead->name;
    z->zombieName = "Zombie";
    ZombieWorld::Get().ZombieList().emplace_back(dead);
    ZombieBodyEvents::EnsureOn(dead);
    if (auto* rb = dead->GetComponent<ash::Rigidbody>()) rb->SetMass(1.0f);
    StartCoroutine(ZombieScript::ReanimationRoutine(ash::Ref<ZombieScript>(z), lowPerformance));
    ash::Destroy(gameObject(), 5.0f);
}

}  // namespace game
