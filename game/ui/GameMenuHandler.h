#pragma once

#include <map>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Coroutine.h"
#include "engine/core/Ref.h"

namespace ash {
class Button;
class GameObject;
class Selectable;
class Image;
class Text;
}  // namespace ash

namespace game {

class AssetsHolder;
class GameManagerScript;
class PlayerScript;
class SaveClass;
class ZombieScript;

// The level's interface controller, on "Canvas/GameMenuHandler". Its operations answer the
// canvas' buttons and toggles and the game manager: which heads-up controls take presses, the
// weapon pop-up, the light and no-run toggles, the alcohol drink, the switch between two
// survivors, the full-screen fade with the episode caption, the click sounds, and the menus that
// leave or reload a level (the restart confirmation, the lost menu, the win menu's next level).
class GameMenuHandler : public ash::Component {
    ASH_COMPONENT(GameMenuHandler)

public:
    // The level's earnings, booked when the next level is entered.
    int karmaToAdd = 0;
    int scoreToAdd = 0;
    int zombiesKilledToAdd = 0;
    bool infoMenuActive = false;  // an information panel is open
    // Set only around changes of the light and no-run toggles made from code: their handlers then
    // change state without a sound or a noise.
    bool noToggleSound = false;
    ash::Ref<GameManagerScript> GMS;  // on "GameManager", found at creation
    ash::Ref<AssetsHolder> AH;        // on "AssetsHolder", found at creation

    // Weapon pop-up: button i (1 to 3) slides up to i × kWeaponButtonStep canvas units above the
    // change-weapon button at kWeaponSlideSpeed units per second, one button after the other.
    static constexpr float kWeaponButtonStep = 216.0f;
    static constexpr float kWeaponSlideSpeed = 3000.0f;
    static constexpr float kWeaponHideDelay = 0.2f;  // seconds after a press on the screen
    // Drinking: the swig starts 0.5 s after the press and lasts 7.2 s.
    static constexpr float kDrinkStart = 0.5f;
    static constexpr float kDrinkLength = 7.2f;
    // An episode caption holds the game at this time scale for one real second before the fade.
    static constexpr float kCaptionTimeScale = 0.001f;

    // ---- Pause menu and settings (GameMenuMain.cpp)
    bool triggersOn = false;  // the sliders write volumes only while set (menu open)
    // The languages of the eight language buttons, index 0 to 7.
    std::vector<std::string> languages;
    void MainMenuOpenButton();
    void MainMenuCloseButton();
    void SetMusicVolume();
    void SetSoundVolume();
    // Mirrors the heads-up controls left to right after the hand toggle (left-handed when on).
    virtual void ChooseHand();
    // Cheaper materials on the registry's templates while the low-performance toggle is on.
    virtual void LowPerformance();
    static void SwapLowPerformanceMaterials(AssetsHolder& ah, bool low);
    void TurnOffNoiseBar();
    void LanguageButtons(int index);
    void GoogleButton();
    void ShowAchievementsButton();
    void ShowLBButton();
    void QuillmarkButton();
    void PebbletonButton();
    void ExitGameButton();
    void LoadPreferences();
    void SavePreferences();
    // The picture beside a volume ("Music", "Sound", "Master") mutes it and gives it back.
    void VolumeIconButton(const std::string& which);
    // The menu's second page: the languages and the desktop settings.
    void MoreSettingsButton();
    void MoreSettingsBackButton();
    // Colours the language button in use.
    void MarkLanguage();
    // Desktop settings beside the ones above.
    void FullscreenToggle();
    void SetMasterVolume();
    void PauseOnFocusLossToggle();
    void LargeTextToggle();
    // The stored desktop settings at work: master volume, text size.
    static void ApplyDesktopSettings();
    // Larger text draws interface texts this many times their size where they fit.
    static constexpr float kLargeTextScale = 1.5f;
    // Escape, and the window losing focus (when that setting is on), open the pause menu.
    void OnApplicationPause(bool pause) override;
    void Update() override;
    // Whether any of the pause, equipment or shop menus (or a menu over them) is open.
    bool AnyMenuOpen() const;
    // ---- end of the pause menu

    // ---- Equipment menu and shop (GameMenuShop.cpp)
    std::string product;  // the product the last buy button named
    std::vector<ash::Ref<ash::Button>> buyButtonsInShop;
    int buyMoneyMenuStartCoins = 0;
    void EquipmentMenuButton();
    void EquipmentMenuCloseButton();
    void EquipmentMenuInfoButtons(ash::Image* image);
    void BuyEquipmentButton();
    void ShopMenuButton();
    void ShopMenuCloseButton();
    void ProductName(const std::string& p);
    void BuyButtons(int price);
    void NotEnoughCoinsMenuCloseButton();
    void GetMoreButton(bool disableBuyButtons);
    void BuyMoneyMenuCloseButton();
    // ---- the get-more-coins menu (GameMenuCoins.cpp)
    // Probes a public page (2 s); an empty answer shows "UI/NoInternet", else the social-page reward.
    ash::Routine CheckInternetConnection();
    void ShowRewardedVideoButton();
    void FacebookButton();
    void AddCoins(int _coins);
    // The pause menu's online-features switch (stored at once).
    void OnlineFeaturesToggle();
    void ProtectionText(ash::Text* protectionText, float protection, float maxProtection);
    void EquipmentSprite(ash::Image* menuImage, const std::string& equipmentName);
    void SetAvailability();
    void DisableStaff(ash::GameObject* obj, bool haveIt);
    void UnDisableStaff(ash::GameObject* obj);
    void SetBuyButtonsStatus(bool isInteractable);
    void GeneratePickUpObj(const std::string& objName);
    // ---- end of the shop

    // ---- Info panels (GameMenuInfo.cpp)
    ash::Ref<ash::GameObject> clone;           // the portrait copy in the open info panel
    ash::Ref<ash::GameObject> infoFlashlight;  // the light made for the portrait in dark levels
    // A press on the play field: switches to the other survivor of a two-survivor level, or opens
    // the panel of the person, zombie or equipment under the pointer (in the dark only when the
    // survivor's own light reaches it).
    virtual void InfoRayCast();
    // Closes the info panels and removes the portrait (and the portrait's light in dark levels).
    virtual void ResetInfoMenu();
    // The portrait: a live copy of `obj` that no longer acts, hung under the panel picture `parent`.
    void InstantiateCloneForInfo(ash::GameObject* obj, ash::GameObject* parent);
    // ---- end of info panels

    // Makes the heads-up controls take presses or not. The menu and restart buttons always follow
    // `isOn`; the survivor's own controls only while a living human is steered.
    virtual void SetButtonsActive(bool isOn);

    // The change-weapon button: closes the pop-up when it is out, else slides it out.
    void ChangeWeaponButton();
    // Pop-up button `weapon` (slot 0 melee, 1 revolver, 2 shotgun): that weapon in hand.
    void WeaponButton(int weapon);
    // Closes the pop-up at once (also stops a slide under way).
    void WeaponButtonsHide();
    // Closes the pop-up 0.2 s later if it is still out.
    virtual void WeaponButtonsHideDelayed();

    // Makes `_player` the steered character: controls, weapon button, cola button, light toggle,
    // the marker over the survivor left behind, the no-run toggle, and the voice and ring of the
    // switch when `needSoundAndRing`.
    void SwitchPlayers(ash::GameObject* _player, bool needButtonsActivated, bool needSoundAndRing);
    // The same for the character at a scene path ("Characters/PlayerEmily").
    void SwitchPlayers(const std::string& path, bool needButtonsActivated, bool needSoundAndRing);

    // The full-screen fade: to black (`fadeIn` true) or from black, with the alpha moving `time`
    // units per second (2: half a second). A fade started while another runs replaces it.
    virtual void SceneFadeOut(bool fadeIn, float time);

    // The toggles' change events.
    void LightSourceToggle();
    void NoRunToggle();
    // The alcohol button: the survivor drinks, and after 7.7 s untouched gets every blow critical
    // and protection 10.
    void AlcoholButton();

    // Click sounds of the canvas' buttons.
    void MainMenuButtonSound();
    void ButtonClickSound();
    void SliderClickSound();
    void WeaponClickSound();

    // "restart" asks for confirmation; anything else ("lost") opens the lost menu.
    void RestartMenuButton(const std::string& type);
    void RestartMenuOkButton();
    void RestartMenuCancelButton(const std::string& type);
    void NextLevelButton();
    // Ends the level: fade, freeze the world, book the earnings and save ("nextLevel"), load.
    ash::Routine FadeoutBeforeLoadscene(std::string type);

    // The cloud-save menu: take the cloud's record and restart with it, or go back to play.
    void GoogleSaveMenuOkButton();
    void GoogleSaveMenuCancelButton();
    // The cloud account panel ("Canvas/CloudMenu"), opened from the pause menu: the share's address,
    // the user name and the app password typed in, signing in and out.
    void CloudAccountButton();
    void CloudSignInButton();
    void CloudSignOutButton();
    void CloudMenuCloseButton();
    // Puts the typing into field "Server", "User" or "Password".
    void CloudFieldButton(const std::string& field);
    // The game's achievements ("Canvas/AchievementsMenu") and leaderboard ("Canvas/LeaderboardMenu")
    // screens, filled from the achievement book when they open.
    void OpenGameServicesScreen(bool achievements);
    void GameServicesScreenCloseButton();
    // The typing of the account panel's focused field; true while a field takes the keys.
    bool CloudTyping();

    void Awake() override;
    void Start() override;
    // Each bullet counter's dark backing shows while the counter shows a number.
    void LateUpdate() override;

private:
    friend class DesktopControls;
    void WireMenus();
    // Keyboard use of the open menu (GameMenuKeys.cpp).
    void MenuKeys();
    ash::GameObject* TopMenu() const;
    std::vector<ash::Selectable*> MenuControls(ash::GameObject* top) const;
    void FrameControl(ash::Selectable* s);
    ash::Ref<ash::Selectable> focused_;
    ash::Ref<ash::GameObject> focusFrame_;
    void FillEquipmentMenu();
    void OpenPauseLike(ash::GameObject* menu);
    void ClosePauseLike(ash::GameObject* menu);
    void GrantProduct(SaveClass& save);
    ash::Routine ExitRoutine();
    // Where each mirrored control stands for the right hand, taken before the first mirroring.
    struct HandPlace {
        ash::Ref<ash::GameObject> control;
        float anchorX = 0, pivotX = 0, x = 0;
    };
    std::vector<HandPlace> handPlaces_;
    std::map<std::string, float> mutedVolumes_;  // the level each muted volume had
    bool leftHandLayout_ = false;

    ash::Routine WeaponButtonsAppear();
    ash::Routine WeaponButtonsHideAfterDelay();
    ash::Routine SceneFadeRoutine(bool fadeIn, float time);
    ash::Routine DrinkingRoutine(ash::Ref<PlayerScript> player);
    ash::Routine DrinkingSoundWatch(ash::Ref<PlayerScript> player);
    GameManagerScript* Manager() const;
    AssetsHolder* Assets() const;
    PlayerScript* Player() const;

    // Info panels: the zombie panel's hunger and speed bars follow the zombie each frame while
    // panel number `shown` stays open.
    ash::Routine HungerRefreshRoutine(ash::Ref<ZombieScript> zombie, int shown);
    int infoPanelShown_ = 0;  // counts panel closings, so each opening has its own refresh

    void ShowCloudFields();
    void CloudStatus(const std::string& key);
    std::string cloudServer_, cloudUser_, cloudPassword_;  // the panel's fields; the password is never shown
    std::string cloudField_;                               // the field taking the keys, "" for none
    ash::Ref<ash::GameObject> screenReturn_;               // the menu to show again when it closes

    bool leaving_ = false;     // a scene load is on its way; further presses do nothing
    bool poppingUp_ = false;   // the weapon pop-up is sliding out
    ash::Coroutine popUp_;     // the slide under way
    ash::Coroutine fade_;      // the fade under way
};

}  // namespace game
