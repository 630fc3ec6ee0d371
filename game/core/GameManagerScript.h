#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Coroutine.h"
#include "engine/core/Layers.h"
#include "engine/core/Ref.h"
#include "engine/math/Color.h"
#include "engine/nav/NavMeshSurface.h"
#include "game/core/AssetsHolder.h"
#include "game/base/LightMode.h"
#include "game/persistence/SaveClass.h"
#include "game/persistence/SaveStore.h"
#include "game/ui/GameMenuHandler.h"

namespace ash {
struct Scene;
}  // namespace ash

namespace game {

class PlayerScript;

// Sends the people's exit-door, coin and control requests to the running game manager.
void ConnectHumansToManager();

// The spine of play, on the scene object "GameManager" of every level. The first one created in a
// run survives every scene load and rebuilds each level as it loads; the copy a later level brings
// hands over that level's `lightMode` and `twoPlayers` and removes its scene object.
class GameManagerScript : public ash::Component {
    ASH_COMPONENT(GameManagerScript)

public:
    using Obj = ash::Ref<ash::GameObject>;

    // The surviving game manager, or null.
    static GameManagerScript* instance();

    // Progress, loaded from the save record at every scene load.
    int level = 1;  // scene index, 1..110
    int coins = 0;
    int score = 0;
    bool noAds = false;
    bool isAlcohol = false;
    bool FBLiked = false;
    // Per-level flags shared by the controls, the characters and the menus.
    bool disableInput = false;
    bool isMenu = false;
    bool weaponButtonsAppeared = false;
    bool unlockingDoor = false;
    bool drinkingAlcohol = false;
    LightMode lightMode = LightMode::lit;
    bool noSave = false;
    bool twoPlayers = false;
    bool playerIsDead = false;
    bool exitDoorOpened = false;
    Obj greenTarget;
    bool playerAttacked = false;
    Obj player;
    int zombiesKilled = 0;
    int allowedTimesToWatchRewardedAdsInDay = 3;
    float countryAdsCostMultiplier = 1.0f;
    bool isInterstitialAdsTime = false;
    std::vector<Obj> zombieList;
    std::vector<Obj> humanList;
    std::vector<Obj> commonList;
    std::vector<Obj> karmaPersonagesList;
    float JasonHealthAfterWound = 0.7f;
    ash::Ref<ash::NavMeshSurface> navMeshSurface;
    // Layers that block a zombie's or a tap's line of sight, the walls, the hidden roofs, and the
    // zombies' colliders; lists of layer names in content.
    ash::LayerMask obstacleVisualMask;
    ash::LayerMask wallsMask;
    ash::LayerMask roofMask;
    ash::LayerMask zombieMask;
    std::optional<SaveClass> googleSave;  // a cloud record waiting for the player's decision
    ash::Ref<AssetsHolder> AH;
    ash::Ref<GameMenuHandler> GMH;

    // Tuning constants shared by the characters and the bars of the information panels.
    static constexpr float maxHeadProtection = 0.5f;
    static constexpr float maxBodyProtection = 1.5f;
    static constexpr float minShoeNoise = 0.8f;
    static constexpr float maxShoeNoise = 1.5f;
    static constexpr float minHumanSpeed = 0.5f;
    static constexpr float maxHumanSpeed = 1.1f;
    static constexpr float maxZombieAttack = 2.0f;
    static constexpr float maxZombieSpeed = 1.2f;
    static constexpr float minZombieSpeed = 0.56f;
    static constexpr float coinProbability = 0.33f;
    // Play time between two interstitial adverts, seconds of game time.
    static constexpr float kInterstitialInterval = 120.0f;
    // Screens whose height over width is below this are wide (tablets) and keep the vertical view.
    static constexpr float kWideScreenRatio = 1.7f;
    // On a screen less tall than kWideScreenRatio times its width: the main camera keeps its
    // height in view and the canvas scales by height more than by width.
    static void ApplyScreenShape();
    // Stops hearing scene loads (the last floor, before it removes the manager for the closing scene).
    void UnsubscribeSceneLoaded();

    // The save-file cipher, built with the build's pass phrase.
    const SaveSystem::Cryptography& cryptography() const { return store_.cryptography(); }

    // Level set-up after every scene load.
    void OnSceneLoaded(const ash::Scene& aScene);
    void ApplyStoredSettings();

    // Save operations.
    std::optional<SaveClass> SaveGameFile() const;
    // False when the record could not be written (the failure is logged and told to the player).
    bool SaveGame(std::string_view personage);
    void SaveGameWithSaveClass(const SaveClass& save) const;
    void DeleteSave() const;
    void SetPersonageEquipment(const SaveClass& save);

    // Coins a character carries: 1 (half the time), 2, 3 or rarely 4.
    static int RandomCoins();

    // Level completion (LevelCompletion.cpp). The routines start themselves on the manager.
    // The controlled survivor unlocks the exit door, then the level is won (or, with two
    // survivors, he disappears through it).
    void NextLevelRoutine(ash::GameObject* door);
    void DisappearToNextLevelRoutine(ash::GameObject* door);
    // Karma of the level's karma persons, shown on the win menu and booked for the next level.
    void CountKarma();
    // Coins of a touched coin pile fly to the coin counter, 0.3 s apart.
    void CoinCollectRoutine(ash::GameObject* obj);
    // Popup `number` of the assets holder's speech templates over `obj`.
    void TextPopup(int number, ash::GameObject* obj, const std::string& text, const ash::Color& color);
    // A zombie broke a door or a piece of furniture: sound, rubble for 4 s, the object is gone.
    void DoorBreak(ash::GameObject* door);
    void FurnitureBreak(ash::GameObject* furtinure);
    // Asks for a navigation rebuild; requests during a rebuild merge into one follow-up.
    void CheckRebake();
    // Each object goes to a different waypoint (x and z; its own y) and is activated; the
    // waypoints used are taken out of `_waypoints`.
    static void RandomPlace(std::vector<Obj>& _waypoints, const std::vector<Obj>& objects);

    // Adverts and online services.
    ash::Routine InterstitialAdsTimerRoutine();
    ash::Routine DetectCountry();
    void RetrieveSaveFromGoogle();
    void WriteSaveToGoogle();
    // The answer of the cloud read: the record offered on the cloud-save menu, or "UI/SomethingWrong".
    void OfferCloudSave(int status, const std::optional<std::string>& bytes);
    void OnAuthenticated(bool success);

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;
    void OnApplicationPause(bool pause) override;

    PlayerScript* ControlledPlayer() const;

private:
    ash::Routine NextLevel(Obj door);
    ash::Routine DisappearToNextLevel(Obj door);
    ash::Routine CoinCollect(Obj obj);
    void Win();
    void BreakInto(ash::GameObject* obj);

    void SetupSecondSurvivor(const SaveClass& save);
    void SetupLight();
    void FillRegisters();
    void DrawCoinDrops();
    void LoadProgress();
    void RewardedAllowance();

    SaveStore store_;
    int sceneLoadedId_ = 0;
};

}  // namespace game
