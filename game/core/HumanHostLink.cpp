// HumanHost answered by the level's game manager, assets holder and sound manager (and by the
// stand-in's own state without them). The interface is the people's; answering it is the game
// manager's side, so humans/ never includes core/.
#include "game/humans/HumanHost.h"

#include "engine/anim/AnimationLibrary.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/SoundBanks.h"
#include "engine/content/Content.h"
#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/ui/FixedJoystick.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/audio/SoundManager.h"
#include "game/core/AssetsHolder.h"
#include "game/core/GameManagerScript.h"
#include "game/core/NoisePropagation.h"
#include "game/humans/Pickups.h"
#include "game/zombies/ZombieWorld.h"
#include "game/humans/PlayerScript.h"
#include "game/ui/Localization.h"

namespace game {

namespace {

// The one owner of the host, shared by Get and Install. Being a function-local static, it is
// constructed on first use, whatever the order in which other globals start up.
std::shared_ptr<HumanHost>& Installed() {
    static std::shared_ptr<HumanHost> host;
    return host;
}

// Prefab names of the two template tables, in the order of their indices ("" leaves a gap).
constexpr const char* kPickUpObjPrefabs[] = {
    "Key",          "BaseballCap", "ClassicHat",    "PoliceHat", "SafetyHelmet",       "SWATHelmet",
    "DoctorClothes", "NurseClothes", "PoliceUniform", "LeatherJacketJeans", "SWATUniform",
    "FlipFlops",    "DressShoes",  "HighHeels",     "Sneakers",  "Moccasins",
    "Wrench",       "Crowbar",     "BaseballBat",   "Revolver",  "Shotgun",
    "Lighter",      "Flashlight",  "Lantern",       "CoinPile",  "Lucy",
};
// Index 0 is empty because the key has no model, which keeps both tables in step from BaseballCap
// (1) to BaseballBat (18). After that they part, since Revolver and Shotgun have no entry here:
// the lighter is 21 among the objects but 19 among the models. An index past 18 must not be
// carried from one table to the other.
constexpr const char* kPickUpModelPrefabs[] = {
    "",
    "BaseballCapModel",   "ClassicHatModel",   "PoliceHatModel",     "SafetyHelmetModel", "SWATHelmetModel",
    "DoctorClothesModel", "NurseClothesModel", "PoliceUniformModel", "LeatherJacketJeansModel", "SWATUniformModel",
    "FlipFlopsModel",     "DressShoesModel",   "HighHeelsModel",     "SneakersModel",     "MoccasinsModel",
    "WrenchModel",        "CrowbarModel",      "BaseballBatModel",   "LighterModel",      "FlashlightModel",
    "LanternModel",       "LucyModel",
};

// An empty name and a template that cannot be made both give an empty Ref, but only the second is
// logged. Callers push the result either way, so the entries after it keep their indices.
ash::Ref<ash::GameObject> TemplateOf(const char* prefab) {
    if (!*prefab) return {};
    ash::ContentError err;
    ash::GameObject* t = ash::Content::Get().Template(prefab, err);
    if (!t) ash::Debug::Log(std::string("no template ") + prefab);
    return t;
}

// The order is part of the result: 0 idle, 1 walk, 2 run.
std::vector<ash::AnimationClipPtr> Clips(const char* idle, const char* walk, const char* run) {
    return {ash::AnimationLibrary::Clip(idle), ash::AnimationLibrary::Clip(walk), ash::AnimationLibrary::Clip(run)};
}

// Asked afresh on each call and not stored, so the answers switch over as soon as a manager
// appears or goes.
GameManagerScript* GM() { return GameManagerScript::instance(); }

// The sound manager's bank of that name.
const SoundManager::Clips* BankOf(SoundManager& sm, std::string_view name) {
    using C = SoundManager::Clips SoundManager::*;
    // Pointers to members, not to banks, so this one static table serves whichever SoundManager is
    // passed in. A bank missing here is not an error: BankOf gives null and Clip turns to the
    // default sound banks.
    static const std::pair<std::string_view, C> kBanks[] = {
        {"H_WalkFlipFlopsSounds", &SoundManager::H_WalkFlipFlopsSounds},
        {"H_RunFlipFlopsSounds", &SoundManager::H_RunFlipFlopsSounds},
        {"H_WalkBootsSounds", &SoundManager::H_WalkBootsSounds},
        {"H_RunBootsSounds", &SoundManager::H_RunBootsSounds},
        {"H_WalkHHSounds", &SoundManager::H_WalkHHSounds},
        {"H_RunHHSounds", &SoundManager::H_RunHHSounds},
        {"H_WalkSneakersSounds", &SoundManager::H_WalkSneakersSounds},
        {"H_RunSneakersSounds", &SoundManager::H_RunSneakersSounds},
        {"H_WalkMoccasinsSounds", &SoundManager::H_WalkMoccasinsSounds},
        {"H_RunMoccasinsSounds", &SoundManager::H_RunMoccasinsSounds},
        {"UISounds", &SoundManager::UISounds},
        {"reanimationSounds", &SoundManager::reanimationSounds},
        {"doorSounds", &SoundManager::doorSounds},
        {"canSounds", &SoundManager::canSounds},
        {"miscSounds", &SoundManager::miscSounds},
        {"manScreamSounds", &SoundManager::manScreamSounds},
        {"womanScreamSounds", &SoundManager::womanScreamSounds},
    };
    for (const auto& [n, member] : kBanks)
        if (n == name) return &(sm.*member);
    return nullptr;
}

}  // namespace

// From here on, the manager's field answers whenever there is a manager, and the host's own field
// of the same meaning otherwise. The two are not synchronised: a value set on the host before a
// manager exists is not handed over to it.
int HumanHost::Level() const { return GM() ? GM()->level : level; }
float HumanHost::JasonHealthAfterWound() const { return GM() ? GM()->JasonHealthAfterWound : jasonHealthAfterWound; }
bool HumanHost::DisableInput() const { return GM() ? GM()->disableInput : disableInput; }
// Both branches are lvalues of the same type, so the conditional picks the variable itself and the
// assignment writes to it. The setters below work the same way; giving one of the two fields
// another type would stop this compiling.
void HumanHost::SetDisableInput(bool on) { (GM() ? GM()->disableInput : disableInput) = on; }
bool HumanHost::TwoPlayers() const { return GM() ? GM()->twoPlayers : twoPlayers; }
bool HumanHost::ExitDoorOpened() const { return GM() ? GM()->exitDoorOpened : exitDoorOpened; }
bool HumanHost::UnlockingDoor() const { return GM() ? GM()->unlockingDoor : unlockingDoor; }
void HumanHost::SetUnlockingDoor(bool on) { (GM() ? GM()->unlockingDoor : unlockingDoor) = on; }
void HumanHost::SetAlcohol(bool on) { (GM() ? GM()->isAlcohol : isAlcohol) = on; }
bool HumanHost::DrinkingAlcohol() const { return GM() ? GM()->drinkingAlcohol : drinkingAlcohol; }
void HumanHost::SetDrinkingAlcohol(bool on) { (GM() ? GM()->drinkingAlcohol : drinkingAlcohol) = on; }
ash::GameObject* HumanHost::Player() const { return GM() ? GM()->player.Get() : player.Get(); }
// Depends on the sound manager, not the game manager, so either may be present without the other.
float HumanHost::SoundVolume() const {
    SoundManager* sm = SoundManager::instance();
    return sm ? sm->masterSoundVolume : soundVolume;
}

// Makes a plain HumanHost when none is installed, so callers get a valid reference without any
// setup. Don't keep that reference across an Install, which drops this owner's hold on the old
// host.
HumanHost& HumanHost::Get() {
    auto& h = Installed();
    if (!h) h = std::make_shared<HumanHost>();
    return *h;
}

// Installing null is a way to reset: the next Get makes a fresh default host.
void HumanHost::Install(std::shared_ptr<HumanHost> host) { Installed() = std::move(host); }

void HumanHost::AddCoin() {
    GameManagerScript* gm = GM();
    if (!gm) {
        ++coins;
        return;
    }
    // Counted before the label is written, so the text shows the new total. The count holds even
    // when there is no assets holder or label.
    ++gm->coins;
    if (AssetsHolder* ah = gm->AH.Get())
        if (ash::Text* t = ah->coinsText.Get()) t->text = std::to_string(gm->coins);
}

void HumanHost::AddNoiseObjectToList(ash::GameObject* source, float loudness) {
    // The zombies' hearing over the manager's zombie list, and the steered survivor's noise bar.
    ZombieWorld::Get().AddNoiseObjectToList(source, loudness);
}

// Without a manager the text goes to the log instead of the screen, and `over` and `color` are not
// used.
void HumanHost::TextPopup(int style, ash::GameObject* over, const std::string& text, const ash::Color& color) {
    // One popup routine for everyone: the game manager's, over the person at the fight bar's height.
    if (GameManagerScript* gm = GM()) return gm->TextPopup(style, over, text, color);
    ash::Debug::Log("TextPopup " + std::to_string(style) + ": no game manager; \"" + text + "\" not shown");
}

void HumanHost::NextLevelRoutine(ash::GameObject* door) {
    ash::Debug::Log("next level through " + (door ? door->name : std::string("?")));
}

void HumanHost::DisappearToNextLevelRoutine(ash::GameObject* door) {
    ash::Debug::Log("survivor leaves through " + (door ? door->name : std::string("?")));
}

// The pile's worth is held in its EquipmentScript's `bullets`: 5 there means five AddCoin calls,
// while a pile without the component is worth one coin. With 0 or less no coin is added, yet the
// pile is still destroyed.
void HumanHost::CoinCollectRoutine(ash::GameObject* coinPile) {
    if (!coinPile) return;
    auto* e = coinPile->GetComponent<EquipmentScript>();
    for (int i = 0; i < (e ? e->bullets : 1); ++i) AddCoin();
    ash::Destroy(coinPile);
}

// Matches by object identity and removes every entry for that body, doing nothing when there is no
// manager. It erases from the list in place, so don't call it from inside a loop over humanList.
void HumanHost::RemoveFromHumanList(ash::GameObject* body) {
    if (GameManagerScript* gm = GM()) std::erase_if(gm->humanList, [body](const auto& o) { return o.Get() == body; });
}

void HumanHost::SurvivorLost() {
    GameManagerScript* gm = GM();
    if (!gm) {
        playerIsDead = true;
        return;
    }
    // The flag PlayerIsDead reads back. The target marker is given up along with it, and the
    // reference is cleared here so that nothing reaches the marker through the manager afterwards.
    gm->playerIsDead = true;
    if (ash::GameObject* marker = gm->greenTarget.Get()) ash::Destroy(marker);
    gm->greenTarget = nullptr;
}

bool HumanHost::PlayerIsDead() const { return GM() ? GM()->playerIsDead : playerIsDead; }

void HumanHost::SetButtonsActive(bool) {}

// Does nothing when the scene has no joystick at that path.
void HumanHost::ReleaseStick() {
    if (ash::GameObject* g = ash::GameObject::Find("Canvas/FixedJoystick"))
        if (auto* stick = g->GetComponent<ash::FixedJoystick>()) stick->Release();
}

// The sound manager's bank comes first; the default banks answer when there is no sound manager or
// BankOf does not know the name. A managed bank that is merely empty does not fall through, and
// gives null.
ash::AudioClipPtr HumanHost::Clip(std::string_view bank, int index) {
    const SoundManager::Clips* managed = nullptr;
    if (SoundManager* sm = SoundManager::instance()) managed = BankOf(*sm, bank);
    const auto& clips = managed ? *managed : ash::SoundBanks::Default().Bank(bank);
    // The sign is tested before the cast, since -1 as a size_t would be a huge index. Null for an
    // index past the end is also what PlayRandomSound counts by.
    if (index < 0 || index >= static_cast<int>(clips.size())) return nullptr;
    return clips[static_cast<size_t>(index)];
}

void HumanHost::PlaySound(std::string_view bank, int index, float volume, bool randomPitch) {
    ash::AudioClipPtr clip = Clip(bank, index);
    if (!clip) return;
    if (SoundManager* sm = SoundManager::instance()) {
        if (randomPitch)
            sm->RandomizeSfx(volume, {clip});
        else
            sm->PlaySingle(volume, clip);
        return;
    }
    // Only for running without a sound manager: one source shared by all these sounds, made at the
    // first of them and made again if the Ref has become empty.
    static ash::Ref<ash::AudioSource> source;
    if (!source) {
        auto* g = ash::GameObject::Create("HumanSounds");
        source = g->AddComponent<ash::AudioSource>();
    }
    if (randomPitch) source->SetPitch(ash::Random::Range(0.95f, 1.05f));
    // The caller's volume is scaled by the general one: 0.5 at a SoundVolume of 0.8 plays at 0.4.
    source->PlayOneShot(clip, volume * SoundVolume());
}

void HumanHost::PlayRandomSound(std::string_view bank, float volume, bool randomPitch) {
    // The bank's size is found by probing Clip from 0 until it gives null, so three clips give n =
    // 3. A null entry inside a bank hides the clips after it, and only the first 64 can be chosen.
    // An empty or unknown bank leaves n at 0 and nothing plays.
    int n = 0;
    while (n < 64 && Clip(bank, n)) ++n;
    if (n > 0) PlaySound(bank, ash::Random::Range(0, n), volume, randomPitch);
}

// Two separate caches stand behind this: `held_`, copied from the level's assets holder, and
// `assets`, loaded by name when there is no manager or holder. The result refers to one of them,
// so its contents can change on a later call, and a caller should ask again instead of keeping it
// across levels.
const HumanAssets& HumanHost::Assets() {
    // The level's assets holder, when the game manager has one.
    if (GameManagerScript* gm = GM())
        if (AssetsHolder* ah = gm->AH.Get()) {
            // Copied once per holder, not on each call. A field changed on the same holder
            // afterwards is not seen here until a different holder takes its place.
            if (connected_.Get() != ah) {
                connected_ = ah;
                // Starts from empty so that nothing of the previous level's holder remains;
                // plusImage in particular is only set below when the new holder has one.
                held_ = HumanAssets{};
                held_.keyStarParticle = ah->keyStarParticle;
                held_.colaTemplate = ah->colaTemplate;
                held_.pickUpObjTemplates = ah->pickUpObjTemplates;
                held_.pickUpModelTemplates = ah->pickUpModelTemplates;
                held_.weaponButtonSprites = ah->weaponButtonSprites;
                held_.lightSourceSprites = ah->lightSourceSprites;
                held_.noiseBarGreenFill = ah->noiseBarGreenFill;
                // The holder keeps the Image component while HumanAssets wants the object that
                // carries it.
                if (ash::Image* plus = ah->plusImage.Get()) held_.plusImage = plus->gameObject();
                held_.maleFightAnimClip = ah->maleFightAnimClip;
                held_.femaleFightAnimClip = ah->femaleFightAnimClip;
                held_.maleMeleeAnimClip = ah->maleMeleeAnimClip;
                held_.femaleMeleeAnimClip = ah->femaleMeleeAnimClip;
                held_.malePrimaryAnimClip = ah->malePrimaryAnimClip;
                held_.femalePrimaryAnimClip = ah->femalePrimaryAnimClip;
            }
            return held_;
        }
    if (!assetsLoaded) {
        // Done once per host. The tables are filled with push_back, so a second pass would append
        // every template again; one that could not be made stays empty and is not retried.
        assetsLoaded = true;
        for (const char* p : kPickUpObjPrefabs) assets.pickUpObjTemplates.push_back(TemplateOf(p));
        for (const char* p : kPickUpModelPrefabs) assets.pickUpModelTemplates.push_back(TemplateOf(p));
        assets.colaTemplate = TemplateOf("ThrownCola");
        assets.keyStarParticle = TemplateOf("KeyStar");
        assets.weaponButtonSprites = ash::SpriteLibrary::WeaponButtonSprites();
        assets.lightSourceSprites = ash::SpriteLibrary::LightSourceSprites();
        assets.maleFightAnimClip = Clips("m_fight_idle", "m_fight_walk", "m_fight_run");
        assets.femaleFightAnimClip = Clips("f_fight_idle", "f_fight_walk", "f_fight_run");
        assets.maleMeleeAnimClip = Clips("m_melee_idle", "m_melee_walk", "m_melee_run");
        assets.femaleMeleeAnimClip = Clips("f_melee_idle", "f_melee_walk", "f_melee_run");
        assets.malePrimaryAnimClip = Clips("m_primary_idle", "m_primary_walk", "m_primary_run");
        assets.femalePrimaryAnimClip = Clips("f_primary_idle", "f_primary_walk", "f_primary_run");
    }
    // The noise bar belongs to the level's canvas and is looked up again after a scene load.
    if (!assets.noiseBarGreenFill)
        if (auto* g = ash::GameObject::Find("Canvas/NoiseBar/GreenFill"))
            assets.noiseBarGreenFill = g->GetComponent<ash::Image>();
    // Found as a child of the bar. If the bar or the child is missing the field stays empty, and
    // the next call looks again.
    if (!assets.plusImage)
        if (auto* bar = ash::GameObject::Find("Canvas/NoiseBar"))
            if (ash::Transform* plus = bar->transform()->Find("PlusImage")) assets.plusImage = plus->gameObject();
    return assets;
}

ash::Vector3 HumanHost::ScreenPos(const ash::GameObject* obj, float zOffset, const ash::Camera& camera,
                                  const ash::Vector2& canvasSize) {
    return noise::ScreenPos(obj, zOffset, camera, canvasSize);
}

// The `game::` is needed: inside this class a plain Txt would name this method and call itself
// without end.
std::string HumanHost::Txt(const std::string& key) { return game::Txt(key); }

}  // namespace game
