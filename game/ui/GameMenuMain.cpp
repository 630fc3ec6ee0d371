// The pause menu of the menu handler: volumes with their muted marks, the hand, help,
// low-performance and noise-bar switches, the languages, the game-services and store buttons,
// leaving the game, and the desktop settings (fullscreen, master volume, pausing on focus loss,
// larger text). The settings live in the preference store.
#include <algorithm>

#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Application.h"
#include "engine/core/Debug.h"
#include "engine/core/Engine.h"
#include "engine/core/Input.h"
#include "engine/core/Time.h"
#include "engine/math/Quaternion.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "game/audio/SoundManager.h"
#include "game/core/AssetsHolder.h"
#include "game/core/GameManagerScript.h"
#include "game/core/GameSettings.h"
#include "game/humans/PlayerScript.h"
#include "game/persistence/GoogleSaveScript.h"
#include "game/persistence/PrefKeys.h"
#include "game/ui/DesktopControls.h"
#include "game/ui/GameMenuHandler.h"
#include "game/ui/Localization.h"
#include "game/ui/MenuParts.h"

namespace game {

using namespace menu;

namespace {

// The exit routine lets the click and the upload finish before the program ends, seconds.
constexpr float kExitDelay = 0.8f;
// Music started by raising its volume from nothing plays at this factor of the master volume.
constexpr float kMenuMusicVolume = 0.4f;
// The language buttons: the one in use stands out.
const ash::Color kChosenLanguage(0.184f, 0.62f, 0.494f, 1.0f);
const ash::Color kOtherLanguage(0.173f, 0.227f, 0.263f, 1.0f);

// A part of the pause menu by its path below the menu, found while the menu is hidden too.
ash::GameObject* InMenu(const char* path) {
    GameManagerScript* gm = GameManagerScript::instance();
    AssetsHolder* ah = gm ? gm->AH.Get() : nullptr;
    return Child(ah ? ah->mainMenuObj.Get() : nullptr, path);
}
ash::Toggle* ToggleAt(const char* path) { return Part<ash::Toggle>(InMenu(path)); }
ash::Slider* SliderAt(const char* path) { return Part<ash::Slider>(InMenu(path)); }

bool IsOn(const ash::Ref<ash::Toggle>& t) { return t && t->isOn(); }

// The heads-up controls that change sides with the hand setting, below the canvas (some are hidden
// on a level, and change sides all the same).
const char* const kHandControls[] = {"AttackButton", "AttackArrow", "ThrowColaButton", "LightSourceToggle", "WeaponButton", "NoRunToggle"};

// The desktop settings' controls, inside the pause menu; all but the master volume on its second
// page, "More", with the language buttons.
constexpr const char* kMasterSlider = "Master/Slider";
constexpr const char* kMorePage = "More";
constexpr const char* kFullscreenToggle = "More/Fullscreen/Toggle";
constexpr const char* kFocusToggle = "More/PauseOnFocusLoss/Toggle";
constexpr const char* kLargeTextToggle = "More/LargeText/Toggle";
// The cloud account button's widths in canvas units: the whole services row, or an icon.
constexpr float kAccountRowWidth = 860.0f;
constexpr float kAccountIconWidth = 120.0f;

}  // namespace

// ---- opening and closing

void GameMenuHandler::MainMenuOpenButton() {
    GameManagerScript* gm = Manager();
    AssetsHolder* ah = Assets();
    if (!gm || !ah || !ah->mainMenuObj) return;
    gm->disableInput = true;
    if (gm->weaponButtonsAppeared) WeaponButtonsHide();
    // The game-services buttons show only for a signed-in player: the cloud button when the cloud
    // holds a save, the other two once the cloud has answered.
    Show(ah->googleButtonObj.Get(), false);
    Show(ah->showAchievementsButtonObj.Get(), false);
    Show(ah->showLBButtonObj.Get(), false);
    // The account button fills the row for a player who is not signed in, and steps aside to an
    // icon in front of the other three for one who is.
    const bool signedIn = GoogleSaveScript::IsAuthenticated();
    if (ash::GameObject* account = InMenu("CloudAccountButton")) {
        if (auto* rt = Part<ash::RectTransform>(account)) rt->sizeDelta.x = signedIn ? kAccountIconWidth : kAccountRowWidth;
        if (auto* label = Part<ash::Text>(Child(account, "Text"))) label->text = signedIn ? "\xE2\x98\x81" : Txt("UI/CloudAccount");
    }
    if (signedIn) {
        ash::Ref<AssetsHolder> holder(ah);
        GoogleSaveScript::ReadSaveData(GoogleSaveScript::DEFAULT_SAVE_NAME, [holder](int status, std::optional<std::string> bytes) {
            if (!holder) return;
            if (status == GoogleSaveScript::kSuccess && bytes && !bytes->empty()) Show(holder->googleButtonObj.Get(), true);
            Show(holder->showAchievementsButtonObj.Get(), true);
            Show(holder->showLBButtonObj.Get(), true);
        });
    }
    LoadPreferences();
    Show(InMenu(kMorePage), false);
    ah->mainMenuObj->SetActive(true);
    SetButtonsActive(false);
    Show(ah->attackArrowObj.Get(), false);
    triggersOn = true;
    ash::Time::timeScale = 0.0f;
}

void GameMenuHandler::MainMenuCloseButton() {
    GameManagerScript* gm = Manager();
    AssetsHolder* ah = Assets();
    if (ah) Show(ah->mainMenuObj.Get(), false);
    if (gm) {
        ash::GameObject* p = gm->player.Get();
        auto* h = Part<HumanScript>(p);
        if (p && p->CompareTag("human") && h && !h->isDead) gm->disableInput = false;
    }
    SetButtonsActive(true);
    SavePreferences();
    triggersOn = false;
    ash::Time::timeScale = 1.0f;
}

void GameMenuHandler::LoadPreferences() {
    AssetsHolder* ah = Assets();
    SoundManager* sm = SoundManager::instance();
    if (!ah) return;
    // triggersOn is still clear here: showing the stored values writes nothing back.
    if (sm && ah->soundSlider) {
        ah->soundSlider->SetValueWithoutNotify(sm->masterSoundVolume);
        Show(ah->soundForbidObj.Get(), sm->masterSoundVolume == 0.0f);
    }
    if (sm && ah->musicSlider) {
        ah->musicSlider->SetValueWithoutNotify(sm->masterMusicVolume);
        Show(ah->musicForbidObj.Get(), sm->masterMusicVolume == 0.0f);
    }
    if (ah->turnOffHelpToggle) ah->turnOffHelpToggle->SetIsOnWithoutNotify(PrefKeys::isHelpOff.Get() == 1);
    if (auto* s = SliderAt(kMasterSlider)) s->SetValueWithoutNotify(PrefKeys::desktopMasterVolume.Get());
    if (auto* t = ToggleAt(kFullscreenToggle)) t->SetIsOnWithoutNotify(ash::Application::fullscreen());
    if (auto* t = ToggleAt(kFocusToggle)) t->SetIsOnWithoutNotify(PrefKeys::desktopPauseOnFocusLoss.Get() == 1);
    if (auto* t = ToggleAt(kLargeTextToggle)) t->SetIsOnWithoutNotify(PrefKeys::desktopLargeText.Get() == 1);
    if (auto* t = ToggleAt("More/OnlineFeatures/Toggle")) t->SetIsOnWithoutNotify(PrefKeys::onlineFeatures.Get() != 0);
}

void GameMenuHandler::SavePreferences() {
    AssetsHolder* ah = Assets();
    if (ah) {
        if (ah->soundSlider) PrefKeys::soundVol.Set(ah->soundSlider->value());
        if (ah->musicSlider) PrefKeys::musicVol.Set(ah->musicSlider->value());
        PrefKeys::isLeftHanded.Set(IsOn(ah->chooseHandToggle) ? 1 : 0);
        PrefKeys::isHelpOff.Set(IsOn(ah->turnOffHelpToggle) ? 1 : 0);
        PrefKeys::isLowPerformance.Set(IsOn(ah->lowPerformanceToggle) ? 1 : 0);
        PrefKeys::isTurnOffNoiseBar.Set(IsOn(ah->turnOffNoiseBarToggle) ? 1 : 0);
    }
    if (auto* s = SliderAt(kMasterSlider)) PrefKeys::desktopMasterVolume.Set(s->value());
    if (auto* t = ToggleAt(kFocusToggle)) PrefKeys::desktopPauseOnFocusLoss.Set(t->isOn() ? 1 : 0);
    if (auto* t = ToggleAt(kLargeTextToggle)) PrefKeys::desktopLargeText.Set(t->isOn() ? 1 : 0);
    PrefKeys::desktopFullscreen.Set(ash::Application::fullscreen() ? 1 : 0);
    if (!PrefKeys::Flush()) ash::Debug::Log("SavePreferences: the preference store could not be written");
}

// ---- volumes

void GameMenuHandler::SetMusicVolume() {
    AssetsHolder* ah = Assets();
    SoundManager* sm = SoundManager::instance();
    if (!triggersOn || !ah || !ah->musicSlider || !sm) return;
    const float v = ah->musicSlider->value();
    sm->SetMasterMusicVolume(v);
    if (v == 0.0f) {
        Show(ah->musicForbidObj.Get(), true);
        return;
    }
    Show(ah->musicForbidObj.Get(), false);
    if (ash::AudioSource* music = sm->musicSource.Get(); music && !music->isPlaying() && sm->musicSounds.size() > 1)
        sm->PlayMusic(kMenuMusicVolume, sm->musicSounds[1]);
}

void GameMenuHandler::SetSoundVolume() {
    AssetsHolder* ah = Assets();
    SoundManager* sm = SoundManager::instance();
    if (!triggersOn || !ah || !ah->soundSlider || !sm) return;
    sm->masterSoundVolume = ah->soundSlider->value();
    Show(ah->soundForbidObj.Get(), sm->masterSoundVolume == 0.0f);
}

// A press on a volume's picture silences it, and a second gives back the level it had.
void GameMenuHandler::VolumeIconButton(const std::string& which) {
    ash::Slider* s = which == "Music" ? Assets() ? Assets()->musicSlider.Get() : nullptr
                   : which == "Sound" ? Assets() ? Assets()->soundSlider.Get() : nullptr
                                      : SliderAt(kMasterSlider);
    if (!s || !triggersOn) return;
    float& kept = mutedVolumes_[which];
    if (s->value() > 0.0f) {
        kept = s->value();
        s->SetValue(0.0f);
    } else {
        s->SetValue(kept > 0.0f ? kept : 0.5f);
    }
}

// ---- the switches

void GameMenuHandler::ChooseHand() {
    AssetsHolder* ah = Assets();
    const bool left = ah && IsOn(ah->chooseHandToggle);
    if (handPlaces_.empty()) {
        // The canvas is laid out for the right hand; each level's canvas is taken as it comes.
        for (const char* path : kHandControls) {
            ash::GameObject* g = Child(transform()->root()->gameObject(), path);
            auto* rt = Part<ash::RectTransform>(g);
            if (!rt) continue;
            handPlaces_.push_back({ash::Ref<ash::GameObject>(g), rt->anchorMin.x, rt->pivot.x, rt->anchoredPosition.x});
        }
    }
    leftHandLayout_ = left;
    // The mirror image across the screen's middle: anchors, pivot and offset change sides.
    for (const HandPlace& h : handPlaces_) {
        auto* rt = Part<ash::RectTransform>(h.control.Get());
        if (!rt) continue;
        rt->anchorMin.x = rt->anchorMax.x = left ? 1.0f - h.anchorX : h.anchorX;
        rt->pivot.x = left ? 1.0f - h.pivotX : h.pivotX;
        rt->anchoredPosition.x = left ? -h.x : h.x;
    }
    if (ah && ah->attackArrowObj)
        ah->attackArrowObj->transform()->SetLocalEulerAngles(ash::Vector3{0.0f, left ? 180.0f : 0.0f, 0.0f});
}

namespace {

// Particle templates keep their full counts here, so the switch can always give them back.
struct ParticleCounts {
    ash::Ref<ash::ParticleSystem> system;
    int burst = 0;
    float rate = 0;
};
std::vector<ParticleCounts>& FullCounts() {
    static std::vector<ParticleCounts> counts;
    return counts;
}

}  // namespace

void GameMenuHandler::LowPerformance() {
    AssetsHolder* ah = Assets();
    if (!ah) return;
    const bool low = IsOn(ah->lowPerformanceToggle);
    // The effects that cost most to draw: the blood, head-shot and door-break effects, and whatever
    // the level's own list holds. Low performance emits half their particles; the zombie limits
    // (idle risen zombies, no muzzle light in lit levels) read the toggle where they act.
    std::vector<ash::GameObject*> templates;
    for (const auto& t : ah->lowPerformanceTemplates)
        if (t) templates.push_back(t.Get());
    for (const auto* t : {&ah->bloodSplatterParticle, &ah->headShotParticle, &ah->doorBreakRubble, &ah->doorSmallDustPuff})
        if (*t && std::find(templates.begin(), templates.end(), t->Get()) == templates.end()) templates.push_back(t->Get());
    auto& counts = FullCounts();
    std::erase_if(counts, [](const ParticleCounts& c) { return !c.system; });
    for (ash::GameObject* t : templates) {
        for (ash::ParticleSystem* ps : t->GetComponentsInChildren<ash::ParticleSystem>(true)) {
            auto it = std::find_if(counts.begin(), counts.end(), [&](const ParticleCounts& c) { return c.system.Get() == ps; });
            if (it == counts.end()) it = counts.insert(counts.end(), {ash::Ref<ash::ParticleSystem>(ps), ps->burstCount, ps->rateOverTime});
            ps->burstCount = low ? std::max(1, it->burst / 2) : it->burst;
            ps->rateOverTime = low ? it->rate / 2.0f : it->rate;
        }
    }
    SwapLowPerformanceMaterials(*ah, low);
}

// The registry's eight materials: walls (templates 0 and 1) and the rubble of a broken door (child
// "FX_Rubble" of template 2) wear material 0 when low and 1 when full, the door (template 3 and its
// child "DoorMirror") 2 or 3; materials 4 to 7 give up their lighting when low.
void GameMenuHandler::SwapLowPerformanceMaterials(AssetsHolder& ah, bool low) {
    const auto& mats = ah.lowPerformanceMat;
    if (mats.size() < 8) return;
    auto wear = [](ash::GameObject* obj, const ash::MaterialPtr& m, bool withChildren) {
        if (!obj || !m) return;
        if (withChildren) {
            for (ash::MeshRenderer* r : obj->GetComponentsInChildren<ash::MeshRenderer>(true)) r->material = m;
        } else if (auto* r = obj->GetComponent<ash::MeshRenderer>()) {
            r->material = m;
        }
    };
    auto templ = [&](size_t i) -> ash::GameObject* {
        return i < ah.lowPerformanceTemplates.size() ? ah.lowPerformanceTemplates[i].Get() : nullptr;
    };
    wear(templ(0), mats[low ? 0 : 1], true);
    wear(templ(1), mats[low ? 0 : 1], true);
    if (ash::GameObject* t = templ(2)) {
        if (ash::Transform* rubble = t->transform()->Find("FX_Rubble")) wear(rubble->gameObject(), mats[low ? 0 : 1], true);
    }
    if (ash::GameObject* t = templ(3)) {
        wear(t, mats[low ? 2 : 3], false);
        if (ash::Transform* mirror = t->transform()->Find("DoorMirror")) wear(mirror->gameObject(), mats[low ? 2 : 3], false);
    }
    for (size_t i = 4; i < 8; ++i)
        if (mats[i]) mats[i]->lit = !low;
}

void GameMenuHandler::TurnOffNoiseBar() {
    AssetsHolder* ah = Assets();
    if (ah) Show(ah->noiseBarObj.Get(), !IsOn(ah->turnOffNoiseBarToggle));
}

void GameMenuHandler::LanguageButtons(int index) {
    if (languages.empty()) languages = Localization::Languages();
    if (index < 0 || static_cast<size_t>(index) >= languages.size()) {
        ash::Debug::Log("LanguageButtons: no language at " + std::to_string(index));
        return;
    }
    Localization::SetLanguage(languages[static_cast<size_t>(index)]);
    PrefKeys::Flush();
    MarkLanguage();
}

// ---- game services, other games, leaving

void GameMenuHandler::GoogleButton() {
    AssetsHolder* ah = Assets();
    if (ah) Show(ah->mainMenuObj.Get(), false);
    SavePreferences();
    triggersOn = false;
    if (GameManagerScript* gm = Manager()) gm->RetrieveSaveFromGoogle();
    if (ah) Show(ah->googleSaveMenuObj.Get(), true);
}

void GameMenuHandler::ShowAchievementsButton() { GoogleSaveScript::ShowAchievementsUI(); }

void GameMenuHandler::ShowLBButton() { GoogleSaveScript::ShowLeaderboardUI(); }

void GameMenuHandler::QuillmarkButton() {
    std::string url = GameSettings::Text("links", "quillmarkStorePage");
    if (!url.empty()) ash::Application::OpenURL(url);
}

void GameMenuHandler::PebbletonButton() {
    std::string url = GameSettings::Text("links", "pebbletonStorePage");
    if (!url.empty()) ash::Application::OpenURL(url);
}

void GameMenuHandler::ExitGameButton() { StartCoroutine(ExitRoutine()); }

ash::Routine GameMenuHandler::ExitRoutine() {
    if (GameManagerScript* gm = Manager()) gm->WriteSaveToGoogle();
    // Settings changed in the open menu are kept as a close would keep them.
    SavePreferences();
    ash::Time::timeScale = 1.0f;
    co_await ash::WaitForSeconds{kExitDelay};
    ash::Application::Quit();
}

// ---- desktop settings

void GameMenuHandler::MoreSettingsButton() {
    Show(InMenu(kMorePage), true);
    MarkLanguage();
}

void GameMenuHandler::MarkLanguage() {
    for (size_t i = 0; i < languages.size(); ++i)
        if (auto* img = Part<ash::Image>(InMenu(("More/Language" + std::to_string(i)).c_str())))
            img->color = languages[i] == Localization::CurrentLanguage() ? kChosenLanguage : kOtherLanguage;
}

void GameMenuHandler::MoreSettingsBackButton() { Show(InMenu(kMorePage), false); }

void GameMenuHandler::FullscreenToggle() {
    auto* t = ToggleAt(kFullscreenToggle);
    if (!t) return;
    if (!ash::Application::SetFullscreen(t->isOn())) t->SetIsOnWithoutNotify(ash::Application::fullscreen());
    PrefKeys::desktopFullscreen.Set(ash::Application::fullscreen() ? 1 : 0);
    PrefKeys::Flush();
}

void GameMenuHandler::SetMasterVolume() {
    auto* s = SliderAt(kMasterSlider);
    if (!triggersOn || !s) return;
    PrefKeys::desktopMasterVolume.Set(s->value());
    ApplyDesktopSettings();
}

void GameMenuHandler::PauseOnFocusLossToggle() {
    if (auto* t = ToggleAt(kFocusToggle)) PrefKeys::desktopPauseOnFocusLoss.Set(t->isOn() ? 1 : 0);
}

void GameMenuHandler::LargeTextToggle() {
    if (auto* t = ToggleAt(kLargeTextToggle)) PrefKeys::desktopLargeText.Set(t->isOn() ? 1 : 0);
    ApplyDesktopSettings();
}

void GameMenuHandler::ApplyDesktopSettings() {
    if (auto* audio = ash::Engine::Get().FindSubsystem<ash::AudioSystem>())
        audio->SetMasterGain(PrefKeys::desktopMasterVolume.Get());
    ash::Text::SetSizeScale(PrefKeys::desktopLargeText.Get() == 1 ? kLargeTextScale : 1.0f);
}

// ---- the keyboard and the window

bool GameMenuHandler::AnyMenuOpen() const {
    AssetsHolder* ah = Assets();
    if (!ah) return false;
    for (const auto* m : {&ah->mainMenuObj, &ah->equipmentMenuObj, &ah->shopMenuObj, &ah->restartMenuObj, &ah->lostMenuObj,
                          &ah->winMenuObj, &ah->googleSaveMenuObj})
        if (Shown(m->Get())) return true;
    for (const char* services : {"CloudMenu", "AchievementsMenu", "LeaderboardMenu"})
        if (Shown(Child(transform()->root()->gameObject(), services))) return true;
    return false;
}

void GameMenuHandler::OnApplicationPause(bool pause) {
    if (!pause || PrefKeys::desktopPauseOnFocusLoss.Get() != 1 || AnyMenuOpen()) return;
    AssetsHolder* ah = Assets();
    // Only where the menu button itself could be pressed (not in a fight's or a story's grip).
    auto* b = ah ? Part<ash::Selectable>(ah->mainMenuButton.Get()) : nullptr;
    if (b && b->IsInteractable()) MainMenuOpenButton();
}

void GameMenuHandler::Update() {
    // A field of the cloud account panel takes the keys while it is being typed in.
    if (CloudTyping()) return;
    // The desktop's keys (the keys menu, the pause key, the gamepad) come first.
    auto* desktop = GetComponent<DesktopControls>();
    const bool menuOpen = AnyMenuOpen() || infoMenuActive;
    if (desktop && desktop->MenuFrame(*this, menuOpen)) return;
    if (desktop && !menuOpen && !TopMenu()) desktop->Play();
    MenuKeys();
    // The gamepad's B steps back as Escape does, only out of menus.
    if (!ash::Input::GetKeyDown("escape") && !(menuOpen && ash::Input::GetKeyDown("pad b"))) return;
    AssetsHolder* ah = Assets();
    if (!ah) return;
    // Escape steps back out of the topmost menu; with none open it pauses.
    if (infoMenuActive) return ResetInfoMenu();
    if (Shown(ah->notEnoughCoinsMenu.Get())) return NotEnoughCoinsMenuCloseButton();
    if (Shown(ah->buyMoneyMenuObj.Get())) return BuyMoneyMenuCloseButton();
    if (Shown(ah->shopMenuObj.Get())) return ShopMenuCloseButton();
    if (Shown(ah->equipmentMenuObj.Get())) return EquipmentMenuCloseButton();
    if (Shown(InMenu(kMorePage))) return MoreSettingsBackButton();
    if (Shown(ah->mainMenuObj.Get())) return MainMenuCloseButton();
    if (Shown(Child(transform()->root()->gameObject(), "AchievementsMenu")) ||
        Shown(Child(transform()->root()->gameObject(), "LeaderboardMenu")))
        return GameServicesScreenCloseButton();
    if (Shown(ah->googleSaveMenuObj.Get())) return GoogleSaveMenuCancelButton();
    if (AnyMenuOpen() || infoMenuActive) return;
    auto* b = Part<ash::Selectable>(ah->mainMenuButton.Get());
    if (b && b->IsInteractable()) MainMenuOpenButton();
}

}  // namespace game
