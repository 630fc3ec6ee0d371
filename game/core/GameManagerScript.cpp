/*
 * Keeps one game manager alive across scene loads and rebuilds its picture of the level after each
 * load. `OnSceneLoaded` drives this in a fixed order: it finds the survivor, the assets holder and
 * the menu handler, which the later steps read, then fills the registers, applies settings and the
 * save record, and finally sets up buttons and light. Between loads, `Update` turns presses into
 * menu actions. Saving runs through `store_`, with the survivor's equipment converted to and from
 * plain names on the way.
 */
#include "game/core/GameManagerScript.h"

#include <charconv>
#include <chrono>
#include <cstdint>

#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/core/Input.h"
#include "engine/core/Random.h"
#include "engine/core/Reflect.h"
#include "engine/core/SceneManager.h"
#include "engine/math/Color.h"
#include "engine/math/Quaternion.h"
#include "engine/nav/NavMeshSurface.h"
#include "engine/render/Camera.h"
#include "engine/ui/UI.h"
#include "game/ads/AdClock.h"
#include "game/ads/InterstitialAdsManager.h"
#include "game/audio/SoundManager.h"
#include "game/core/AssetsHolder.h"
#include "game/core/CameraConstantWidth.h"
#include "game/humans/NPCScript.h"
#include "game/humans/PlayerScript.h"
#include "game/persistence/GoogleSaveScript.h"
#include "game/persistence/PrefKeys.h"
#include "game/ui/GameMenuHandler.h"

namespace game {

ASH_DEFINE_COMPONENT(GameManagerScript)

void GameManagerScript::Reflect(ash::TypeInfo& t) {
    // The strings are the names under which content sets these fields, so they have to stay the
    // same when a member is renamed.
    ash::TypeBuilder<GameManagerScript>(t)
        .Field("lightMode", &GameManagerScript::lightMode)
        .Field("twoPlayers", &GameManagerScript::twoPlayers)
        .Field("obstacleVisualMask", &GameManagerScript::obstacleVisualMask)
        .Field("wallsMask", &GameManagerScript::wallsMask)
        .Field("roofMask", &GameManagerScript::roofMask)
        .Field("zombieMask", &GameManagerScript::zombieMask);
}

namespace {

// Returns the slot itself by reference, so `Awake` can fill it and `OnDestroy` can empty it. Being
// local to the function, it is created on first use, whatever the start-up order.
ash::Ref<GameManagerScript>& Instance() {
    static ash::Ref<GameManagerScript> r;
    return r;
}

bool Contains(const std::string& s, std::string_view part) { return s.find(part) != std::string::npos; }

// Looks at direct children only, and takes a null parent, so the result of a failed `Find` can be
// passed straight in.
ash::GameObject* ChildNamed(ash::GameObject* g, std::string_view name) {
    if (!g) return nullptr;
    for (ash::Transform* c : g->transform()->children())
        if (c->gameObject()->name == name) return c->gameObject();
    return nullptr;
}

// The enum values are stored by name, not by number. `ApplyEquipment` is the way back, so a field
// added here needs its counterpart there.
PersonageEquipment EquipmentOf(const PlayerScript& ps) {
    PersonageEquipment e;
    e.head = std::string(ToName(ps.head));
    e.clothes = std::string(ToName(ps.clothes));
    e.shoes = std::string(ToName(ps.shoes));
    for (const auto& w : ps.weapons) e.weapons.emplace_back(w);
    e.bullets = ps.bullets;
    e.weapon = std::string(ToName(ps.weapon));
    e.karma = ps.karma;
    e.cola = ps.cola;
    e.lightSourceNum = ps.lightSourceNum;
    e.haveMagnumSilencer = ps.haveMagnumSilencer;
    e.haveShotgunSilencer = ps.haveShotgunSilencer;
    return e;
}

// Equipment names that are no member keep what the survivor has, with a log line.
template <class E>
void TakeMember(const Text& name, std::optional<E> (*parse)(std::string_view), E& into, const char* what) {
    // A name the record does not have leaves the current value without a log line; only an unknown
    // name is reported.
    if (!name) return;
    if (auto v = parse(*name))
        into = *v;
    else
        ash::Debug::Log(std::string("Unknown ") + what + " \"" + *name + "\" in the save; kept the current one");
}

void ApplyEquipment(const PersonageEquipment& e, PlayerScript& ps) {
    TakeMember(e.head, ParseHead, ps.head, "head wear");
    TakeMember(e.clothes, ParseClothes, ps.clothes, "clothes");
    TakeMember(e.shoes, ParseShoes, ps.shoes, "shoes");
    TakeMember(e.weapon, ParseWeapon, ps.weapon, "weapon");
    // The saved list replaces the carried one; without clearing, each load would add the weapons
    // again. An entry without a name becomes an empty string, so later slots keep their positions.
    ps.weapons.clear();
    for (const auto& w : e.weapons) ps.weapons.push_back(w.value_or(""));
    ps.bullets = e.bullets;
    ps.karma = e.karma;
    ps.cola = e.cola;
    ps.lightSourceNum = e.lightSourceNum;
    ps.haveMagnumSilencer = e.haveMagnumSilencer;
    ps.haveShotgunSilencer = e.haveShotgunSilencer;
}

// The carried light `num` of a human, or none when the index is outside the list.
ash::GameObject* LightSourceAt(const HumanScript& h, int num) {
    // The number comes from the equipment record, so both ends are checked: with three lights, 0
    // to 2 are accepted, while -1 and 3 give null.
    if (num < 0 || num >= static_cast<int>(h.lightSourceObjs.size())) {
        ash::Debug::Log(h.name() + ": no light source " + std::to_string(num));
        return nullptr;
    }
    return h.lightSourceObjs[static_cast<size_t>(num)].Get();
}

// Does nothing for a null object or one without a text, so callers need not check scene lookups.
void SetText(ash::GameObject* g, const std::string& text) {
    if (auto* t = g ? g->GetComponent<ash::Text>() : nullptr) t->text = text;
}

void SetActive(ash::GameObject* g, bool active) {
    if (g) g->SetActive(active);
}

}  // namespace

GameManagerScript* GameManagerScript::instance() { return Instance().Get(); }

// Creation step: the first manager of a run stays; a later copy hands its level's settings over.
void GameManagerScript::Awake() {
    if (!Instance()) {
        Instance() = this;
        ash::DontDestroyOnLoad(gameObject());
        ConnectHumansToManager();
        GoogleSaveScript::Initialize(true);
        // The id is kept because it is needed to remove this subscription again.
        sceneLoadedId_ = ash::SceneManager::AddSceneLoaded(this, [this](const ash::Scene& s) { OnSceneLoaded(s); });
    } else if (Instance().Get() != this) {
        // The survivor's `OnSceneLoaded` reads both settings, so they have to be handed over
        // before it runs for this level.
        Instance()->lightMode = lightMode;
        Instance()->twoPlayers = twoPlayers;
        ash::Destroy(gameObject());
    }
}

void GameManagerScript::UnsubscribeSceneLoaded() {
    // An id of 0 means not subscribed. It is cleared afterwards, which makes a second call
    // harmless, such as the one from `OnDestroy` after an earlier request.
    if (sceneLoadedId_) ash::SceneManager::RemoveSceneLoaded(sceneLoadedId_);
    sceneLoadedId_ = 0;
}

void GameManagerScript::OnDestroy() {
    UnsubscribeSceneLoaded();
    // The copy a later level brings is destroyed too, and must not empty the slot that belongs to
    // the survivor.
    if (Instance().Get() == this) Instance().Reset();
}

// First frame, once per manager.
void GameManagerScript::Start() {
    // A copy that gave way in `Awake` must not sign in or start a second advert timer.
    if (Instance().Get() != this) return;
    // The answer may arrive late, so the callback holds a `Ref` and checks it instead of using a
    // bare `this`.
    GoogleSaveScript::Auth([self = ash::Ref<GameManagerScript>(this)](bool success) {
        if (self) self->OnAuthenticated(success);
    });
    if (noAds) {
        if (auto* ads = GetComponent<InterstitialAdsManager>()) ash::Destroy(ads);
    } else {
        StartCoroutine(InterstitialAdsTimerRoutine());
    }
    RewardedAllowance();
    StartCoroutine(DetectCountry());
}

// Works out how many rewarded adverts may still be watched. A period lasts 23 hours from the
// stored first watch: with 1 left, a start 22 hours later still gives 1, and a start 24 hours
// later gives 3 again. With no stored stamp, the full 3 apply.
void GameManagerScript::RewardedAllowance() {
    if (!PrefKeys::firstRewardedAdWatchDate.Has()) {
        allowedTimesToWatchRewardedAdsInDay = 3;
        return;
    }
    std::string text = PrefKeys::firstRewardedAdWatchDate.Get();
    int64_t stamp = 0;
    // The whole text has to be a number. `from_chars` stops at the first character it cannot use,
    // so the end position is compared as well and "123x" is rejected.
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), stamp);
    if (ec != std::errc() || end != text.data() + text.size()) {
        // A stamp we cannot read cannot hold the allowance back: a new period starts.
        ash::Debug::Log("firstRewardedAdWatchDate \"" + text + "\" is not a time stamp; rewarded adverts allowed again");
        allowedTimesToWatchRewardedAdsInDay = 3;
        return;
    }
    // Only the bits under `kTicksMask` count as time; with other bits left in, the difference
    // below would be wrong.
    int64_t ticks = stamp & kTicksMask;
    // The comparison is strict, so at exactly 23 hours the stored count still holds.
    if (NowTicks() - ticks > 23 * kTicksPerHour) {
        allowedTimesToWatchRewardedAdsInDay = 3;
    } else {
        allowedTimesToWatchRewardedAdsInDay = PrefKeys::allowedTimesToWatchRewardedAdsInDay.Get();
        // With nothing left to watch, loading further rewarded adverts is switched off.
        if (allowedTimesToWatchRewardedAdsInDay <= 0) SetAutomaticLoading(AdKind::Rewarded, false);
    }
}

void GameManagerScript::OnAuthenticated(bool success) {
    // The cloud is asked only when `LoadProgress` found no local record, so a player with a save
    // here is not interrupted by the offer.
    if (success && noSave) RetrieveSaveFromGoogle();
}

void GameManagerScript::OnApplicationPause(bool pause) {
    // Saves the cloud copy when the application goes to the background, as it may not come back.
    if (pause) WriteSaveToGoogle();
}

// Runs once and ends. `OnSceneLoaded` starts it again after using up the flag, so at most one
// advert falls due per interval.
ash::Routine GameManagerScript::InterstitialAdsTimerRoutine() {
    co_await ash::WaitForSeconds{kInterstitialInterval};
    isInterstitialAdsTime = true;
}

// Follows `player` at the moment of the call, which `SetupSecondSurvivor` relies on when it points
// `player` at Emily for a while. Null when there is no survivor or no script on it.
PlayerScript* GameManagerScript::ControlledPlayer() const {
    ash::GameObject* p = player.Get();
    return p ? p->GetComponent<PlayerScript>() : nullptr;
}

// The order of the steps matters: most of them read what an earlier one stored. Each lookup may
// fail, since a scene need not have every object, and the step is then skipped.
void GameManagerScript::OnSceneLoaded(const ash::Scene& aScene) {
    (void)aScene;
    // 1-2. The controlled survivor and the level's registry and menu handler.
    ash::GameObject* p = ash::GameObject::Find("Characters/PlayerJason");
    // The order decides who is controlled: where Jason and Emily are both present, it is Jason.
    if (!p) p = ash::GameObject::Find("Characters/PlayerEmily");
    if (!p) p = ash::GameObject::Find("Characters/PlayerBill");
    player = p;
    ash::GameObject* ahObj = ash::GameObject::Find("AssetsHolder");
    AH = ahObj ? ahObj->GetComponent<AssetsHolder>() : nullptr;
    ash::GameObject* gmhObj = ash::GameObject::Find("Canvas/GameMenuHandler");
    GMH = gmhObj ? gmhObj->GetComponent<GameMenuHandler>() : nullptr;

    // 3. The navigation mesh, before anything walks.
    ash::GameObject* navObj = ash::GameObject::Find("EnviromentStatic/NavMeshSurface");
    navMeshSurface = navObj ? navObj->GetComponent<ash::NavMeshSurface>() : nullptr;
    if (navMeshSurface) navMeshSurface->BuildNavMesh();

    // 4-5. The canvas on the main camera, and the screen shape.
    ash::GameObject* canvas = ash::GameObject::Find("Canvas");
    ash::Camera* cam = ash::Camera::main();
    if (auto* c = canvas ? canvas->GetComponent<ash::Canvas>() : nullptr; c && cam)
        c->renderMode = ash::Canvas::RenderMode::ScreenSpaceCamera;
    ApplyScreenShape();

    // 6-8. Registers, first-attempt coin drops, the attempt count.
    FillRegisters();
    // Coins are drawn on the first attempt only, so a retry finds the same amounts on the same
    // characters. The counter has to be raised after this test, or the draw would never happen.
    if (PrefKeys::levelRun.Get() == 0) DrawCoinDrops();
    PrefKeys::levelRun.Set(PrefKeys::levelRun.Get() + 1);
    // Writes the count and the drawn amounts out now, so that they belong together if the game is
    // closed during the level.
    PrefKeys::Flush();

    // 9-10. Settings, then the progress record or a new game.
    ApplyStoredSettings();
    // Has to come before the buttons and the light, which read the cola count, the alcohol flag
    // and the light number loaded here.
    LoadProgress();

    // 11-12. The alcohol and cola buttons.
    if (!isAlcohol && AH) SetActive(AH->alcoholButtonObj.Get(), false);
    if (AH && AH->throwColaButtonObj) {
        PlayerScript* ps = ControlledPlayer();
        if (ps && ps->cola >= 1) {
            SetText(ChildNamed(AH->throwColaButtonObj.Get(), "ColaValue"), std::to_string(ps->cola));
            AH->throwColaButtonObj->SetActive(true);
        } else {
            AH->throwColaButtonObj->SetActive(false);
        }
    }

    // 13. Light.
    SetupLight();

    // 14-15. The level number; input back on.
    SetText(ChildNamed(ash::GameObject::Find("Canvas/LevelText"), "Text"), std::to_string(level));
    // The manager outlives the scene, so a block set in the previous level would still be on.
    disableInput = false;

    // 16. Interstitial at level start.
    if (!noAds && level > 5 && isInterstitialAdsTime) {
        // The flag is used up and the timer restarted together. If the time is reached on level 5
        // or below, the flag stays set and the advert comes at the start of a later level.
        isInterstitialAdsTime = false;
        if (auto* ads = GetComponent<InterstitialAdsManager>()) ads->ShowInterstitialAd();
        StartCoroutine(InterstitialAdsTimerRoutine());
    }

    // 17-18. The noise bar; fade in from black.
    if (AH && AH->noiseBarObj) AH->noiseBarObj->SetActive(!(AH->turnOffNoiseBarToggle && AH->turnOffNoiseBarToggle->isOn()));
    if (GMH) GMH->SceneFadeOut(false, 2.0f);
}

void GameManagerScript::ApplyScreenShape() {
    int w = ash::Camera::targetWidth(), h = ash::Camera::targetHeight();
    // Also keeps the division below from meeting a zero width.
    if (w <= 0 || h <= 0) return;
    // A 1080 by 1920 screen gives 1.78 and keeps the scene's own values; 1536 by 2048 gives 1.33
    // and counts as wide.
    if (static_cast<float>(h) / static_cast<float>(w) >= kWideScreenRatio) return;
    if (ash::Camera* cam = ash::Camera::main())
        if (auto* ccw = cam->GetComponent<CameraConstantWidth>()) ccw->WidthOrHeight = 1.0f;
    if (ash::GameObject* canvas = ash::GameObject::Find("Canvas"))
        if (auto* scaler = canvas->GetComponent<ash::CanvasScaler>()) scaler->matchWidthOrHeight = 0.6f;
}

// Rebuilds the lists from the direct children of "Characters". They are cleared first because the
// manager still holds the last level's entries; without that object they stay empty.
void GameManagerScript::FillRegisters() {
    zombieList.clear();
    humanList.clear();
    karmaPersonagesList.clear();
    if (ash::GameObject* chars = ash::GameObject::Find("Characters")) {
        for (ash::Transform* t : chars->transform()->children()) {
            ash::GameObject* g = t->gameObject();
            if (g->CompareTag("zombie")) zombieList.emplace_back(g);
        }
        for (ash::Transform* t : chars->transform()->children()) {
            ash::GameObject* g = t->gameObject();
            if (!g->CompareTag("human")) continue;
            // Playable survivors are left out of the karma list, but still go into the human list
            // below.
            if (!Contains(g->name, "Player"))
                if (auto* npc = g->GetComponent<NPCScript>(); npc && npc->karmaPersonage)
                    karmaPersonagesList.emplace_back(g);
            humanList.emplace_back(g);
        }
    }
    // Zombies come first, then humans. With 5 zombies, the first human has index 5, and coin
    // amounts are stored under these indexes, so changing the order would give them to other
    // characters.
    commonList = zombieList;
    commonList.insert(commonList.end(), humanList.begin(), humanList.end());
}

int GameManagerScript::RandomCoins() {
    float v = ash::Random::value();
    if (v < 0.5f) return 1;
    if (v < 0.9f) return 2;
    if (v < 0.99f) return 3;
    return 4;
}

// Draws an amount for each listed character and stores it under its index. The running sum limits
// the level: draws of 3, 3, 2 and 2 make sums of 3, 6, 8 and 10, so the last gets 0 and 8 coins
// are paid out. The sum never falls, so everyone after that point gets 0 too.
void GameManagerScript::DrawCoinDrops() {
    int sum = 0;
    for (size_t i = 0; i < commonList.size(); ++i) {
        int b = 0;
        if (ash::Random::value() < coinProbability) {
            b = RandomCoins();
            // Counts what was drawn, not what is paid, so a survivor's draw uses up part of the
            // limit although survivors carry nothing.
            sum += b;
        }
        ash::GameObject* g = commonList[i].Get();
        const std::string name = g ? g->name : std::string();
        bool survivor = Contains(name, "Jason") || Contains(name, "Emily") || Contains(name, "Bill");
        int amount = survivor ? 0 : (sum < 9 ? b : 0);
        // Zeros are stored as well; otherwise an amount from an earlier level would remain under
        // the same index.
        PrefKeys::SetRnd(static_cast<int>(i), amount);
    }
}

void GameManagerScript::ApplyStoredSettings() {
    if (!AH) return;
    // The toggles only show the settings here: the menu handler applies them once, below.
    bool leftHanded = PrefKeys::isLeftHanded.Get() == 1;
    if (AH->chooseHandToggle) AH->chooseHandToggle->SetIsOnWithoutNotify(leftHanded);
    // The handler is called only for a setting that is on; otherwise the scene keeps the layout it
    // came with.
    if (leftHanded && GMH) GMH->ChooseHand();
    bool lowPerformance = PrefKeys::isLowPerformance.Get() == 1;
    if (AH->lowPerformanceToggle) AH->lowPerformanceToggle->SetIsOnWithoutNotify(lowPerformance);
    if (lowPerformance && GMH) GMH->LowPerformance();
    if (AH->turnOffNoiseBarToggle)
        AH->turnOffNoiseBarToggle->SetIsOnWithoutNotify(PrefKeys::isTurnOffNoiseBar.Get() == 1);
}

// Ends in one of three ways: a record is loaded, a new game starts at level 1, or a finished game
// starts over with what it carries along.
void GameManagerScript::LoadProgress() {
    ash::GameObject* coinsLabel = ash::GameObject::Find("Canvas/ShopMenuButton/Text");
    std::optional<SaveClass> save = SaveGameFile();
    if (save) {
        level = save->level;
        coins = save->coins;
        score = save->score;
        SetText(coinsLabel, std::to_string(coins));
        noAds = save->noAds;
        isAlcohol = save->isAlcohol;
        FBLiked = save->FBLiked;
        zombiesKilled = save->zombiesKilled;
        // Comes after `level` is set, which the wound formula reads, and before the line below,
        // because it points `player` at Emily and then back at Jason.
        if (twoPlayers) SetupSecondSurvivor(*save);
        SetPersonageEquipment(*save);
        return;
    }
    level = 1;
    noSave = true;
    if (!PrefKeys::gameCompleted.Has()) return;
    // A finished game starts over at level 1 with its coins and "NoAds" carried over.
    PrefKeys::gameCompleted.Delete();
    coins = PrefKeys::shadersQuantity1.Get();
    SetText(coinsLabel, std::to_string(coins));
    // Index 3 is the fourth sound, hence the size check before it.
    if (SoundManager* sm = SoundManager::instance(); sm && sm->miscSounds.size() > 3) sm->PlaySingle(1.0f, sm->miscSounds[3]);
    if (PrefKeys::shadersQuantity2.Get() == 1) noAds = true;
    PrefKeys::shadersQuantity1.Delete();
    PrefKeys::shadersQuantity2.Delete();
    PrefKeys::shadersQuantity3.Delete();
    // The carried values have just been deleted from the preferences, so they are written into a
    // level 1 record at once. The next load then takes the ordinary path.
    SaveGame("Jason");
}

// Equips Emily as the waiting partner. `SetPersonageEquipment` and `ControlledPlayer` both act on
// `player`, so it is pointed at her first and returned to Jason at the end.
void GameManagerScript::SetupSecondSurvivor(const SaveClass& save) {
    // Lowers the value by 0.03 per level from 103 on: 0.67 at level 103 and 0.46 at level 110.
    if (level >= 103) JasonHealthAfterWound = 0.7f - 0.03f * static_cast<float>(level - 102);
    player = ash::GameObject::Find("Characters/PlayerEmily");
    SetPersonageEquipment(save);
    if (PlayerScript* emily = ControlledPlayer()) {
        emily->notControlled = true;
        // Looked up after the equipment is applied, because the record may have changed the light
        // number.
        emily->lightSource = LightSourceAt(*emily, emily->lightSourceNum);
        if (lightMode != LightMode::lit) {
            if (emily->lightSource) {
                emily->lightSource->SetActive(true);
                // In the dark her light shines from the start. In the other unlit mode she holds
                // it with its "Light" child switched off.
                if (lightMode == LightMode::dark)
                    emily->isLightSourceOn = true;
                else
                    SetActive(ChildNamed(emily->lightSource.Get(), "Light"), false);
            } else if (lightMode == LightMode::dark) {
                emily->isLightSourceOn = true;
            }
            if (AH && AH->greenTargetTemplate) {
                ash::Vector3 at = emily->transform()->position();
                // The marker is laid flat by the 90 degree turn and made a child of Emily, so it
                // moves with her.
                ash::GameObject* marker =
                    ash::Instantiate(*AH->greenTargetTemplate, ash::Vector3{at.x, 1.72f, at.z},
                                     ash::Quaternion::Euler(ash::Vector3{90.0f, 0.0f, 0.0f}), emily->transform());
                greenTarget = marker;
                marker->SetActive(lightMode == LightMode::dark);
            }
        }
    }
    // Everything after this in the level set-up must find Jason as the controlled survivor.
    player = ash::GameObject::Find("Characters/PlayerJason");
}

// Needs the loaded equipment, since the light number picks both the carried object and the picture
// on the toggle. A lit level only hides the toggle.
void GameManagerScript::SetupLight() {
    PlayerScript* ps = ControlledPlayer();
    if (!ps) {
        if (AH && lightMode == LightMode::lit) SetActive(AH->lightSourceToggleObj.Get(), false);
        return;
    }
    ps->lightSource = LightSourceAt(*ps, ps->lightSourceNum);
    ash::GameObject* toggle = AH ? AH->lightSourceToggleObj.Get() : nullptr;
    if (lightMode != LightMode::lit) {
        if (toggle) {
            // The number is checked against the sprites separately, as that list may be shorter
            // than the list of lights. If it does not fit, the toggle keeps its picture.
            if (auto* img = toggle->GetComponent<ash::Image>();
                img && ps->lightSourceNum >= 0 &&
                AH->lightSourceSprites.size() > static_cast<size_t>(ps->lightSourceNum)) {
                img->sprite = AH->lightSourceSprites[static_cast<size_t>(ps->lightSourceNum)];
                img->SetNativeSize();
            }
            toggle->SetActive(true);
        }
        if (ps->lightSource) ps->lightSource->SetActive(true);
        if (lightMode == LightMode::dark) {
            ps->isLightSourceOn = true;
            // The scene's directional light goes off, so that the carried light counts.
            if (AH) SetActive(AH->directionalLight.Get(), false);
        } else {
            // Neither lit nor dark: the light is in hand but off, and the toggle is greyed to 0.8
            // to show it.
            if (auto* img = toggle ? toggle->GetComponent<ash::Image>() : nullptr) img->color = ash::Color{0.8f, 0.8f, 0.8f, 1.0f};
            if (ps->lightSource) SetActive(ChildNamed(ps->lightSource.Get(), "Light"), false);
        }
    } else {
        SetActive(toggle, false);
    }
}

// Handles the frame in which a press begins. The checks run from the general to the specific, and
// the first one that claims the press ends it before `InfoRayCast`.
void GameManagerScript::Update() {
    if (!ash::Input::GetMouseButtonDown(0)) return;
    // This and the next line come before the interface checks, so a press on a button also puts
    // away the weapon buttons and the information panel.
    if (weaponButtonsAppeared && GMH) GMH->WeaponButtonsHideDelayed();
    if (GMH && GMH->infoMenuActive) GMH->ResetInfoMenu();
    if (ash::Input::touchCount() > 0) {
        ash::Touch t = ash::Input::GetTouch(0);
        // A touch has to be tested by its finger id; the call without an id further down covers
        // the mouse.
        if (t.phase == ash::TouchPhase::Began && ash::EventSystem::IsPointerOverGameObject(t.fingerId)) {
            ash::Debug::Log("Touched button and return");
            return;
        }
    }
    if (ash::EventSystem::IsPointerOverGameObject()) {
        ash::Debug::Log("Clicked on button and return");
        return;
    }
    // Stays true when there is no such button, so its absence does not block information taps.
    bool mainMenuInteractable = true;
    if (auto* b = AH && AH->mainMenuButton ? AH->mainMenuButton->GetComponent<ash::Button>() : nullptr)
        mainMenuInteractable = b->interactable;
    if (!isMenu && mainMenuInteractable && !weaponButtonsAppeared && !playerAttacked && GMH) GMH->InfoRayCast();
}

// Save operations.

std::optional<SaveClass> GameManagerScript::SaveGameFile() const { return store_.SaveGameFile(); }

bool GameManagerScript::SaveGame(std::string_view personage) {
    PersonageEquipment eq;
    // Without a controlled survivor the record is written with default equipment.
    if (PlayerScript* ps = ControlledPlayer()) eq = EquipmentOf(*ps);
    // The values are matched by position. Several share a type, so swapping two, such as coins and
    // score, would still compile and save them wrongly.
    SaveProgress progress{level, coins, score, noAds, isAlcohol, FBLiked, zombiesKilled};
    return store_.SaveGame(personage, progress, eq);
}

void GameManagerScript::SaveGameWithSaveClass(const SaveClass& save) const { store_.SaveGameWithSaveClass(save); }

void GameManagerScript::DeleteSave() const { store_.DeleteSave(); }

// Loads the record's equipment into the controlled survivor. The record is laid over what he has
// now, with `personage` choosing whose entries to use. The models, stats and weapon button are
// renewed last, because they have to match the equipment just applied.
void GameManagerScript::SetPersonageEquipment(const SaveClass& save) {
    PlayerScript* ps = ControlledPlayer();
    if (!ps) return;
    PersonageEquipment eq = EquipmentOf(*ps);
    SaveStore::SetPersonageEquipment(save, static_cast<int>(ps->personage), eq);
    ApplyEquipment(eq, *ps);
    ps->LoadHeadModel();
    ps->LoadBodyModel();
    ps->SetStats();
    ps->WeaponButtonSetup();
}

}  // namespace game
