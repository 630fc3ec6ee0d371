// WorldHooks answered by the level's game manager, sound manager and assets holder. The interface
// is the world objects'; answering it is the game manager's side.
#include "game/world/WorldHooks.h"

#include <algorithm>
#include <string>

#include "engine/audio/AudioSource.h"
#include "engine/content/Content.h"
#include "engine/content/ContentError.h"
#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Transform.h"
#include "game/audio/SoundManager.h"
#include "game/core/AssetsHolder.h"
#include "game/core/GameManagerScript.h"
#include "game/humans/HumanScript.h"
#include "game/world/RebakeScript.h"
#include "game/zombies/ZombieWorld.h"

namespace game {

namespace {

std::shared_ptr<WorldHooks>& Installed() {
    static std::shared_ptr<WorldHooks> hooks;
    return hooks;
}

}  // namespace

WorldHooks& WorldHooks::Get() {
    auto& h = Installed();
    if (!h) h = std::make_shared<WorldHooks>();
    return *h;
}

void WorldHooks::Install(std::shared_ptr<WorldHooks> hooks) { Installed() = std::move(hooks); }

void WorldHooks::AddNoiseObjectToList(ash::GameObject* obj, float noisiness) {
    // The zombies' hearing (and the steered survivor's noise bar) over the manager's zombie list.
    ZombieWorld::Get().AddNoiseObjectToList(obj, noisiness);
}

void WorldHooks::CheckRebake() {
    if (GameManagerScript* gm = GameManagerScript::instance()) return gm->CheckRebake();
    // A bare scene: the service of the level's surface, when it has one.
    if (RebakeScript* r = RebakeScript::current()) r->CheckRebake();
}

void WorldHooks::RandomizeSfx(float volume, Bank bank, const std::vector<int>& entries) {
    SoundManager* sm = SoundManager::instance();
    if (!sm) return;
    const SoundManager::Clips& all = bank == Bank::Door ? sm->doorSounds : sm->furnitureSounds;
    SoundManager::Clips picked;
    for (int i : entries)
        if (i >= 0 && i < static_cast<int>(all.size()) && all[static_cast<size_t>(i)]) picked.push_back(all[static_cast<size_t>(i)]);
    if (!picked.empty()) sm->RandomizeSfx(volume, picked);
}

void WorldHooks::FadeIn(ash::AudioSource* source, float seconds, float soundVolume) {
    if (!source) return;
    if (SoundManager* sm = SoundManager::instance()) return sm->FadeIn(source, seconds, soundVolume);
    source->SetVolume(soundVolume);
    source->Play();
}

void WorldHooks::FadeOut(ash::AudioSource* source, float seconds, float soundVolume) {
    if (!source) return;
    if (SoundManager* sm = SoundManager::instance()) return sm->FadeOut(source, seconds, soundVolume);
    source->Stop();
}

void WorldHooks::DustPuff(const ash::Vector3& position, const ash::Quaternion& rotation, float life) {
    ash::GameObject* tmpl = nullptr;
    if (GameManagerScript* gm = GameManagerScript::instance())
        if (AssetsHolder* ah = gm->AH.Get()) tmpl = ah->doorSmallDustPuff.Get();
    if (!tmpl) {
        ash::ContentError err;
        tmpl = ash::Content::Get().Template("DoorSmallDustPuff", err);
        if (!tmpl) {
            // Once per run: a level without the effect still plays, only without dust.
            static bool told = false;
            if (!told) ash::Debug::Log("no dust puff template: " + err.Line());
            told = true;
            return;
        }
    }
    ash::GameObject* puff = ash::Instantiate(*tmpl, position, rotation);
    ash::Destroy(puff, life);
}

ash::GameObject* WorldHooks::LivingHuman(ash::GameObject* obj) {
    for (ash::Transform* t = obj ? obj->transform() : nullptr; t; t = t->parent())
        if (auto* h = t->gameObject()->GetComponent<HumanScript>()) return h->isDead ? nullptr : h->gameObject();
    return nullptr;
}

}  // namespace game
