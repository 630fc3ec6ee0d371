// ZombieWorld answered by the level's game manager, sound manager and assets holder (and by the
// stand-in's own state without them). The interface is the zombies'; answering it is the game
// manager's side, so zombies/ never includes core/.
#include "game/zombies/ZombieWorld.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/nav/NavMeshSurface.h"
#include "engine/ui/Toggle.h"
#include "game/audio/SoundManager.h"
#include "game/core/AssetsHolder.h"
#include "game/core/GameManagerScript.h"
#include "game/core/NoisePropagation.h"
#include "game/humans/PlayerScript.h"

namespace game {

namespace {

// A function-local static is built on its first use, so `Get` and `Install` work even when they
// are called during the start-up of other files.
std::shared_ptr<ZombieWorld>& Installed() {
    static std::shared_ptr<ZombieWorld> w;
    return w;
}

// Asked afresh on each call instead of being cached, so the queries below follow whichever manager
// exists at that moment. Null makes them answer from this object's own fields.
GameManagerScript* GMS() { return GameManagerScript::instance(); }

// The stand-in keeps the latest few requests for tests to read, never an ever-growing history.
template <class T>
void Remember(std::vector<T>& list, T value) {
    // The oldest entry leaves before the new one is appended, so the size never passes 64 and the
    // order stays oldest first.
    constexpr size_t kKept = 64;
    if (list.size() >= kKept) list.erase(list.begin());
    list.push_back(std::move(value));
}

// Names are matched exactly, case included. The result points into `sm` itself, and an unknown
// name gives null, which both callers treat as nothing to play.
const SoundManager::Clips* Bank(SoundManager& sm, std::string_view bank) {
    if (bank == "zombieHearSounds") return &sm.zombieHearSounds;
    if (bank == "zombieChaseSounds") return &sm.zombieChaseSounds;
    if (bank == "disappointmentSounds") return &sm.disappointmentSounds;
    if (bank == "zombieEatingSounds") return &sm.zombieEatingSounds;
    if (bank == "zombieBurpSounds") return &sm.zombieBurpSounds;
    if (bank == "Z_WalkBootsSounds") return &sm.Z_WalkBootsSounds;
    if (bank == "Z_RunBootsSounds") return &sm.Z_RunBootsSounds;
    if (bank == "Z_WalkBareSounds") return &sm.Z_WalkBareSounds;
    if (bank == "Z_RunBareSounds") return &sm.Z_RunBareSounds;
    return nullptr;
}

}  // namespace

// A plain `ZombieWorld` is made when none is installed, so callers need no null check.
ZombieWorld& ZombieWorld::Get() {
    auto& w = Installed();
    if (!w) w = std::make_shared<ZombieWorld>();
    return *w;
}

// Installing null drops the current world, and the next `Get` builds a fresh one with default
// state.
void ZombieWorld::Install(std::shared_ptr<ZombieWorld> world) { Installed() = std::move(world); }

int ZombieWorld::LightMode() const { return GMS() ? GMS()->lightMode : lightMode; }
int ZombieWorld::ObstacleVisualMask() const { return GMS() ? GMS()->obstacleVisualMask : obstacleVisualMask; }
int ZombieWorld::ZombieMask() const { return GMS() ? GMS()->zombieMask : zombieMask; }
bool ZombieWorld::NavMeshReady() const { return GMS() ? static_cast<bool>(GMS()->navMeshSurface) : navMeshReady; }
// The live list is returned by reference, so whatever a caller adds or removes changes the
// manager's own list.
std::vector<ZombieWorld::Obj>& ZombieWorld::ZombieList() { return GMS() ? GMS()->zombieList : zombieList; }
ash::GameObject* ZombieWorld::Player() const { return GMS() ? GMS()->player.Get() : player.Get(); }

bool ZombieWorld::NoiseBarOff() const {
    if (auto* gm = GMS()) {
        AssetsHolder* ah = gm->AH.Get();
        // Without an assets holder or a toggle the bar counts as switched on.
        ash::Toggle* t = ah ? ah->turnOffNoiseBarToggle.Get() : nullptr;
        return t && t->isOn();
    }
    return noiseBarOff;
}

void ZombieWorld::SetNoiseBar(ash::GameObject* p, float noisiness) {
    // A null object, or one without a `PlayerScript`, leads to the remembered list instead.
    if (auto* ps = p ? p->GetComponent<PlayerScript>() : nullptr)
        ps->SetNoiseBar(noisiness);
    else
        Remember(noiseBar, noisiness);
}

void ZombieWorld::AddNoiseObjectToList(ash::GameObject* obj, float noisiness) {
    // This check must come first: with no player, `Player()` is null too, and a null `obj` would
    // pass for the steered survivor.
    if (!obj) return;
    if (obj == Player() && !NoiseBarOff()) SetNoiseBar(obj, noisiness);
    noise::AddNoiseObjectToList(ZombieList(), obj, noisiness);
}

void ZombieWorld::AddGunshotNoiseToList(ash::GameObject* obj, float noisiness) {
    if (!obj) return;
    if (obj == Player() && !NoiseBarOff()) SetNoiseBar(obj, noisiness);
    // The bar setting affects the display alone; the zombies' lists are updated whether or not the
    // bar is shown.
    noise::AddGunshotNoiseToList(ZombieList(), obj, noisiness);
}

ash::GameObject* ZombieWorld::ClosestObject(const ash::GameObject* from, const std::vector<Obj>& list) const {
    return noise::ClosestObject(from, list);
}

ash::Vector3 ZombieWorld::RandomNavSphere(const ash::Vector3& origin, float dist, int layermask) {
    return noise::RandomNavSphere(origin, dist, layermask);
}

void ZombieWorld::DoorBreak(ash::GameObject* door) {
    if (!door) return;
    if (auto* gm = GMS()) return gm->DoorBreak(door);
    // Without a manager the name is noted while the door is still at hand, before it is destroyed.
    Remember(broken, door->name);
    ash::Destroy(door);
}

void ZombieWorld::FurnitureBreak(ash::GameObject* furniture) {
    if (!furniture) return;
    if (auto* gm = GMS()) return gm->FurnitureBreak(furniture);
    Remember(broken, furniture->name);
    ash::Destroy(furniture);
}

void ZombieWorld::RandomizeSfx(float volMultiplier, std::string_view bank) {
    auto* sm = SoundManager::instance();
    // The bank name is remembered unchecked here, because looking it up needs a sound manager.
    if (!sm) return Remember(soundsPlayed, std::string(bank));
    if (const auto* clips = Bank(*sm, bank)) sm->RandomizeSfx(volMultiplier, *clips);
}

void ZombieWorld::PlayOn(ash::AudioSource* source, std::string_view bank, int index, float volMultiplier) {
    auto* sm = SoundManager::instance();
    if (!sm) return Remember(soundsPlayed, std::string(bank));
    const auto* clips = Bank(*sm, bank);
    if (!source || !clips || clips->empty()) return;
    // A negative index asks for a random clip. The empty check above ensures there is at least one
    // to choose from.
    if (index < 0) index = ash::Random::Range(0, static_cast<int>(clips->size()));
    // A bank of 3 clips accepts 0 to 2; index 3 is logged and the source keeps its present clip.
    if (index >= static_cast<int>(clips->size())) {
        ash::Debug::Log(std::string(bank) + " has no clip " + std::to_string(index));
        return;
    }
    source->SetClip((*clips)[static_cast<size_t>(index)]);
    // A master volume of 0.5 and a multiplier of 0.8 play the clip at 0.4.
    source->SetVolume(sm->masterSoundVolume * volMultiplier);
    source->Play();
}

ash::GameObject* ZombieWorld::HearSignTemplate() {
    // A manager without an assets holder falls through to this object's own template.
    if (auto* gm = GMS())
        if (AssetsHolder* ah = gm->AH.Get()) return ah->hearSignTemplate.Get();
    return hearSignTemplate.Get();
}

}  // namespace game
