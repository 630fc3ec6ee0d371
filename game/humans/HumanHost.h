#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/AnimationClip.h"
#include "engine/audio/AudioClip.h"
#include "engine/core/Ref.h"
#include "engine/math/Color.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "engine/ui/SpriteLibrary.h"

namespace ash {
class Camera;
class GameObject;
class Image;
}  // namespace ash

namespace game {

// Templates, sprites and clip sets the human components use, as the level's assets holder lists
// them. Indices are those the pickups and buttons rely on.
struct HumanAssets {
    ash::Ref<ash::GameObject> keyStarParticle;  // sparkle shown at a pickup, removed after 2 s
    ash::Ref<ash::GameObject> colaTemplate;     // the thrown can
    // 0 key, 1.. wear pickups, 16 wrench, 17 crowbar, 18 baseball bat, 19 revolver, 20 shotgun,
    // 21 lighter, 22 flashlight, 23 lantern, 24 coin pile, 25 Lucy.
    std::vector<ash::Ref<ash::GameObject>> pickUpObjTemplates;
    // 1.. wear models by lower-case name, 16 wrench, 17 crowbar, 18 baseball bat, 19 lighter,
    // 20 flashlight, 21 lantern, 22 Lucy.
    std::vector<ash::Ref<ash::GameObject>> pickUpModelTemplates;
    std::vector<ash::SpritePtr> weaponButtonSprites;  // [1] Fist .. [7] Lucy
    std::vector<ash::SpritePtr> lightSourceSprites;   // lighter, flashlight, lantern
    ash::Ref<ash::Image> noiseBarGreenFill;
    ash::Ref<ash::GameObject> plusImage;
    // Idle, walk and run clips per fighting style and sex.
    std::vector<ash::AnimationClipPtr> maleFightAnimClip, femaleFightAnimClip;
    std::vector<ash::AnimationClipPtr> maleMeleeAnimClip, femaleMeleeAnimClip;
    std::vector<ash::AnimationClipPtr> malePrimaryAnimClip, femalePrimaryAnimClip;
};

// What the people of a level ask of the game manager, the assets holder, the menu handler and the
// sound manager, gathered behind one interface: the humans reach the managers only through here.
// The built-in host uses the level's game manager, assets holder and sound manager when they
// exist; without them (tools, tests of a bare scene) it keeps the manager's state itself, plays
// sounds from the sound banks and finds its templates in the content prefabs.
class HumanHost {
public:
    virtual ~HumanHost() = default;

    // The installed host; a stand-in when none was installed.
    static HumanHost& Get();
    static void Install(std::shared_ptr<HumanHost> host);

    // Game manager state: the level's game manager when there is one, else the stand-in's own.
    virtual int Level() const;
    virtual float JasonHealthAfterWound() const;
    virtual bool DisableInput() const;
    virtual void SetDisableInput(bool on);
    virtual bool TwoPlayers() const;
    virtual bool ExitDoorOpened() const;
    virtual bool UnlockingDoor() const;
    virtual void SetUnlockingDoor(bool on);
    virtual void SetAlcohol(bool on);
    // The steered survivor is in the middle of the drinking sequence.
    virtual bool DrinkingAlcohol() const;
    virtual void SetDrinkingAlcohol(bool on);
    // Books one collected coin and shows the new total on the coin counter.
    virtual void AddCoin();
    // The survivor being steered.
    virtual ash::GameObject* Player() const;
    // Master sound volume, 0..1.
    virtual float SoundVolume() const;

    // Game manager operations.
    virtual void AddNoiseObjectToList(ash::GameObject* source, float loudness);
    virtual void TextPopup(int style, ash::GameObject* over, const std::string& text, const ash::Color& color);
    // The canvas position over `obj`, as the game manager's ScreenPos places it.
    virtual ash::Vector3 ScreenPos(const ash::GameObject* obj, float zOffset, const ash::Camera& camera,
                                   const ash::Vector2& canvasSize);
    virtual std::string Txt(const std::string& key);
    virtual void NextLevelRoutine(ash::GameObject* door);
    virtual void DisappearToNextLevelRoutine(ash::GameObject* door);
    virtual void CoinCollectRoutine(ash::GameObject* coinPile);
    // On a two-survivor level a survivor lost a fight: the level can no longer be won, and the
    // marker over the other survivor goes.
    virtual void SurvivorLost();
    virtual bool PlayerIsDead() const;
    // A body rose as a zombie: it leaves the game manager's list of living humans.
    virtual void RemoveFromHumanList(ash::GameObject* body);
    // Menu handler: shows or hides the in-game controls.
    virtual void SetButtonsActive(bool on);
    // Lets go of the on-screen stick ("Canvas/FixedJoystick"), so it reads no direction.
    virtual void ReleaseStick();

    // Sound manager: clip `index` of `bank` (null when missing) and a one-shot of it; a random
    // pitch within the bank's range when `randomPitch`.
    virtual ash::AudioClipPtr Clip(std::string_view bank, int index);
    virtual void PlaySound(std::string_view bank, int index, float volume, bool randomPitch = false);
    // A clip drawn at random from the whole bank.
    void PlayRandomSound(std::string_view bank, float volume, bool randomPitch = false);

    // Assets holder.
    virtual const HumanAssets& Assets();

    // The stand-in's state; a connected host may ignore these.
    int level = 1;
    float jasonHealthAfterWound = 0.7f;
    bool disableInput = false;
    bool twoPlayers = false;
    bool playerIsDead = false;
    bool exitDoorOpened = false;
    bool unlockingDoor = false;
    bool isAlcohol = false;
    bool drinkingAlcohol = false;
    int coins = 0;
    float soundVolume = 1.0f;
    ash::Ref<ash::GameObject> player;
    HumanAssets assets;
    bool assetsLoaded = false;  // the stand-in fills `assets` from the prefabs on first use

private:
    ash::Ref<ash::Object> connected_;  // the assets holder `held_` was taken from
    HumanAssets held_;
};

}  // namespace game
