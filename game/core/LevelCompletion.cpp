// The game manager's end of a level: the exit door, karma, coins, popups, broken doors and
// furniture, navigation rebuild requests and the random scattering of story items.
#include <algorithm>
#include <string>
#include <typeinfo>

#include "engine/anim/Animator.h"
#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/math/Quaternion.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/SphereCollider.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/audio/SoundManager.h"
#include "game/core/AssetsHolder.h"
#include "engine/nav/NavMeshAgent.h"
#include "game/core/GameManagerScript.h"
#include "game/persistence/GoogleSaveScript.h"
#include "game/core/NoisePropagation.h"
#include "game/humans/FightRecord.h"
#include "game/humans/HumanHost.h"
#include "game/humans/HumanScript.h"
#include "game/humans/Pickups.h"
#include "game/humans/PlayerScript.h"
#include "game/ui/GameMenuHandler.h"
#include "game/ui/Localization.h"
#include "game/world/RebakeScript.h"
#include "game/zombies/ZombieWorld.h"

namespace game {

namespace {

bool Contains(const std::string& s, std::string_view part) { return s.find(part) != std::string::npos; }

// Accepts a null parent and returns null when no child matches, so callers can chain lookups on an
// optional door or menu and test only the end result.
ash::GameObject* ChildNamed(ash::GameObject* g, std::string_view name) {
    if (!g) return nullptr;
    ash::Transform* t = g->transform()->Find(name);
    return t ? t->gameObject() : nullptr;
}

SoundManager* Sound() { return SoundManager::instance(); }

// An index past the end gives a null clip instead of an out-of-range read. Callers test the clip,
// so a level with a shorter sound list stays silent for the missing entries.
ash::AudioClipPtr ClipAt(const SoundManager::Clips& clips, size_t i) { return i < clips.size() ? clips[i] : nullptr; }

// Plays the one clip at a fixed index through RandomizeSfx, passing it as a single-entry list.
// Without a sound manager or a clip at that index it does nothing.
void PlayOne(const SoundManager::Clips& clips, size_t i, float volume) {
    SoundManager* sm = Sound();
    if (ash::AudioClipPtr c = ClipAt(clips, i); sm && c) sm->RandomizeSfx(volume, {c});
}

// Win music: the second music clip, quietly.
void PlayWinMusic() {
    if (SoundManager* sm = Sound())
        if (ash::AudioClipPtr c = ClipAt(sm->musicSounds, 1)) sm->PlayMusic(0.3f, c);
}

void ReleaseStick() {
    if (ash::GameObject* stick = ash::GameObject::Find("Canvas/FixedJoystick")) {
        // The stick lets go when it stops taking input for a moment.
        stick->SetActive(false);
        stick->SetActive(true);
    }
}

// Switches the animator on the shop button's image on and off. CoinCollect uses it to mark the
// time during which coins are being collected.
void SetPulse(bool on) {
    if (ash::GameObject* g = ash::GameObject::Find("Canvas/ShopMenuButton/Image"))
        if (auto* a = g->GetComponent<ash::Animator>()) a->SetEnabled(on);
}

}  // namespace

void GameManagerScript::NextLevelRoutine(ash::GameObject* door) { StartCoroutine(NextLevel(Obj(door))); }

// Runs the whole exit sequence: stop the survivor, turn to the handle, play the interaction, wait
// 1 s, make the noise, wait 2.33 s, then finish. One survivor goes straight to Win; with two
// players the rest is handed to DisappearToNextLevel.
ash::Routine GameManagerScript::NextLevel(Obj door) {
    // Ignores further calls while a door is already being opened. The flag has a second use: it is
    // tested again after each timed wait, so clearing it from elsewhere cancels the sequence.
    if (unlockingDoor) co_return;
    unlockingDoor = true;
    ash::Debug::Log("Start unlocking ExitDoor");
    disableInput = true;
    if (GMH) GMH->SetButtonsActive(false);
    ReleaseStick();
    PlayerScript* ps = ControlledPlayer();
    if (!ps || !door) {
        unlockingDoor = false;
        co_return;
    }
    // The survivor can be destroyed while the coroutine is suspended, so from here on it is held
    // by a checked reference and tested again after every wait.
    ash::Ref<PlayerScript> survivor(ps);
    if (ps->anim) {
        ps->anim->SetBool("isWalking", false);
        ps->anim->SetBool("isRunning", false);
    }

    // Turn to the handle, at most 5 rad/s.
    ash::GameObject* handle = ChildNamed(door.Get(), "Handle");
    // A door without a "Handle" child is faced at its own position instead.
    ash::Vector3 target = handle ? handle->transform()->position() : door->transform()->position();
    ash::Vector3 d = (target - ps->transform()->position()).normalized();
    d.y = 0;
    // With the survivor directly above or below the target, no horizontal direction is left to
    // look along, so the turn is skipped and the interaction starts at once.
    if (d.sqrMagnitude() > 1e-6f) {
        // Turns a little each frame until the facing is within 1 degree. At 60 frames a second a
        // step is 5/60 rad, about 4.8 degrees, so a half turn takes roughly 0.6 s.
        while (survivor && ash::Quaternion::Angle(survivor->transform()->rotation(), ash::Quaternion::LookRotation(d)) > 1.0f) {
            ash::Vector3 f = ash::Vector3::RotateTowards(survivor->transform()->forward(), d, 5.0f * ash::Time::deltaTime, 0.0f);
            survivor->transform()->SetRotation(ash::Quaternion::LookRotation(f));
            co_await ash::WaitForEndOfFrame{};
        }
    }
    if (!survivor) co_return;
    if (survivor->anim) survivor->anim->SetTrigger("interact B");
    co_await ash::WaitForSeconds{1.0f};

    // A grab clears the flag: a fight won quickly must not carry the sequence on to a win.
    if (!survivor || survivor->attacked || !unlockingDoor) co_return;
    if (SoundManager* sm = Sound()) PlayOne(sm->doorSounds, 7, 1.0f);
    // The noise is registered on the survivor, not on the door, and only once the first wait has
    // passed without a grab.
    ZombieWorld::Get().AddNoiseObjectToList(survivor->gameObject(), 0.8f);
    co_await ash::WaitForSeconds{2.33f};

    // The same test as after the first wait, because a grab during these 2.33 s must also keep the
    // door from counting as opened.
    if (!survivor || survivor->attacked || !unlockingDoor) co_return;
    exitDoorOpened = true;
    // Neither haveKey nor unlockingDoor is cleared on this path. DisappearToNextLevel reads
    // haveKey to tell the first survivor out from the last, and lowers unlockingDoor itself when
    // it ends.
    if (twoPlayers) {
        survivor->escaped = true;
        if (ash::GameObject* model = ChildNamed(door.Get(), "model")) model->SetActive(false);
        for (const char* c : {"CubeWhite", "CubeBlack"})
            if (ash::GameObject* g = ChildNamed(door.Get(), c))
                if (auto* r = g->GetComponent<ash::MeshRenderer>()) r->SetEnabled(true);
        DisappearToNextLevelRoutine(door.Get());
        co_return;
    }
    survivor->haveKey = false;
    unlockingDoor = false;
    Win();
}

// CountKarma runs before the menu is shown, so its text is already filled in when the menu
// appears. Each call books the karma again, so a level must be won only once.
void GameManagerScript::Win() {
    ash::Time::timeScale = 0.0f;
    PlayWinMusic();
    CountKarma();
    if (AH && AH->winMenuObj) AH->winMenuObj->SetActive(true);
}

void GameManagerScript::DisappearToNextLevelRoutine(ash::GameObject* door) {
    StartCoroutine(DisappearToNextLevel(Obj(door)));
}

// Moves the controlled survivor through the open door, then decides what follows: a survivor still
// holding the key hands over to the other one, and a survivor without it wins the level. Every way
// out lowers unlockingDoor so that the door can be used again.
ash::Routine GameManagerScript::DisappearToNextLevel(Obj door) {
    PlayerScript* ps = ControlledPlayer();
    if (!ps || !door) {
        unlockingDoor = false;
        co_return;
    }
    ash::Ref<PlayerScript> survivor(ps);
    // The main collider and the torso box go off before the scripted move, which carries the body
    // towards the doorway.
    if (ps->mainCollider) ps->mainCollider->SetEnabled(false);
    if (ps->torso)
        if (auto* box = ps->torso->GetComponent<ash::BoxCollider>()) box->SetEnabled(false);
    if (ps->anim) ps->anim->SetEnabled(false);
    if (SoundManager* sm = Sound())
        if (ash::AudioClipPtr c = ClipAt(sm->miscSounds, 6)) sm->PlaySingle(1.0f, c);

    // The survivor shrinks into the doorway over about a second.
    float timer = 1.0f;
    const ash::Vector3 start = ps->transform()->position();
    // The end point lies 1 m above the door's origin and 0.6 m along its forward direction.
    const ash::Vector3 end = door->transform()->position() + ash::Vector3(0, 1, 0) + door->transform()->forward() * 0.6f;
    while (timer > 0.1f && survivor) {
        timer -= ash::Time::deltaTime;
        survivor->transform()->SetLocalScale({timer, timer, timer});
        // The timer serves as both the scale and the share of the way still to go: at 1 the
        // survivor is at the start, at 0.5 half size and halfway. The loop stops near 0.1, after
        // about 0.9 s.
        survivor->transform()->SetPosition(end + (start - end) * timer);
        co_await ash::WaitForEndOfFrame{};
    }
    co_await ash::WaitForSeconds{0.8f};
    if (!survivor) {
        unlockingDoor = false;
        co_return;
    }

    if (survivor->haveKey) {
        // The first one out waits off the floor; the other must now reach the open door.
        survivor->haveKey = false;
        survivor->SetEnabled(false);
        survivor->transform()->SetPosition({-20.0f, 0.0f, 0.0f});
        // With playerIsDead set there is nobody to hand over to, so one survivor getting out still
        // ends in the lost menu.
        if (playerIsDead) {
            if (GMH) GMH->RestartMenuButton("lost");
        } else {
            // The other survivor is chosen by name: one whose name contains "Jason" hands over to
            // Emily, and any other hands over to Jason. Renaming these objects breaks the switch.
            std::string other = Contains(survivor->name(), "Jason") ? "Characters/PlayerEmily" : "Characters/PlayerJason";
            if (GMH)
                GMH->SwitchPlayers(other, true, true);
            else
                player = ash::GameObject::Find(other);
        }
    } else {
        Win();
    }
    unlockingDoor = false;
}

// Each listed person counts +1 if still tagged "human" and not dead, otherwise -1; a destroyed
// object also counts -1. Two alive and one dead give 1, shown as "+1" karma and "+1000" score.
void GameManagerScript::CountKarma() {
    // A level without karma people leaves the menu's text as it was.
    if (karmaPersonagesList.empty()) return;
    PlayerScript* ps = ControlledPlayer();
    int n = 0;
    for (const Obj& o : karmaPersonagesList) {
        ash::GameObject* g = o.Get();
        auto* h = g ? g->GetComponent<HumanScript>() : nullptr;
        int delta = (g && g->CompareTag("human") && h && !h->isDead) ? 1 : -1;
        n += delta;
        // The survivor's own karma takes every change, losses included, while the menu handler
        // further down is given only a positive total.
        if (ps) ps->karma += delta;
    }
    ash::GameObject* menu = AH ? AH->winMenuObj.Get() : nullptr;
    // The canvas's win menu names its line "KarmaText"; menus made before it use "Text".
    ash::GameObject* line = ChildNamed(menu, "KarmaText");
    if (!line) line = ChildNamed(menu, "Text");
    std::string prefix;
    ash::Text* t = line ? line->GetComponent<ash::Text>() : nullptr;
    if (n > 0) {
        prefix = "+";
        if (t) t->color = ash::Color(0.022f, 0.65f, 0.0f, 1.0f);
    } else if (n < 0 && t) {
        // A negative number brings its own minus sign, so only the colour is set here. A total of
        // zero keeps the text's existing colour and gets no sign.
        t->color = ash::Color(0.537f, 0.13f, 0.13f, 1.0f);
    }
    if (t)
        t->text = Txt("UI/Karma") + " " + prefix + std::to_string(n) + "\n" + Txt("UI/Score") + " " + prefix +
                  std::to_string(n * 1000);
    else
        ash::Debug::Log("CountKarma: the win menu has no karma text");
    // A loss of karma is shown but costs no score.
    if (n > 0 && GMH) GMH->karmaToAdd = n;
}

void GameManagerScript::CoinCollectRoutine(ash::GameObject* obj) {
    if (obj) StartCoroutine(CoinCollect(Obj(obj)));
}

// Expects a live pile; CoinCollectRoutine filters out null before starting it. The popup, the
// pick-up sound and the position are all taken from the pile, so it is destroyed only after those
// steps.
ash::Routine GameManagerScript::CoinCollect(Obj obj) {
    auto* pile = obj->GetComponent<EquipmentScript>();
    // The pile keeps its coin count in the bullets field, and an object without EquipmentScript is
    // worth 1. One time in five a bonus coin is added, so a pile of 3 pays 3 or 4.
    int count = pile ? pile->bullets : 1;
    if (ash::Random::value() < 0.2f) count += 1;
    TextPopup(4, obj.Get(), "+" + std::to_string(count) + "\n" + Txt("Speech/Coins"), ash::Color(1, 1, 0, 1));
    if (PlayerScript* ps = ControlledPlayer()) ps->PickUpSound(obj.Get());

    // Held as checked references because the coins may be gone by the time their turn comes in the
    // launch loop.
    std::vector<ash::Ref<ash::GameObject>> flying;
    ash::GameObject* tmpl = AH ? AH->collectedCoinTemplate.Get() : nullptr;
    const ash::Vector3 at = obj->transform()->position();
    for (int i = 0; i < count; ++i) {
        if (!tmpl) break;
        flying.emplace_back(ash::Instantiate(*tmpl, at, ash::Quaternion::Euler(70.0f, 0.0f, 0.0f)));
    }
    if (!tmpl) {
        // Without the flying coin the amount still reaches the counter.
        ash::Debug::Log("no collected-coin template; coins booked at once");
        coins += count;
        if (AH && AH->coinsText) AH->coinsText->text = std::to_string(coins);
    }
    ash::Destroy(obj.Get());
    SetPulse(true);
    // Coins are launched one after another, 0.3 s apart. When they fly, this routine leaves the
    // coins counter alone; it books the amount itself only when the template is absent.
    for (auto& c : flying) {
        if (c)
            if (auto* fly = c->GetComponent<CollectedCoinScript>()) fly->SetEnabled(true);
        co_await ash::WaitForSeconds{0.3f};
    }
    // Keeps the button pulsing after the last launch. For 3 coins that is 0.9 s of launches plus 4
    // s here, about 4.9 s in all.
    co_await ash::WaitForSeconds{static_cast<float>(count) + 1.0f};
    SetPulse(false);
}

// Copies the speech template with the given index under the canvas and starts it with the text and
// colour. An index outside the list is treated like a missing template: the text is logged and not
// shown.
void GameManagerScript::TextPopup(int number, ash::GameObject* obj, const std::string& text, const ash::Color& color) {
    ash::GameObject* canvas = ash::GameObject::Find("Canvas");
    ash::GameObject* tmpl = nullptr;
    if (AH && number >= 0 && static_cast<size_t>(number) < AH->speechTemplates.size())
        tmpl = AH->speechTemplates[static_cast<size_t>(number)].Get();
    if (!canvas || !obj || !tmpl) {
        ash::Debug::Log("TextPopup " + std::to_string(number) + ": no canvas, object or template; \"" + text + "\" not shown");
        return;
    }
    ash::GameObject* popup = ash::Instantiate(*tmpl, canvas->transform());
    ash::Camera* cam = ash::Camera::main();
    auto* rt = popup->GetComponent<ash::RectTransform>();
    if (cam && rt) {
        // This size stands in when the canvas has no RectTransform or its width is still zero;
        // otherwise the real canvas size is used for the projection.
        ash::Vector2 size{1080, 1920};
        if (auto* crt = canvas->GetComponent<ash::RectTransform>(); crt && crt->rect().width > 0)
            size = {crt->rect().width, crt->rect().height};
        // The popup is placed once, from where the object is now. Without a main camera or a
        // RectTransform it still appears, at the position copied from the template.
        ash::Vector3 p = noise::ScreenPos(obj, 1.1f, *cam, size);
        rt->anchoredPosition = {p.x, p.y};
    }
    popup->SetActive(true);
    if (auto* s = popup->GetComponent<TextPopupScript>())
        s->StartTextPopup(text, color);
    else
        ash::Debug::Log("TextPopup " + std::to_string(number) + ": the template has no TextPopupScript");
}

// Replaces the object with rubble at the same position and rotation, so the pose is read before
// the object is destroyed. The rubble removes itself after 4 s. Without a rubble template the
// object just disappears. Both callers check for null first.
void GameManagerScript::BreakInto(ash::GameObject* obj) {
    if (AH && AH->doorBreakRubble) {
        ash::GameObject* rubble =
            ash::Instantiate(*AH->doorBreakRubble, obj->transform()->position(), obj->transform()->rotation());
        // The particles get the level's ground as collision plane 0; if that object is not found
        // they keep the planes of the template.
        if (auto* ps = rubble->GetComponentInChildren<ash::ParticleSystem>())
            if (ash::GameObject* ground = ash::GameObject::Find("EnviromentStatic/Ground")) ps->SetCollisionPlane(0, ground->transform());
        ash::Destroy(rubble, 4.0f);
    }
    ash::Destroy(obj);
}

void GameManagerScript::DoorBreak(ash::GameObject* door) {
    if (!door) return;
    ash::Debug::Log("DoorBreak " + door->name);
    if (SoundManager* sm = Sound()) PlayOne(sm->doorSounds, 4, 1.0f);
    BreakInto(door);
}

void GameManagerScript::FurnitureBreak(ash::GameObject* furtinure) {
    if (!furtinure) return;
    // This refers to the name inside the object, so all use of it must come before BreakInto
    // destroys the furniture.
    const std::string& n = furtinure->name;
    ash::Debug::Log("FurnitureBreak " + n);
    if (SoundManager* sm = Sound()) {
        const auto& f = sm->furnitureSounds;
        // The first match wins, so the order matters: a name containing both "Kitchen" and "Table"
        // gets clip 11, not 10. A name that matches no branch breaks without a sound.
        if (Contains(n, "CabinetSmall") || Contains(n, "Kitchen")) {
            PlayOne(f, 11, 1.0f);
        } else if (Contains(n, "Table")) {
            PlayOne(f, 10, 1.0f);
        } else if (Contains(n, "Chair")) {
            // Only the clips that exist are collected, so RandomizeSfx gets one or two and is not
            // called with an empty list.
            SoundManager::Clips two;
            for (size_t i : {12u, 13u})
                if (auto c = ClipAt(f, i)) two.push_back(c);
            if (!two.empty()) sm->RandomizeSfx(0.35f, two);
        } else if (Contains(n, "HospitalBed") || Contains(n, "Stove") || Contains(n, "VendingMachine")) {
            PlayOne(f, 14, 0.6f);
        } else if (Contains(n, "MedicDevice") || Contains(n, "MorgueBed")) {
            PlayOne(f, 15, 0.7f);
        }
    }
    BreakInto(furtinure);
}

// Asks for a navigation rebuild from the service on this level's own surface, and falls back to
// the current RebakeScript if the surface is missing or carries none.
void GameManagerScript::CheckRebake() {
    RebakeScript* r = nullptr;
    if (ash::NavMeshSurface* s = navMeshSurface.Get()) r = s->gameObject()->GetComponent<RebakeScript>();
    if (!r) r = RebakeScript::current();
    if (!r) {
        ash::Debug::Log("CheckRebake: the level has no navigation rebuild service");
        return;
    }
    r->CheckRebake();
}

// Puts each object on a different random waypoint by drawing without replacement. The caller's
// waypoint list shrinks: 5 waypoints and 3 objects leave 2 entries in it. Objects beyond the
// number of waypoints are neither moved nor activated.
void GameManagerScript::RandomPlace(std::vector<Obj>& _waypoints, const std::vector<Obj>& objects) {
    const size_t k = std::min(_waypoints.size(), objects.size());
    if (k < _waypoints.size())
        ash::Debug::Log("RandomPlace: " + std::to_string(_waypoints.size()) + " waypoints for " +
                        std::to_string(objects.size()) + " objects; the extra waypoints stay unused");
    for (size_t i = 0; i < k; ++i) {
        // The upper bound is the current size, which drops by one each round, so every remaining
        // waypoint can be drawn.
        int pick = ash::Random::Range(0, static_cast<int>(_waypoints.size()));
        ash::GameObject* w = _waypoints[static_cast<size_t>(pick)].Get();
        ash::GameObject* o = objects[i].Get();
        if (w && o) {
            ash::Vector3 p = o->transform()->position();
            ash::Vector3 at = w->transform()->position();
            // Only x and z come from the waypoint. The object keeps its own height, so waypoints
            // may be set at any level above the floor.
            o->transform()->SetPosition({at.x, p.y, at.z});
            // A character's agent keeps its own place on the mesh: it is moved with the body, or
            // it pulls the body back to where it stood.
            if (auto* agent = o->GetComponent<ash::NavMeshAgent>()) agent->Warp({at.x, p.y, at.z});
        }
        // The waypoint is used up even if it or the object was null. An object drawn with a null
        // waypoint is still activated, at the place where it stood.
        _waypoints.erase(_waypoints.begin() + pick);
        if (o) o->SetActive(true);
    }
}

}  // namespace game

namespace game {

namespace {

// The people's way to the game manager's level-end operations once a level's manager is running;
// without one the built-in host's stand-ins do.
class ManagedHumanHost : public HumanHost {
public:
    // The manager is looked up on every call, not stored, so this host can be installed before a
    // level's manager exists and keeps working when the manager changes.
    void NextLevelRoutine(ash::GameObject* door) override {
        if (auto* gm = GameManagerScript::instance()) return gm->NextLevelRoutine(door);
        HumanHost::NextLevelRoutine(door);
    }
    void DisappearToNextLevelRoutine(ash::GameObject* door) override {
        if (auto* gm = GameManagerScript::instance()) return gm->DisappearToNextLevelRoutine(door);
        HumanHost::DisappearToNextLevelRoutine(door);
    }
    void CoinCollectRoutine(ash::GameObject* coinPile) override {
        if (auto* gm = GameManagerScript::instance()) return gm->CoinCollectRoutine(coinPile);
        HumanHost::CoinCollectRoutine(coinPile);
    }
    // Unlike the routines above, this has no fallback: without a manager or a menu handler the
    // call does nothing.
    void SetButtonsActive(bool on) override {
        if (auto* gm = GameManagerScript::instance(); gm && gm->GMH) gm->GMH->SetButtonsActive(on);
    }
    std::string Txt(const std::string& key) override { return game::Txt(key); }
};

}  // namespace

// A fight's bookings go to the level's menu handler (the earnings of the level) and the game manager
// (the saved kill count, the steered survivor's death).
class ManagedFightRecord : public FightRecord {
public:
    int ZombiesKilled() const override {
        if (auto* gm = GameManagerScript::instance()) return gm->zombiesKilled;
        return FightRecord::ZombiesKilled();
    }
    // Kills and score are added to the menu handler's pending amounts, not to the saved
    // zombiesKilled. ZombiesKilled therefore does not rise with this call while a handler is
    // present.
    void AddKill(int score) override {
        GameManagerScript* gm = GameManagerScript::instance();
        if (GameMenuHandler* gmh = gm ? gm->GMH.Get() : nullptr) {
            gmh->zombiesKilledToAdd += 1;
            gmh->scoreToAdd += score;
            return;
        }
        FightRecord::AddKill(score);
    }
    bool SignedIn() const override { return GoogleSaveScript::IsAuthenticated(); }
    // Reports the achievement as 100 percent complete. False means nobody was signed in and
    // nothing was sent; true means only that the report was handed over.
    bool ReportAchievement(const std::string& id) override {
        if (!GoogleSaveScript::IsAuthenticated()) return false;
        GoogleSaveScript::ReportProgress(id, 100.0);
        return true;
    }
    void OpenLostMenu() override {
        FightRecord::OpenLostMenu();
        GameManagerScript* gm = GameManagerScript::instance();
        if (!gm) return;
        // Set before the menu opens. DisappearToNextLevel reads this flag too, so a survivor who
        // gets out after this death does not hand control to the other one.
        gm->playerIsDead = true;
        if (GameMenuHandler* gmh = gm->GMH.Get()) gmh->RestartMenuButton("lost");
    }
};

void ConnectHumansToManager() {
    // A host or record a test or tool installed stays; only the built-in ones are replaced.
    HumanHost& h = HumanHost::Get();
    // typeid compares the exact class, so a derived host does not match. That also makes a
    // repeated call harmless, since the managed host installed the first time is left in place.
    if (typeid(h) == typeid(HumanHost)) HumanHost::Install(std::make_shared<ManagedHumanHost>());
    FightRecord& r = FightRecord::Get();
    if (typeid(r) == typeid(FightRecord)) FightRecord::Install(std::make_shared<ManagedFightRecord>());
}

}  // namespace game
