// The in-play side of the menu handler: which heads-up controls take presses, the weapon pop-up,
// the light and no-run toggles, the alcohol drink, switching survivors, the fade and the clicks.
#include <algorithm>

#include "engine/anim/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/math/Quaternion.h"
#include "engine/ui/Button.h"
#include "engine/ui/FixedJoystick.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "game/audio/SoundManager.h"
#include "game/core/AssetsHolder.h"
#include "game/core/GameManagerScript.h"
#include "game/humans/PlayerScript.h"
#include "game/ui/GameMenuHandler.h"
#include "game/ui/Localization.h"
#include "game/zombies/ZombieWorld.h"

namespace game {

namespace {

void Show(ash::GameObject* g, bool on) {
    if (g) g->SetActive(on);
}

// Changes whether the control takes presses, not whether it is visible. A null object or one
// without a Selectable is skipped.
void SetInteractable(ash::GameObject* g, bool on) {
    if (auto* s = g ? g->GetComponent<ash::Selectable>() : nullptr) s->interactable = on;
}

// A child by name, switched on or off.
ash::GameObject* ChildNamed(ash::GameObject* g, std::string_view name) {
    // Searches direct children only and returns the first exact match. A null parent gives null,
    // so lookups can be chained without tests between them.
    if (!g) return nullptr;
    for (ash::Transform* c : g->transform()->children())
        if (c->gameObject()->name == name) return c->gameObject();
    return nullptr;
}

// Passes null through, so Part<T>(ChildNamed(...)) needs a single test at the end.
template <class T>
T* Part(ash::GameObject* g) {
    return g ? g->GetComponent<T>() : nullptr;
}

// Clip `index` of a sound bank on the effects source; a bank without it stays silent.
void PlayFrom(const SoundManager::Clips& bank, size_t index, float volume) {
    SoundManager* sm = SoundManager::instance();
    if (!sm || index >= bank.size()) return;
    sm->PlaySingle(volume, bank[index]);
}

// The bank is named by a pointer to member, because the sound manager that owns it may not exist;
// the bank is then read from the current instance, or nothing is played.
template <class Bank>
void Play(Bank SoundManager::*bank, size_t index, float volume) {
    if (SoundManager* sm = SoundManager::instance()) PlayFrom(sm->*bank, index, volume);
}

// An exact comparison: any other gender string selects the second voice wherever this is used.
bool IsMale(const PlayerScript& p) { return p.GetGender() == "Male"; }

const ash::Color kSuperpowerGreen(0.0f, 0.6f, 0.0f, 1.0f);
const ash::Color kToggleOffTint(0.8f, 0.8f, 0.8f, 1.0f);
const ash::Color kNoRunTint(1.0f, 0.61f, 0.0f, 1.0f);
// The marker over the survivor left behind hangs this high, in metres.
constexpr float kGreenTargetHeight = 1.72f;
constexpr float kRingLife = 2.0f;  // seconds

}  // namespace

// Gives the current instance, or null when there is none, so callers must test the result. GMS may
// still point to a manager that has handed over, which is why it is compared first.
GameManagerScript* GameMenuHandler::Manager() const {
    // The scene's own manager hands over and goes at the first frame; the surviving one stays.
    if (GameManagerScript* gm = GMS.Get(); gm && gm == GameManagerScript::instance()) return gm;
    return GameManagerScript::instance();
}

// The handler's own reference comes first, then the manager's. The result can be null, and
// coroutines ask again after a wait instead of keeping the pointer.
AssetsHolder* GameMenuHandler::Assets() const {
    if (AssetsHolder* ah = AH.Get()) return ah;
    GameManagerScript* gm = Manager();
    return gm ? gm->AH.Get() : nullptr;
}

// Asked anew at each use, since SwitchPlayers can change who is controlled between two calls.
PlayerScript* GameMenuHandler::Player() const {
    GameManagerScript* gm = Manager();
    return gm ? gm->ControlledPlayer() : nullptr;
}

// ---- which controls take presses

void GameMenuHandler::SetButtonsActive(bool isOn) {
    // The main and restart buttons follow isOn whoever is controlled; the remaining controls
    // change just for a living survivor. The isMenu flag and the info menu are updated in either
    // case.
    AssetsHolder* ah = Assets();
    GameManagerScript* gm = Manager();
    if (ah) {
        SetInteractable(ah->mainMenuButton.Get(), isOn);
        SetInteractable(ah->restartMenuButton.Get(), isOn);
    }
    ash::GameObject* p = gm ? gm->player.Get() : nullptr;
    auto* human = Part<HumanScript>(p);
    // For a dead or non-human player object the controls below keep their state, whether isOn is
    // true or false.
    if (ah && p && p->CompareTag("human") && human && !human->isDead) {
        SetInteractable(ah->equipmentMenuButton.Get(), isOn);
        SetInteractable(ah->shopMenuButton.Get(), isOn);
        // This and the next conditions leave out controls with nothing behind them: no drink, no
        // cola, or a level in lit mode. Such a control is not switched off here, it is left as it
        // was.
        if (gm->isAlcohol) SetInteractable(ah->alcoholButtonObj.Get(), isOn);
        SetInteractable(ah->attackButtonObj.Get(), isOn);
        // Entry 0 is the button that stays on screen; entries 1 to 3 are the pop-up, which
        // WeaponButtonsAppear handles.
        if (!ah->weaponButtonObjs.empty()) SetInteractable(ah->weaponButtonObjs[0].Get(), isOn);
        if (auto* ps = Part<PlayerScript>(p); ps && ps->cola > 0) SetInteractable(ah->throwColaButtonObj.Get(), isOn);
        if (gm->lightMode != LightMode::lit) SetInteractable(ah->lightSourceToggleObj.Get(), isOn);
        SetInteractable(ah->noRunToggleObj.Get(), isOn);
        if (auto* stick = Part<ash::FixedJoystick>(ah->joystickObj.Get())) stick->SetEnabled(isOn);
    }
    if (gm) gm->isMenu = !isOn;
    ResetInfoMenu();
}

// ---- weapon pop-up

void GameMenuHandler::ChangeWeaponButton() {
    GameManagerScript* gm = Manager();
    if (!gm) return;
    // The flag is set when the last button has arrived, so a press during the slide does not hide
    // the pop-up but starts it over.
    if (gm->weaponButtonsAppeared) {
        WeaponButtonsHide();
        return;
    }
    // Two routines at once would both move the same buttons.
    if (popUp_) StopCoroutine(popUp_);
    popUp_ = StartCoroutine(WeaponButtonsAppear());
}

ash::Routine GameMenuHandler::WeaponButtonsAppear() {
    poppingUp_ = true;
    for (size_t i = 1; i <= 3; ++i) {
        // Fetched again for each button because the slide below spans frames, in which the
        // survivor or the assets may change.
        AssetsHolder* ah = Assets();
        PlayerScript* ps = Player();
        if (!ah || !ps || i >= ah->weaponButtonObjs.size()) break;
        ash::GameObject* button = ah->weaponButtonObjs[i].Get();
        if (!button) continue;
        button->SetActive(true);
        auto* image = button->GetComponent<ash::Image>();
        ash::GameObject* label = ChildNamed(button, "Text");
        ash::Text* counter = i - 1 < ah->bulletsValue.size() ? ah->bulletsValue[i - 1].Get() : nullptr;
        // Button i stands for weapons[i - 1] and writes to bulletsValue[i - 1], but its ammunition
        // is bullets[i - 2]: button 2 shows weapons[1] with bullets[0]. The first slot has no
        // ammunition entry, so its counter is left alone when filled.
        const std::string slot = i - 1 < ps->weapons.size() ? ps->weapons[i - 1] : std::string();
        const auto& sprites = ah->weaponButtonSprites;
        // An empty slot gets picture 0 and its label, and takes no presses. Clearing the counter
        // also makes LateUpdate hide the plate behind it.
        if (slot.empty()) {
            if (image && !sprites.empty()) image->sprite = sprites[0];
            Show(label, true);
            if (counter) counter->text.clear();
            SetInteractable(button, false);
        } else {
            // The weapon's picture is the first whose name contains the slot's text. Picture 0 is
            // skipped as the one for an empty slot, and std::min keeps the start within range when
            // the list is empty.
            auto match = std::find_if(sprites.begin() + std::min<size_t>(1, sprites.size()), sprites.end(),
                                      [&](const ash::SpritePtr& s) { return s && s->name.find(slot) != std::string::npos; });
            if (image && match != sprites.end()) image->sprite = *match;
            SetInteractable(button, true);
            if (i > 1) {
                Show(label, false);
                if (counter && i - 2 < ps->bullets.size()) counter->text = std::to_string(ps->bullets[i - 2]);
            }
        }
        // Up to its place, one step per frame; the last step lands on it exactly.
        const float top = static_cast<float>(i) * kWeaponButtonStep;
        // Held as a Ref because the button may be destroyed between frames, which then ends the
        // loop. WeaponButtonsHide parks button 2 at one step, so from there it climbs one step to
        // its place at two.
        ash::Ref<ash::RectTransform> rt(button->GetComponent<ash::RectTransform>());
        while (rt && rt->anchoredPosition.y < top) {
            rt->anchoredPosition.y = std::min(top, rt->anchoredPosition.y + kWeaponSlideSpeed * ash::Time::deltaTime);
            co_await ash::WaitForEndOfFrame{};
        }
    }
    // Until here poppingUp_ alone tells that the buttons are on their way; from here
    // weaponButtonsAppeared tells that they are out. WeaponButton tests both, so a choice made
    // during the slide closes the pop-up too.
    poppingUp_ = false;
    popUp_ = {};
    if (GameManagerScript* gm = Manager()) gm->weaponButtonsAppeared = true;
}

void GameMenuHandler::WeaponButtonsHide() {
    // Stopped before the buttons are hidden, or the routine would go on and switch the next ones
    // on again.
    if (popUp_) StopCoroutine(popUp_);
    popUp_ = {};
    poppingUp_ = false;
    if (GameManagerScript* gm = Manager()) gm->weaponButtonsAppeared = false;
    AssetsHolder* ah = Assets();
    if (!ah) return;
    for (size_t i = 1; i < ah->weaponButtonObjs.size() && i <= 3; ++i) {
        ash::GameObject* button = ah->weaponButtonObjs[i].Get();
        if (!button) continue;
        button->SetActive(false);
        // Back to where its slide starts, one step below its place. A pop-up that is not out stays
        // there rather than sinking further with every menu opened.
        if (auto* rt = button->GetComponent<ash::RectTransform>())
            rt->anchoredPosition.y = static_cast<float>(i - 1) * kWeaponButtonStep;
    }
}

void GameMenuHandler::WeaponButtonsHideDelayed() { StartCoroutine(WeaponButtonsHideAfterDelay()); }

ash::Routine GameMenuHandler::WeaponButtonsHideAfterDelay() {
    co_await ash::WaitForSeconds{kWeaponHideDelay};
    // Tested after the wait, since the pop-up may have been closed by then; one still sliding up
    // is left alone too.
    if (GameManagerScript* gm = Manager(); gm && gm->weaponButtonsAppeared) WeaponButtonsHide();
}

// Takes a slot index from zero, one less than the pop-up button's number. An index outside the
// list or a slot whose text is no weapon is logged, and the survivor keeps the weapon in hand.
void GameMenuHandler::WeaponButton(int weapon) {
    PlayerScript* ps = Player();
    if (!ps || weapon < 0 || static_cast<size_t>(weapon) >= ps->weapons.size()) {
        ash::Debug::Log("WeaponButton " + std::to_string(weapon) + ": no such weapon slot");
        return;
    }
    auto kind = ParseWeapon(ps->weapons[static_cast<size_t>(weapon)]);
    if (!kind) {
        ash::Debug::Log("WeaponButton " + std::to_string(weapon) + ": the slot holds no weapon (\"" +
                        ps->weapons[static_cast<size_t>(weapon)] + "\")");
        return;
    }
    // Set before the two calls below, which get no argument and have to work from the survivor's
    // own fields.
    ps->weapon = *kind;
    for (const auto& w : ps->weaponObjs) Show(w.Get(), false);
    ps->CalcAttackPowerAndCrit();
    ps->WeaponButtonSetup();
    GameManagerScript* gm = Manager();
    // Covers both a pop-up that is fully out and one still sliding.
    if ((gm && gm->weaponButtonsAppeared) || poppingUp_) WeaponButtonsHide();
}

// ---- switching survivors

void GameMenuHandler::SwitchPlayers(const std::string& path, bool needButtonsActivated, bool needSoundAndRing) {
    ash::GameObject* next = ash::GameObject::Find(path);
    if (!next) {
        ash::Debug::Log("SwitchPlayers: no survivor at " + path);
        return;
    }
    SwitchPlayers(next, needButtonsActivated, needSoundAndRing);
}

void GameMenuHandler::SwitchPlayers(ash::GameObject* _player, bool needButtonsActivated, bool needSoundAndRing) {
    GameManagerScript* gm = Manager();
    auto* ps = Part<PlayerScript>(_player);
    // Checked before anything is changed, so a bad target leaves the current survivor in control.
    if (!gm || !ps) {
        ash::Debug::Log(std::string("SwitchPlayers: ") + (_player ? _player->name + " is no survivor" : "no character") +
                        "; control stays");
        return;
    }
    // Kept before the manager's reference is overwritten; the green marker below is hung over this
    // one.
    ash::Ref<ash::GameObject> previous = gm->player;
    // Must come before SetButtonsActive, which decides from gm->player which controls may be
    // switched on.
    gm->player = _player;
    if (needButtonsActivated) {
        SetButtonsActive(true);
        gm->disableInput = false;
    }
    ps->notControlled = false;
    ps->WeaponButtonSetup();

    AssetsHolder* ah = Assets();
    if (ash::GameObject* cola = ah ? ah->throwColaButtonObj.Get() : nullptr) {
        // The button is hidden at zero and otherwise shows the new survivor's own count. While
        // animDone is set, its readiness for presses is left as it was.
        if (ps->cola <= 0) {
            cola->SetActive(false);
        } else {
            if (auto* t = Part<ash::Text>(ChildNamed(cola, "ColaValue"))) t->text = std::to_string(ps->cola);
            cola->SetActive(true);
            if (!ps->animDone) SetInteractable(cola, true);
        }
    }

    if (gm->lightMode != LightMode::lit && ah) {
        ash::GameObject* toggleObj = ah->lightSourceToggleObj.Get();
        // The number is tested for being negative before the cast, since -1 would become a huge
        // index. An unfit number leaves the old picture.
        if (auto* img = Part<ash::Image>(toggleObj);
            img && ps->lightSourceNum >= 0 && static_cast<size_t>(ps->lightSourceNum) < ah->lightSourceSprites.size()) {
            img->sprite = ah->lightSourceSprites[static_cast<size_t>(ps->lightSourceNum)];
            img->SetNativeSize();
        }
        if (auto* toggle = Part<ash::Toggle>(toggleObj)) {
            // Set just around SetIsOn, to bring the toggle in line with the survivor silently:
            // LightSourceToggle still applies the tint and the light, but returns before the click
            // and the noise that zombies hear.
            noToggleSound = true;
            toggle->SetIsOn(ps->isLightSourceOn);
            noToggleSound = false;
        }
        // The old marker goes first, so no more than one is kept. None is made when there was no
        // previous survivor.
        if (gm->greenTarget) ash::Destroy(gm->greenTarget.Get());
        gm->greenTarget = nullptr;
        if (ash::GameObject* marker = ah->greenTargetTemplate.Get(); marker && previous) {
            // The survivor gives x and z, while the height is fixed: at (4, 0.3, 7) the marker is
            // placed at (4, 1.72, 7). As a child of the survivor it moves along with them.
            ash::Vector3 at = previous->transform()->position();
            ash::GameObject* g = ash::Instantiate(*marker, ash::Vector3{at.x, kGreenTargetHeight, at.z},
                                                  ash::Quaternion::Euler(ash::Vector3{90.0f, 0.0f, 0.0f}), previous->transform());
            // The marker is made in each mode other than lit but is visible from the start just in
            // dark mode.
            g->SetActive(gm->lightMode == LightMode::dark);
            gm->greenTarget = g;
        }
    }

    // The same silent update as for the light: NoRunToggle skips its voice line and click while
    // the flag is set.
    if (auto* toggle = ah ? Part<ash::Toggle>(ah->noRunToggleObj.Get()) : nullptr) {
        noToggleSound = true;
        toggle->SetIsOn(ps->noRun);
        noToggleSound = false;
    }

    if (needSoundAndRing) {
        Play(&SoundManager::speachSounds, IsMale(*ps) ? 3 : 4, 1.0f);
        if (ash::GameObject* ring = ah ? ah->ringParticle.Get() : nullptr)
            ash::Destroy(ash::Instantiate(*ring, _player->transform()->position() + ash::Vector3{0, 1, 0},
                                          ring->transform()->rotation()),
                         kRingLife);
    }
}

// ---- the fade

void GameMenuHandler::SceneFadeOut(bool fadeIn, float time) {
    // With fadeIn true the picture goes from clear to black, with false from black to clear. A
    // running fade is stopped first, or both would write the image's colour each frame.
    if (fade_) StopCoroutine(fade_);
    fade_ = StartCoroutine(SceneFadeRoutine(fadeIn, time));
}

// The time parameter is a speed, not a duration: alpha changes by deltaTime * time, so 0.5 takes
// about two seconds and 2 about half a second.
ash::Routine GameMenuHandler::SceneFadeRoutine(bool fadeIn, float time) {
    AssetsHolder* ah = Assets();
    // Held as a Ref and tested in each frame, because the image may be destroyed while the fade
    // waits.
    ash::Ref<ash::Image> image = ah ? ah->sceneFadeImage : ash::Ref<ash::Image>();
    if (!image) {
        ash::Debug::Log("SceneFadeOut: no \"Canvas/SceneFadeImage\"; no fade");
        co_return;
    }
    ash::Ref<ash::Text> caption;
    if (ash::GameObject* episode = ChildNamed(image->gameObject(), "EpisodeText"); episode && episode->activeSelf()) {
        // The caption stands one real second on a held world before the picture fades; a fade
        // from black shows it on black from the first frame.
        if (!fadeIn) image->color = ash::Color(0, 0, 0, 1);
        ash::Time::timeScale = kCaptionTimeScale;
        caption = episode->GetComponent<ash::Text>();
        // The same constant is the time scale and the wait, so they cancel out: x game seconds at
        // a scale of x last one real second. Changing the scale therefore does not change how long
        // the caption stands.
        co_await ash::WaitForSeconds{kCaptionTimeScale};
        ash::Time::timeScale = 1.0f;
    }
    if (fadeIn) {
        float alpha = 0.0f;
        while (true) {
            alpha += ash::Time::deltaTime * time;
            if (alpha > 1.0f) break;
            if (image) image->color = ash::Color(0, 0, 0, alpha);
            co_await ash::NextFrame{};
        }
    } else {
        // Draws before it subtracts, so the first frame is fully black. With steps of 0.3 it draws
        // 1, 0.7, 0.4 and 0.1, then stops; the exact zero is set after the loop.
        float alpha = 1.0f;
        while (alpha >= 0.0f) {
            if (image) image->color = ash::Color(0, 0, 0, alpha);
            if (caption) caption->color = ash::Color(1, 1, 1, alpha);
            alpha -= ash::Time::deltaTime * time;
            co_await ash::NextFrame{};
        }
        // Switched off so that the next fade does not find the caption active and hold the world
        // for it again.
        if (caption) caption->gameObject()->SetActive(false);
        if (image) image->color = ash::Color(0, 0, 0, 0);
    }
    fade_ = {};
}

// ---- toggles

void GameMenuHandler::LightSourceToggle() {
    AssetsHolder* ah = Assets();
    ash::GameObject* toggleObj = ah ? ah->lightSourceToggleObj.Get() : nullptr;
    auto* toggle = Part<ash::Toggle>(toggleObj);
    if (!toggle) return;
    const bool on = toggle->isOn();
    if (auto* img = Part<ash::Image>(toggleObj)) img->color = on ? ash::Color::white() : kToggleOffTint;
    PlayerScript* ps = Player();
    if (!ps) return;
    Show(ChildNamed(ps->lightSource.Get(), "Light"), on);
    ps->isLightSourceOn = on;
    // The light and the survivor's flag are already set at this point; what follows is just the
    // click and its noise.
    if (noToggleSound) return;
    bool sounded = false;
    // Source 0 or below is the lighter, silent when put out. Other sources click both on and off.
    if (ps->lightSourceNum <= 0) {
        // A lighter clicks only when struck.
        if (on) {
            Play(&SoundManager::toggleSounds, 2, 1.0f);
            sounded = true;
        }
    } else {
        Play(&SoundManager::toggleSounds, 0, 0.5f);
        sounded = true;
    }
    // The noise goes with the click: putting out a lighter makes neither.
    if (sounded) ZombieWorld::Get().AddNoiseObjectToList(ps->gameObject(), 0.6f);
}

void GameMenuHandler::NoRunToggle() {
    AssetsHolder* ah = Assets();
    ash::GameObject* toggleObj = ah ? ah->noRunToggleObj.Get() : nullptr;
    auto* toggle = Part<ash::Toggle>(toggleObj);
    // This test also covers ah: without assets there is no toggle, so ah can be used freely below.
    if (!toggle) return;
    const bool on = toggle->isOn();
    PlayerScript* ps = Player();
    auto* background = Part<ash::Image>(ChildNamed(toggleObj, "Background"));
    auto* stick = Part<ash::Image>(ah->joystickObj.Get());
    // Picture 0 is the stick's background while running is off, picture 1 the normal one; a
    // missing picture leaves the current one in place.
    const auto& pictures = ah->joystickBackgroundSprites;
    if (on) {
        // A man and a woman have their own line and volume for this. It is skipped when
        // SwitchPlayers merely sets the toggle to the survivor's state.
        if (!noToggleSound && ps) {
            if (IsMale(*ps))
                Play(&SoundManager::speachSounds, 1, 0.5f);
            else
                Play(&SoundManager::speachSounds, 2, 1.0f);
        }
        if (background) background->color = kNoRunTint;
        if (stick && !pictures.empty()) stick->sprite = pictures[0];
    } else {
        if (!noToggleSound) Play(&SoundManager::UISounds, 2, 1.0f);
        if (background) background->color = ash::Color::white();
        if (stick && pictures.size() > 1) stick->sprite = pictures[1];
    }
    if (ps) ps->noRun = on;
}

// ---- alcohol

void GameMenuHandler::AlcoholButton() {
    GameManagerScript* gm = Manager();
    PlayerScript* ps = Player();
    // disableInput is set right below, so a second press during the drink ends here.
    if (!gm || !ps || gm->disableInput || ps->attacked) return;
    gm->disableInput = true;
    // Must run while isAlcohol is still true, because SetButtonsActive touches the alcohol button
    // just in that case.
    SetButtonsActive(false);
    if (auto* stick = Part<ash::FixedJoystick>(ash::GameObject::Find("Canvas/FixedJoystick"))) stick->Release();
    // Input is off from here, so the walking and running flags are cleared by hand to let the
    // survivor stand still.
    if (ash::Animator* a = ps->anim.Get()) {
        a->SetBool("isWalking", false);
        a->SetBool("isRunning", false);
    }
    gm->drinkingAlcohol = true;
    gm->isAlcohol = false;  // the one drink is used up
    AssetsHolder* ah = Assets();
    Show(ah ? ah->alcoholButtonObj.Get() : nullptr, false);
    StartCoroutine(DrinkingRoutine(ps));
}

// Waits for the swig to start, then for it to end, and tests the survivor after each wait. If they
// are gone or have been attacked by then, the routine ends and none of the bonuses below is given.
ash::Routine GameMenuHandler::DrinkingRoutine(ash::Ref<PlayerScript> player) {
    if (player && player->anim) player->anim->SetTrigger("drinking");
    co_await ash::WaitForSeconds{kDrinkStart};
    if (!player || player->attacked) co_return;
    Play(&SoundManager::drinkingSounds, IsMale(*player) ? 0 : 1, 1.0f);
    // Runs beside this routine, which sleeps through the whole swig and could not stop the sound
    // in time.
    StartCoroutine(DrinkingSoundWatch(player));
    co_await ash::WaitForSeconds{kDrinkLength};
    if (!player || player->attacked) co_return;

    if (SoundManager* sm = SoundManager::instance(); sm && sm->miscSounds.size() > 1) sm->PlayMusic(0.6f, sm->miscSounds[1]);
    GameManagerScript* gm = Manager();
    if (gm)
        gm->TextPopup(3, player->gameObject(), Txt("Speech/Superpower") + "\n" + "100% " + Txt("Speech/Crit"),
                      kSuperpowerGreen);
    // A chance of 1 is the 100% that the pop-up text announces.
    player->critChance = 1.0f;
    player->protection = 10.0f;
    player->usedAlcohol = true;
    if (gm) {
        gm->drinkingAlcohol = false;
        // SetButtonsActive does not touch disableInput, so it is released here, undoing what
        // AlcoholButton set.
        gm->disableInput = false;
    }
    SetButtonsActive(true);
}

// Looks at the survivor in each frame for the length of the swig and ends by itself. It deals with
// the sound alone; DrinkingRoutine makes its own test for the attack.
ash::Routine GameMenuHandler::DrinkingSoundWatch(ash::Ref<PlayerScript> player) {
    // A zombie's grab cuts the swig off at once.
    for (float timer = 0; timer < kDrinkLength; timer += ash::Time::deltaTime) {
        if (!player) co_return;
        if (player->attacked) {
            if (SoundManager* sm = SoundManager::instance(); sm && sm->soundSource) sm->soundSource->Stop();
            co_return;
        }
        co_await ash::NextFrame{};
    }
}

void GameMenuHandler::LateUpdate() {
    AssetsHolder* ah = Assets();
    if (!ah) return;
    // Keeps the plate behind each ammunition counter visible exactly while the counter has text,
    // so code that writes or clears a counter need not care about the plate. SetActive is called
    // just when the two disagree.
    for (const auto& counter : ah->bulletsValue) {
        ash::Text* t = counter.Get();
        // The plate is a sibling of the text, so it is looked up through the parent.
        ash::Transform* parent = t ? t->transform()->parent() : nullptr;
        if (ash::GameObject* back = parent ? ChildNamed(parent->gameObject(), "CounterBack") : nullptr)
            if (back->activeSelf() == t->text.empty()) back->SetActive(!t->text.empty());
    }
}

// ---- click sounds

void GameMenuHandler::MainMenuButtonSound() { Play(&SoundManager::UISounds, 0, 1.0f); }
void GameMenuHandler::ButtonClickSound() { Play(&SoundManager::UISounds, 1, 0.6f); }
// The same clip and volume that NoRunToggle plays when it is switched off.
void GameMenuHandler::SliderClickSound() { Play(&SoundManager::UISounds, 2, 1.0f); }
void GameMenuHandler::WeaponClickSound() { Play(&SoundManager::UISounds, 3, 1.0f); }

}  // namespace game
