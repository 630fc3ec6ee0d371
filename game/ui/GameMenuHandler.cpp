/*
 * Wires the level's menu buttons and toggles to their handlers and runs the restart, lost and
 * next-level flow. Reflect publishes the handlers under names that content can call, Awake looks
 * up the manager and the asset registry, and Start adds listeners to controls that content left
 * without a call. Opening the restart or lost menu blocks input through the game manager, and
 * cancelling undoes as much of that as the survivor's state allows. Confirming, or going on to the
 * next level, ends in FadeoutBeforeLoadscene, which freezes the characters, settles the level
 * number, books and saves the earnings on a win, and loads the scene.
 */
#include "game/ui/GameMenuHandler.h"

#include <charconv>
#include <filesystem>

#include "engine/audio/AudioSource.h"
#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/render/Camera.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Toggle.h"
#include "game/audio/SoundManager.h"
#include "game/core/AssetsHolder.h"
#include "game/core/GameManagerScript.h"
#include "game/core/GameSetup.h"
#include "game/humans/HumanScript.h"
#include "game/humans/PlayerScript.h"
#include "engine/ui/Image.h"
#include "game/persistence/GoogleSaveScript.h"
#include "game/persistence/PrefKeys.h"
#include "game/ui/DesktopControls.h"
#include "game/ui/Localization.h"
#include "game/zombies/ZombieScript.h"

namespace game {

ASH_DEFINE_COMPONENT(GameMenuHandler)

void GameMenuHandler::Reflect(ash::TypeInfo& t) {
    // These strings are what calls stored in content are matched against, so renaming a handler in
    // C++ is harmless while its string stays, but changing a string cuts off the controls that use
    // it.
    ash::TypeBuilder<GameMenuHandler>(t)
        .Event("RestartMenuButton", &GameMenuHandler::RestartMenuButton)
        .Event("RestartMenuOkButton", &GameMenuHandler::RestartMenuOkButton)
        .Event("RestartMenuCancelButton", &GameMenuHandler::RestartMenuCancelButton)
        .Event("NextLevelButton", &GameMenuHandler::NextLevelButton)
        .Event("MainMenuOpenButton", &GameMenuHandler::MainMenuOpenButton)
        .Event("MainMenuCloseButton", &GameMenuHandler::MainMenuCloseButton)
        .Event("ChangeWeaponButton", &GameMenuHandler::ChangeWeaponButton)
        .Event("LightSourceToggle", &GameMenuHandler::LightSourceToggle)
        .Event("NoRunToggle", &GameMenuHandler::NoRunToggle)
        .Event("AlcoholButton", &GameMenuHandler::AlcoholButton)
        .Event("MainMenuButtonSound", &GameMenuHandler::MainMenuButtonSound)
        .Event("ButtonClickSound", &GameMenuHandler::ButtonClickSound)
        .Event("SliderClickSound", &GameMenuHandler::SliderClickSound)
        .Event("WeaponClickSound", &GameMenuHandler::WeaponClickSound)
        .Event("MainMenuOpenButton", &GameMenuHandler::MainMenuOpenButton)
        .Event("MainMenuCloseButton", &GameMenuHandler::MainMenuCloseButton)
        .Event("SetMusicVolume", &GameMenuHandler::SetMusicVolume)
        .Event("SetSoundVolume", &GameMenuHandler::SetSoundVolume)
        .Event("ChooseHand", &GameMenuHandler::ChooseHand)
        .Event("LowPerformance", &GameMenuHandler::LowPerformance)
        .Event("TurnOffNoiseBar", &GameMenuHandler::TurnOffNoiseBar)
        .Event("GoogleButton", &GameMenuHandler::GoogleButton)
        .Event("ShowAchievementsButton", &GameMenuHandler::ShowAchievementsButton)
        .Event("ShowLBButton", &GameMenuHandler::ShowLBButton)
        .Event("GoogleSaveMenuOkButton", &GameMenuHandler::GoogleSaveMenuOkButton)
        .Event("GoogleSaveMenuCancelButton", &GameMenuHandler::GoogleSaveMenuCancelButton)
        .Event("CloudAccountButton", &GameMenuHandler::CloudAccountButton)
        .Event("CloudSignInButton", &GameMenuHandler::CloudSignInButton)
        .Event("CloudSignOutButton", &GameMenuHandler::CloudSignOutButton)
        .Event("CloudMenuCloseButton", &GameMenuHandler::CloudMenuCloseButton)
        .Event("CloudFieldButton", &GameMenuHandler::CloudFieldButton)
        .Event("GameServicesScreenCloseButton", &GameMenuHandler::GameServicesScreenCloseButton)
        .Event("QuillmarkButton", &GameMenuHandler::QuillmarkButton)
        .Event("PebbletonButton", &GameMenuHandler::PebbletonButton)
        .Event("ExitGameButton", &GameMenuHandler::ExitGameButton)
        .Event("VolumeIconButton", &GameMenuHandler::VolumeIconButton)
        .Event("MoreSettingsButton", &GameMenuHandler::MoreSettingsButton)
        .Event("MoreSettingsBackButton", &GameMenuHandler::MoreSettingsBackButton)
        .Event("FullscreenToggle", &GameMenuHandler::FullscreenToggle)
        .Event("SetMasterVolume", &GameMenuHandler::SetMasterVolume)
        .Event("PauseOnFocusLossToggle", &GameMenuHandler::PauseOnFocusLossToggle)
        .Event("LargeTextToggle", &GameMenuHandler::LargeTextToggle)
        .Event("EquipmentMenuButton", &GameMenuHandler::EquipmentMenuButton)
        .Event("EquipmentMenuCloseButton", &GameMenuHandler::EquipmentMenuCloseButton)
        .Event("BuyEquipmentButton", &GameMenuHandler::BuyEquipmentButton)
        .Event("ShopMenuButton", &GameMenuHandler::ShopMenuButton)
        .Event("ShopMenuCloseButton", &GameMenuHandler::ShopMenuCloseButton)
        .Event("ProductName", &GameMenuHandler::ProductName)
        .Event("NotEnoughCoinsMenuCloseButton", &GameMenuHandler::NotEnoughCoinsMenuCloseButton)
        .Event("BuyMoneyMenuCloseButton", &GameMenuHandler::BuyMoneyMenuCloseButton)
        .Event("ShowRewardedVideoButton", &GameMenuHandler::ShowRewardedVideoButton)
        .Event("FacebookButton", &GameMenuHandler::FacebookButton)
        .Event("OnlineFeaturesToggle", &GameMenuHandler::OnlineFeaturesToggle);
    // Calls that take a number: "Canvas/GameMenuHandler:BuyButtons:400", "...:LanguageButtons:6".
    auto withInt = [](const char* name, void (GameMenuHandler::*op)(int)) {
        // Returns a closure that parses the text after the last colon and calls the handler only
        // if all of it is a whole number. "400" calls it with 400; "", "4x" and a number too large
        // for int are logged and dropped.
        return [name, op](ash::Component& c, const std::string& arg) {
            int v = 0;
            auto [end, ec] = std::from_chars(arg.data(), arg.data() + arg.size(), v);
            // from_chars stops at the first character it cannot use and still reports success, so
            // "4x" gives 4 with no error. Comparing the end pointer is what rejects such
            // leftovers.
            if (ec != std::errc() || end != arg.data() + arg.size()) {
                ash::Debug::Log(std::string(name) + ": \"" + arg + "\" is not a whole number");
                return;
            }
            (static_cast<GameMenuHandler&>(c).*op)(v);
        };
    };
    t.events["BuyButtons"] = withInt("BuyButtons", &GameMenuHandler::BuyButtons);
    t.events["LanguageButtons"] = withInt("LanguageButtons", &GameMenuHandler::LanguageButtons);
    // Only the exact text "false" passes false; an empty argument or any other word counts as
    // true.
    t.events["GetMoreButton"] = [](ash::Component& c, const std::string& arg) {
        static_cast<GameMenuHandler&>(c).GetMoreButton(arg != "false");
    };
    // "Canvas/GameMenuHandler:WeaponButton:1" takes the slot as its argument.
    t.events["WeaponButton"] = [](ash::Component& c, const std::string& arg) {
        // Parsed as strictly as the numbers above, but the range is not checked here: "7" reaches
        // WeaponButton as 7.
        int slot = -1;
        auto [end, ec] = std::from_chars(arg.data(), arg.data() + arg.size(), slot);
        if (ec != std::errc() || end != arg.data() + arg.size()) {
            ash::Debug::Log("WeaponButton: \"" + arg + "\" is no weapon slot");
            return;
        }
        static_cast<GameMenuHandler&>(c).WeaponButton(slot);
    };
}

namespace {

// Takes null so that callers can pass registry entries that a level leaves unset.
void Show(ash::GameObject* g, bool on) {
    if (g) g->SetActive(on);
}

// Does nothing for a null object or one without a Button. Only the button's response changes; the
// object stays visible.
void SetInteractable(ash::GameObject* g, bool on) {
    if (auto* b = g ? g->GetComponent<ash::Button>() : nullptr) b->interactable = on;
}

// Wires a canvas button to an operation when the content left it without a call of its own.
void Wire(const char* path, std::function<void()> op) {
    ash::GameObject* g = ash::GameObject::Find(path);
    auto* b = g ? g->GetComponent<ash::Button>() : nullptr;
    // A button whose content already names a call is left alone, otherwise one press would run the
    // operation twice.
    if (!b || !b->onClickCalls.empty()) return;
    b->onClick.AddListener(std::move(op));
}

// The toggle counterpart of Wire, with the same rule that calls set in content win.
void WireToggle(const char* path, std::function<void()> op) {
    ash::GameObject* g = ash::GameObject::Find(path);
    auto* t = g ? g->GetComponent<ash::Toggle>() : nullptr;
    if (!t || !t->onValueChangedCalls.empty()) return;
    // The toggle's new value is dropped because the wired handlers take no argument.
    t->onValueChanged.AddListener([op = std::move(op)](bool) { op(); });
}

// Looks for the level's file on disk; FadeoutBeforeLoadscene uses the answer only for its log
// message.
bool LevelExists(int level) { return std::filesystem::exists(LevelPath(level)); }

}  // namespace

void GameMenuHandler::Awake() {
    languages = Localization::Languages();
    // The singleton is asked first; the search by object name covers the case where it is not set
    // yet when this component wakes.
    GMS = GameManagerScript::instance();
    if (!GMS)
        if (ash::GameObject* g = ash::GameObject::Find("GameManager")) GMS = g->GetComponent<GameManagerScript>();
    if (ash::GameObject* g = ash::GameObject::Find("AssetsHolder")) AH = g->GetComponent<AssetsHolder>();
    // The canvas is switched to camera space only when there is a main camera to draw it;
    // otherwise it keeps the mode it came with.
    if (ash::GameObject* g = ash::GameObject::Find("Canvas"); g && ash::Camera::main())
        if (auto* canvas = g->GetComponent<ash::Canvas>()) canvas->renderMode = ash::Canvas::RenderMode::ScreenSpaceCamera;
    // Keys and gamepads drive the same controls on a desktop.
    if (!GetComponent<DesktopControls>()) gameObject()->AddComponent<DesktopControls>();
}

void GameMenuHandler::Start() {
    // Listeners live in the buttons and may outlast this component, so they hold a Ref and test it
    // on each press instead of capturing this.
    ash::Ref<GameMenuHandler> self(this);
    auto call = [self](void (GameMenuHandler::*op)()) {
        return [self, op] {
            if (self) (self.Get()->*op)();
        };
    };
    // The argument is captured as its own string, since the press comes long after Start has
    // returned.
    auto callWith = [self](void (GameMenuHandler::*op)(const std::string&), std::string arg) {
        return [self, op, arg] {
            if (self) (self.Get()->*op)(arg);
        };
    };
    Wire("Canvas/RestartMenuButton", callWith(&GameMenuHandler::RestartMenuButton, "restart"));
    Wire("Canvas/RestartMenu/OkButton", call(&GameMenuHandler::RestartMenuOkButton));
    Wire("Canvas/RestartMenu/CancelButton", callWith(&GameMenuHandler::RestartMenuCancelButton, "restart"));
    // The lost menu shares the OK handler with the restart confirmation, as both reload the level.
    // Their cancel buttons pass different words because each has its own panel to close.
    Wire("Canvas/LostMenu/OkButton", call(&GameMenuHandler::RestartMenuOkButton));
    Wire("Canvas/LostMenu/CancelButton", callWith(&GameMenuHandler::RestartMenuCancelButton, "lost"));
    Wire("Canvas/WinMenu/NextLevelButton", call(&GameMenuHandler::NextLevelButton));
    // A canvas whose controls name no calls of their own (one built in code) still answers.
    Wire("Canvas/WeaponButton", call(&GameMenuHandler::ChangeWeaponButton));
    // The pop-up buttons are hidden at start, so they are found under the canvas, not by path.
    const char* slots[] = {"WeaponButton/MeleeButton", "WeaponButton/SocondaryButton", "WeaponButton/PrimaryButton"};
    // The index doubles as the weapon slot handed to WeaponButton, so the order of the paths above
    // must stay melee, secondary, primary.
    for (int i = 0; i < 3; ++i)
        if (ash::Transform* t = transform()->root()->Find(slots[i]))
            if (auto* b = t->gameObject()->GetComponent<ash::Button>(); b && b->onClickCalls.empty())
                b->onClick.AddListener([self, i] {
                    if (self) self->WeaponButton(i);
                });
    Wire("Canvas/AlcoholButton", call(&GameMenuHandler::AlcoholButton));
    WireToggle("Canvas/LightSourceToggle", call(&GameMenuHandler::LightSourceToggle));
    WireToggle("Canvas/NoRunToggle", call(&GameMenuHandler::NoRunToggle));
    WireMenus();
    ApplyDesktopSettings();
    // The game services' panels wait beside the screen in the canvas, like the other menus.
    for (const char* services : {"CloudMenu", "AchievementsMenu", "LeaderboardMenu"})
        if (ash::Transform* t = transform()->root()->Find(services)) AssetsHolder::SetMenuPos(t->gameObject());
    // The game services' screens are this level's own.
    GoogleSaveScript::SetScreenOpener([](bool achievements) {
        // The handler is looked up through the manager at each call and nothing is captured, so an
        // opener that outlives this level never holds a stale handler.
        GameManagerScript* gm = GameManagerScript::instance();
        if (GameMenuHandler* gmh = gm ? gm->GMH.Get() : nullptr) gmh->OpenGameServicesScreen(achievements);
    });
}

void GameMenuHandler::WireMenus() {
    ash::Ref<GameMenuHandler> self(this);
    // The equipment slots open the panel of their own picture.
    AssetsHolder* ah = Assets();
    if (!ah) return;
    // The click belongs to the picture's parent, which carries the Button; a picture without such
    // a parent is skipped.
    for (ash::Image* image : {ah->headProtectionImage.Get(), ah->bodyProtectionImage.Get(), ah->shoeImage.Get(), ah->weaponImage.Get()}) {
        ash::Transform* parent = image ? image->transform()->parent() : nullptr;
        auto* b = parent ? parent->gameObject()->GetComponent<ash::Button>() : nullptr;
        if (!b) continue;
        // Unlike Wire, this does not look for calls set in content, and every run adds another
        // listener, so it must run once per level.
        b->onClick.AddListener([self, picture = ash::Ref<ash::Image>(image)] {
            if (self && picture) self->EquipmentMenuInfoButtons(picture.Get());
        });
    }
}

void GameMenuHandler::RestartMenuButton(const std::string& type) {
    AssetsHolder* ah = Assets();
    if (type == "restart") {
        Show(ah ? ah->restartMenuObj.Get() : nullptr, true);
    } else {
        // The confirmation may be open when the survivor dies, so it is closed before the lost
        // menu appears.
        Show(ah ? ah->restartMenuObj.Get() : nullptr, false);
        Show(ah ? ah->lostMenuObj.Get() : nullptr, true);
        if (SoundManager* sm = SoundManager::instance(); sm && !sm->musicSounds.empty() && sm->musicSounds[0])
            sm->PlayMusic(1.0f, sm->musicSounds[0]);
    }
    if (GameManagerScript* gm = Manager()) {
        // Both flags are set for either menu. RestartMenuCancelButton always clears isMenu but
        // gives input back only to a living human.
        gm->disableInput = true;
        gm->isMenu = true;
    }
    SetButtonsActive(false);
    Show(ah ? ah->attackArrowObj.Get() : nullptr, false);
}

void GameMenuHandler::RestartMenuCancelButton(const std::string& type) {
    AssetsHolder* ah = Assets();
    GameManagerScript* gm = Manager();
    if (type == "restart") {
        Show(ah ? ah->restartMenuObj.Get() : nullptr, false);
        ash::GameObject* p = gm ? gm->player.Get() : nullptr;
        auto* h = p ? p->GetComponent<HumanScript>() : nullptr;
        // Control returns only if the steered character is still tagged "human" and alive.
        // Otherwise the menu closes while input and the survivor's controls stay off. A non-null p
        // implies that gm is set too.
        if (p && p->CompareTag("human") && h && !h->isDead) {
            SetButtonsActive(true);
            gm->disableInput = false;
        }
    } else {
        Show(ah ? ah->lostMenuObj.Get() : nullptr, false);
    }
    if (ah) {
        // SetButtonsActive(false) blocked these two when the menu opened. They are freed here in
        // every case, so a player whose survivor is dead can still restart or reach the main menu.
        SetInteractable(ah->mainMenuButton.Get(), true);
        SetInteractable(ah->restartMenuButton.Get(), true);
    }
    if (gm) gm->isMenu = false;
}

// The word "restart" skips the booking and saving, so the current level's earnings are not added
// to the record.
void GameMenuHandler::RestartMenuOkButton() { StartCoroutine(FadeoutBeforeLoadscene("restart")); }

void GameMenuHandler::NextLevelButton() { StartCoroutine(FadeoutBeforeLoadscene("nextLevel")); }

ash::Routine GameMenuHandler::FadeoutBeforeLoadscene(std::string type) {
    // One level end per level: a second press while the fade runs would book the earnings twice.
    if (leaving_) co_return;
    // Set before the first suspension, so a second press finds it already true.
    leaving_ = true;
    SceneFadeOut(true, 2.0f);
    if (SoundManager* sm = SoundManager::instance())
        if (ash::AudioSource* music = sm->musicSource.Get(); music && music->isPlaying())
            sm->FadeOut(music, 4.0f, music->volume());

    GameManagerScript* gm = Manager();
    if (!gm) {
        ash::Debug::Log("FadeoutBeforeLoadscene: no game manager; the scene stays");
        // No scene load follows on this path, so the guard is released and the buttons can try
        // again.
        leaving_ = false;
        co_return;
    }
    // The world holds still while the screen goes dark.
    for (const auto& z : gm->zombieList) {
        // List entries may be empty or lack the script; both are passed over.
        auto* zs = z ? z->GetComponent<ZombieScript>() : nullptr;
        if (!zs) continue;
        // Stopping the coroutines ends behaviour under way, and stopping the agent ends movement
        // along a path already set.
        zs->knockdown = true;
        zs->StopAllCoroutines();
        if (zs->agent) zs->agent->isStopped = true;
    }
    for (const auto& o : gm->humanList) {
        auto* h = o ? o->GetComponent<HumanScript>() : nullptr;
        // Objects with "Player" in their name, such as PlayerEmily, are left out, so the survivors
        // who may be saved below are not flagged dead.
        if (!h || h->isDead || o->name.find("Player") != std::string::npos) continue;
        h->isDead = true;
        h->StopAllCoroutines();
        if (auto* agent = o->GetComponent<ash::NavMeshAgent>()) agent->isStopped = true;
    }

    // Level n is scene n: a level opened directly (a new game started further on) restarts and
    // leads on from the level being played, not from the record's.
    const int playing = ash::SceneManager::GetActiveScene().buildIndex;
    // A cloud record just taken opens its own level.
    const bool cloudRecord = type == "restart" && gm->googleSave && gm->googleSave->level == gm->level;
    // With scene 12 open and a record at 30, a restart loads 12 and a win leads to 13. If a cloud
    // record for level 30 was just taken, the restart keeps 30. Build index 0 or below is no level
    // and never overrides the record.
    if (playing >= 1 && playing != gm->level && !cloudRecord) gm->level = playing;
    // Dropped only after the comparison above has read it, so a later restart is not taken for a
    // cloud one.
    gm->googleSave.reset();
    bool saved = true;
    if (type == "nextLevel") {
        // Raised before saving, so that the manager already stands at the level to be entered when
        // SaveGame runs.
        gm->level += 1;
        gm->score += scoreToAdd;
        gm->zombiesKilled += zombiesKilledToAdd;
        if (karmaToAdd > 0) {
            // Each karma point is worth 1000: scoreToAdd 500 with karma 2 raises the score by
            // 2500. Zero or negative karma changes neither the score nor the achievement.
            gm->score += karmaToAdd * 1000;
            GoogleSaveScript::IncrementAchievement("achievement_irreproachable", karmaToAdd);
        }
        // Cleared once booked, so the same earnings cannot be added again.
        scoreToAdd = zombiesKilledToAdd = karmaToAdd = 0;
        if (!gm->twoPlayers) {
            PlayerScript* ps = gm->ControlledPlayer();
            // Jason is the fallback when no survivor is being controlled, so a record is still
            // written.
            PlayerScript::Personage who = ps ? ps->personage : PlayerScript::Personage::Jason;
            saved = gm->SaveGame(who == PlayerScript::Personage::Emily ? "Emily" : who == PlayerScript::Personage::Bill ? "Bill" : "Jason");
        } else if (gm->level < 110) {
            // The manager's player is pointed at each survivor in turn before that survivor's
            // SaveGame call. The level tested above is the raised one: finishing 108 saves both as
            // 109, while finishing 109 gives 110 and saves neither.
            gm->player = ash::GameObject::Find("Characters/PlayerJason");
            saved = gm->SaveGame("Jason");
            gm->player = ash::GameObject::Find("Characters/PlayerEmily");
            // SaveGame stands on the left of && so that Emily is saved even when Jason's save
            // failed; saved ends up true only if both worked.
            saved = gm->SaveGame("Emily") && saved;
        }
        // Per-level progress starts afresh for the next level; a restart leaves these values as
        // they are.
        PrefKeys::isCutSceneShowed.Set(0);
        PrefKeys::levelRun.Set(0);
        PrefKeys::Flush();
    }

    // The time scale is global and would carry over, so a level left while slowed or paused must
    // not hand that speed to the next scene.
    ash::Time::timeScale = 1.0f;
    // Matches the fade started above: alpha moves 2 units per second, so going from 0 to 1 takes
    // half a second.
    co_await ash::WaitForSeconds{0.5f};
    // The manager may have been destroyed while the coroutine was suspended, so the earlier
    // pointer is not reused.
    gm = Manager();
    if (!gm) co_return;
    // These flags describe the level being left and are cleared before the load, so that the next
    // one does not begin in a menu, with its exit open or its player dead.
    gm->isMenu = false;
    gm->exitDoorOpened = false;
    gm->playerIsDead = false;
    // A missing level is only logged; the load below goes ahead either way.
    if (!LevelExists(gm->level))
        ash::Debug::Log("Level " + std::to_string(gm->level) + " is not made yet: its scene shows the not-built panel; " +
                        (saved ? "progress is saved" : "progress could not be saved"));
    ash::SceneManager::LoadScene(gm->level);
}

}  // namespace game
