/*
 * Watches one piece of furniture for movement and answers blows to it. Start launches an endless
 * routine that compares the position at both ends of each window and from that drives the scrape's
 * fades, the noise, the rebake check and the toucher checker. The toucher field brings the shover
 * into that routine and is dropped at the end of the window. FurnitureHit stands apart and chooses
 * its sound from the object's name alone.
 */
#include "game/world/FurnitureScript.h"

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Reflect.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "game/core/GameManagerScript.h"
#include "game/world/FurnitureToucherChecker.h"
#include "game/world/WorldHooks.h"

namespace game {

ASH_DEFINE_COMPONENT(FurnitureScript)

void FurnitureScript::Reflect(ash::TypeInfo& t) {
    ash::TypeBuilder<FurnitureScript>(t)
        .Field("furStrength", &FurnitureScript::furStrength)
        .Field("soundVolume", &FurnitureScript::soundVolume)
        .Field("noisiness", &FurnitureScript::noisiness);
}

void FurnitureScript::Awake() {
    if (ash::GameObject* g = ash::GameObject::Find("GameManager")) GMS = g->GetComponent<GameManagerScript>();
    aSource = GetComponent<ash::AudioSource>();
    FTC = GetComponent<FurnitureToucherChecker>();
    if (FTC) FTC->SetEnabled(false);
}

void FurnitureScript::Start() { StartCoroutine(CheckMovingRoutine()); }

ash::Routine FurnitureScript::CheckMovingRoutine() {
    co_await ash::WaitForSeconds{kSettleSeconds};
    for (;;) {
        const ash::Vector3 before = transform()->position();
        co_await ash::WaitForSeconds{kWindow};
        // Net displacement, compared squared: 0.1 m in a window gives 0.01 and counts, 0.05 m
        // gives 0.0025 and does not. The limit is about 0.07 m, or 0.35 m/s; turning on the spot
        // goes unnoticed.
        const bool moved = (transform()->position() - before).sqrMagnitude() > kMovedSqr;
        WorldHooks& hooks = WorldHooks::Get();
        ash::AudioSource* source = aSource.Get();
        if (moved) {
            // The isPlaying test keeps a long shove from restarting the fade in every window.
            if (source && !source->isPlaying()) hooks.FadeIn(source, kWindow, soundVolume);
            if (FTC) FTC->SetEnabled(true);
            // The noise is the shover's: zombies come for the human, not the chair.
            if (ash::GameObject* who = toucher.Get()) hooks.AddNoiseObjectToList(who, noisiness);
            hooks.CheckRebake();
        } else {
            if (source && source->isPlaying()) hooks.FadeOut(source, kWindow, soundVolume);
            if (FTC) FTC->SetEnabled(false);
        }
        toucher = nullptr;
    }
}

namespace {

struct HitSound {
    std::vector<std::string_view> names;
    std::vector<int> entries;
    float volume;
};

// The first kind whose name the piece's name contains decides its blow sound.
const HitSound kHitSounds[] = {
    {{"Cabinet", "Kitchen"}, {0, 1}, 0.9f},
    {{"HospitalBed", "Stove", "VendingMachine"}, {2}, 0.9f},
    {{"MedicDevice", "MorgueBed"}, {3}, 0.6f},
    {{"Chair"}, {4}, 0.6f},
    {{"Table"}, {5}, 0.4f},
};

}  // namespace

void FurnitureScript::FurnitureHit() {
    WorldHooks& hooks = WorldHooks::Get();
    const std::string& name = gameObject()->name;
    for (const HitSound& h : kHitSounds) {
        bool match = false;
        // The order of the table matters: "KitchenTable" contains both "Kitchen" and "Table", but
        // the first row wins, so it sounds at 0.9, not 0.4. A name that matches no row raises dust
        // without a sound.
        for (std::string_view n : h.names) match = match || name.find(n) != std::string::npos;
        if (match) {
            hooks.RandomizeSfx(h.volume, WorldHooks::Bank::Furniture, h.entries);
            break;
        }
    }
    hooks.DustPuff(transform()->position(), transform()->rotation(), 1.0f);
}

}  // namespace game
