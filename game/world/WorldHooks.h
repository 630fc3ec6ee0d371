#pragma once

#include <memory>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"

namespace ash {
class AudioSource;
class GameObject;
}  // namespace ash

namespace game {

// The world objects (doors, furniture, roofs) reach the game manager, the sound manager, the
// assets holder and the humans only through here. The built-in hooks use the level's managers
// when they exist (noise goes the zombies' way of hearing); without them (tools, tests of a bare
// scene) sounds are dropped and the dust puff comes from the content prefabs. Tests install their own hooks to watch the calls.
class WorldHooks {
public:
    enum class Bank { Door, Furniture };

    virtual ~WorldHooks() = default;

    // The installed hooks; the built-in ones when none was installed.
    static WorldHooks& Get();
    static void Install(std::shared_ptr<WorldHooks> hooks);

    // `obj` made a noise zombies may hear; noisiness scales their hearing radius.
    virtual void AddNoiseObjectToList(ash::GameObject* obj, float noisiness);
    // Asks the level's rebuild service for a navigation-mesh rebuild.
    virtual void CheckRebake();
    // One clip picked at random among `entries` of `bank`, at a random pitch, at
    // master volume × volume.
    virtual void RandomizeSfx(float volume, Bank bank, const std::vector<int>& entries);
    // Linear fades of an object's own looping source over `seconds`; `soundVolume` is full volume.
    virtual void FadeIn(ash::AudioSource* source, float seconds, float soundVolume);
    virtual void FadeOut(ash::AudioSource* source, float seconds, float soundVolume);
    // The small dust puff of a blow, at a pose, removed after `life` seconds.
    virtual void DustPuff(const ash::Vector3& position, const ash::Quaternion& rotation, float life);
    // The living human whose collider is on `obj` (or whose object `obj` is under), or null.
    virtual ash::GameObject* LivingHuman(ash::GameObject* obj);
};

}  // namespace game
