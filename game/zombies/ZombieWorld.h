#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/math/Vector3.h"

namespace ash {
class AudioSource;
class GameObject;
}  // namespace ash

namespace game {

// What the zombies ask of the game manager, the sound manager and the assets holder, behind one
// interface so that zombies run on their own in tests. The built-in world reads the surviving
// GameManagerScript, SoundManager and the level's AssetsHolder when they are there, and its own
// fields otherwise.
class ZombieWorld {
public:
    using Obj = ash::Ref<ash::GameObject>;
    virtual ~ZombieWorld() = default;

    static ZombieWorld& Get();
    static void Install(std::shared_ptr<ZombieWorld> world);

    // Game manager values.
    virtual int LightMode() const;
    virtual int ObstacleVisualMask() const;
    virtual int ZombieMask() const;
    virtual bool NavMeshReady() const;
    virtual std::vector<Obj>& ZombieList();
    virtual ash::GameObject* Player() const;
    virtual bool NoiseBarOff() const;

    // Game manager operations: noise with the noise bar first, and the prowl's random point.
    virtual void AddNoiseObjectToList(ash::GameObject* obj, float noisiness);
    virtual void AddGunshotNoiseToList(ash::GameObject* obj, float noisiness);
    virtual ash::Vector3 RandomNavSphere(const ash::Vector3& origin, float dist, int layermask);
    // The entry of `list` nearest to `from` on the ground plane, as the game manager's ClosestObject.
    ash::GameObject* ClosestObject(const ash::GameObject* from, const std::vector<Obj>& list) const;
    virtual void SetNoiseBar(ash::GameObject* player, float noisiness);
    // A zombie battered a door or a piece of furniture to pieces: the game manager replaces it by
    // rubble. Without one the object is simply removed.
    virtual void DoorBreak(ash::GameObject* door);
    virtual void FurnitureBreak(ash::GameObject* furniture);

    // Sound manager: a random clip of a bank at a random pitch on the effects source, and clip
    // `index` of a bank (a random one when negative) as the clip of a zombie's own source, played
    // at the master volume × `volMultiplier`.
    virtual void RandomizeSfx(float volMultiplier, std::string_view bank);
    virtual void PlayOn(ash::AudioSource* source, std::string_view bank, int index, float volMultiplier);

    // Assets holder: the template of the hearing sign, or null.
    virtual ash::GameObject* HearSignTemplate();

    // The stand-in's own state, used when no game manager is there.
    int lightMode = 0;
    int obstacleVisualMask = 0;
    int zombieMask = 0;
    bool navMeshReady = true;
    bool noiseBarOff = false;
    Obj player;
    std::vector<Obj> zombieList;
    Obj hearSignTemplate;
    // Without a sound manager, the latest banks asked for; without a player component, the latest
    // noise bar values (tests read these).
    std::vector<std::string> soundsPlayed;
    std::vector<float> noiseBar;
    // Without a game manager, the names of the latest objects broken by zombies.
    std::vector<std::string> broken;
};

}  // namespace game
