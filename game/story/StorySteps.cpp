/*
 * Supplies the shared steps from which the level scripts build their scenes: finding the managers,
 * freezing and placing people, showing help and dialogue, ending episodes, posing bodies and
 * blinking exits. A dialogue is opened by one of the two opening routines, spoken with LineRoutine
 * and closed by BeginSkip, a fade to dark and EndSkip, in that order. The routines take Managers
 * and objects by value, or a pointer to the caller's dialogue variable that must outlive them.
 * Objects may vanish while a routine waits, so most steps test their references again before use.
 */
#include "game/story/StorySteps.h"

#include <algorithm>
#include <cmath>

#include "engine/anim/Animator.h"
#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/math/Quaternion.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/FixedJoystick.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "game/core/AssetsHolder.h"
#include "game/core/GameManagerScript.h"
#include "game/humans/HumanScript.h"
#include "game/humans/NPCScript.h"
#include "game/persistence/PrefKeys.h"
#include "game/story/KeyDrop.h"
#include "game/ui/DialogScript.h"
#include "game/ui/GameMenuHandler.h"
#include "game/ui/Localization.h"
#include "game/zombies/ZombieScript.h"

namespace game::story {

namespace {

ash::Animator* AnimOf(ash::GameObject* g) { return g ? g->GetComponent<ash::Animator>() : nullptr; }

// The flat angle in radians between `from` and `to`.
float FlatAngle(ash::Vector3 from, ash::Vector3 to) {
    from.y = 0;
    to.y = 0;
    // A direction with no flat length has no heading; 0 makes TurnToRoutine treat the turn as
    // done, as when the target is straight overhead.
    if (from.magnitude() < 1e-5f || to.magnitude() < 1e-5f) return 0;
    float c = ash::Vector3::Dot(from.normalized(), to.normalized());
    // Rounding can push the dot product of two unit vectors just past 1, where acos gives NaN,
    // hence the clamp.
    return std::acos(std::clamp(c, -1.0f, 1.0f));
}

}  // namespace

Managers FindManagers() {
    Managers m;
    if (auto* g = ash::GameObject::Find("GameManager")) m.GMS = g->GetComponent<GameManagerScript>();
    if (auto* g = ash::GameObject::Find("Canvas/GameMenuHandler")) m.GMH = g->GetComponent<GameMenuHandler>();
    if (auto* g = ash::GameObject::Find("AssetsHolder")) m.AH = g->GetComponent<AssetsHolder>();
    // The surviving manager is the one that plays; the level's own copy hands over and goes.
    if (GameManagerScript* gm = GameManagerScript::instance()) m.GMS = gm;
    return m;
}

void PlaceAt(const Obj& who, const Obj& point, float yaw) {
    if (!who || !point) return;
    ash::Vector3 p = point->transform()->position();
    // Keeps the person's own height, so a waypoint may hang above or below the floor without
    // lifting or sinking anyone.
    p.y = who->transform()->position().y;
    who->transform()->SetPosition(p);
    who->transform()->SetRotation(ash::Quaternion::Euler(0, yaw, 0));
    // Leftover speed would carry the person off the mark after the jump.
    if (auto* rb = who->GetComponent<ash::Rigidbody>()) rb->SetVelocity(ash::Vector3::zero());
    if (ash::Animator* a = AnimOf(who.Get())) {
        a->SetBool("isWalking", false);
        a->SetBool("isRunning", false);
    }
}

void PlaceAtRandom(std::vector<Obj> waypoints, const std::vector<Obj>& objects) {
    if (waypoints.empty() && objects.empty()) return;
    GameManagerScript::RandomPlace(waypoints, objects);
}

ash::GameObject* Player(const Managers& m) { return m.GMS ? m.GMS->player.Get() : nullptr; }

FirstRun DecideFirstRun(bool hasHelp) {
    FirstRun f;
    // Read before the flag is set below. On a first visit with help available and not turned off,
    // helpDue and needSave are both true; on the next call the flag reads 1 and both are false.
    f.isCutSceneShowed = PrefKeys::isCutSceneShowed.Get() == 1;
    bool helpOff = hasHelp && PrefKeys::isHelpOff.Get() == 1;
    f.helpDue = hasHelp && !f.isCutSceneShowed && !helpOff;
    f.needSave = !f.isCutSceneShowed;
    PrefKeys::isCutSceneShowed.Set(1);
    return f;
}

void JoystickToBack() {
    // The first sibling is drawn first, so the other canvas children cover the joystick.
    if (auto* j = ash::GameObject::Find("Canvas/FixedJoystick")) j->transform()->SetAsFirstSibling();
}

void PrepareHelp(const Managers& m) {
    if (m.GMS) m.GMS->disableInput = true;
    if (m.GMH) m.GMH->SetButtonsActive(false);
    JoystickToBack();
}

ash::Routine HelpRoutine(Obj helpMenu) {
    co_await ash::WaitForSeconds{kHelpDelay};
    // Time stops after the delay, not before: WaitForSeconds counts game time and would never
    // finish at scale 0. CloseHelp sets the scale back to 1.
    ash::Time::timeScale = 0.0f;
    if (helpMenu) helpMenu->SetActive(true);
    else ash::Debug::Log("help panel missing: nothing to show");
}

void CloseHelp(const Managers& m, Obj helpMenu, ash::Ref<ash::Toggle> turnOffHelpToggle) {
    // A missing toggle counts as not ticked, so help stays on for later levels.
    const bool off = turnOffHelpToggle && turnOffHelpToggle->isOn();
    PrefKeys::isHelpOff.Set(off ? 1 : 0);
    PrefKeys::Flush();
    if (helpMenu) ash::Destroy(helpMenu.Get());
    if (m.GMH) m.GMH->SetButtonsActive(true);
    if (m.GMS) m.GMS->disableInput = false;
    ash::Time::timeScale = 1.0f;
}

void FreezePlayer(const Managers& m) {
    if (m.GMS) m.GMS->disableInput = true;
    if (auto* j = ash::GameObject::Find("Canvas/FixedJoystick"))
        if (auto* stick = j->GetComponent<ash::FixedJoystick>()) stick->Release();
    ash::GameObject* p = Player(m);
    if (ash::Animator* a = AnimOf(p)) {
        a->SetBool("isWalking", false);
        a->SetBool("isRunning", false);
    }
    // The capsule has no friction: with input off nothing else would stop a walking survivor.
    if (auto* rb = p ? p->GetComponent<ash::Rigidbody>() : nullptr) rb->SetVelocity(ash::Vector3::zero());
}

Obj MakeDialogMenu(const Managers& m) {
    ash::GameObject* tmpl = m.AH ? m.AH->dialogMenuTemplate.Get() : nullptr;
    ash::GameObject* canvas = ash::GameObject::Find("Canvas");
    if (!tmpl || !canvas) {
        ash::Debug::Log("no dialogue menu template or no \"Canvas\": the dialogue is not shown");
        return {};
    }
    ash::GameObject* menu = ash::Instantiate(*tmpl, canvas->transform());
    menu->name = "DialogMenu";
    // The menu starts hidden; the scene shows it with ShowDialogPanel when the talk begins.
    ShowDialogPanel(menu, false);
    return menu;
}

DialogScript* DialogOf(const Obj& dialogObj) { return dialogObj ? dialogObj->GetComponent<DialogScript>() : nullptr; }

void ShowDialogPanel(const Obj& dialogObj, bool on) {
    DialogScript* d = DialogOf(dialogObj);
    // Without a DialogScript or its panel, the whole dialogue object is switched instead.
    ash::GameObject* panel = d && d->dialogMenu ? d->dialogMenu.Get() : dialogObj.Get();
    if (panel) panel->SetActive(on);
}

// Opens a dialogue in the middle of a level, behind a fade. The new menu is written to the
// caller's variable so that a skip can find it. The panel is still hidden at the end, and the
// caller shows it.
ash::Routine OpenDialogueRoutine(Managers m, Obj* dialogObj, Obj skipButton) {
    if (m.GMH) m.GMH->SceneFadeOut(true, kFadeRate);
    co_await ash::WaitForSeconds{1.0f};
    if (!*dialogObj) *dialogObj = MakeDialogMenu(m);
    if (DialogScript* d = DialogOf(*dialogObj)) d->SetObjectsActive(false);
    if (skipButton) skipButton->SetActive(true);
    if (m.GMH) m.GMH->SceneFadeOut(false, kFadeRate);
    co_await ash::WaitForSeconds{1.0f};
}

// Opens a dialogue at level start, without a fade: it freezes the player after one frame, offers
// the skip button half a second later and shows the panel a second after that.
ash::Routine OpenStartDialogueRoutine(Managers m, Obj* dialogObj, Obj skipButton) {
    co_await ash::NextFrame{};
    FreezePlayer(m);
    if (!*dialogObj) *dialogObj = MakeDialogMenu(m);
    if (DialogScript* d = DialogOf(*dialogObj)) d->SetObjectsActive(false);
    co_await ash::WaitForSeconds{0.5f};
    if (skipButton) skipButton->SetActive(true);
    co_await ash::WaitForSeconds{1.0f};
    ShowDialogPanel(*dialogObj, true);
}

ash::Routine TurnToRoutine(Obj who, ash::Vector3 target, float rate) {
    const float done = kTurnDoneAngle * 3.14159265f / 180.0f;
    // Tested again after each frame, so the turn ends if the person is destroyed during it.
    while (who) {
        ash::Transform* t = who->transform();
        ash::Vector3 to = target - t->position();
        to.y = 0;
        float angle = FlatAngle(t->forward(), to);
        if (angle <= done) break;
        // The rate is in radians per second: 3 at a frame of 0.02 s gives 0.06 rad, about 3.4
        // degrees. The min keeps the last step from swinging past the target.
        float step = std::min(angle, rate * ash::Time::deltaTime);
        // The turn's sense: towards `to` the short way about y.
        ash::Vector3 f = t->forward();
        // Facing +z (0,0,1) with the target towards +x (1,0,0) gives 1*1 - 0*0 = 1, a positive
        // yaw; a target towards -x gives -1 and a negative one. Directly behind gives 0, which
        // counts as positive.
        float cross = f.z * to.x - f.x * to.z;
        float deg = step * 180.0f / 3.14159265f * (cross >= 0 ? 1.0f : -1.0f);
        t->SetRotation(ash::Quaternion::Euler(0, deg, 0) * t->rotation());
        co_await ash::NextFrame{};
    }
}

ash::Routine LineRoutine(Obj dialogObj, Obj speaker, std::string key, float wait) {
    if (DialogScript* d = DialogOf(dialogObj)) d->Dialog(speaker, Txt(key));
    // The wait runs even when no dialogue could be made, so the scene keeps its timing.
    co_await ash::WaitForSeconds{wait};
}

void StopTalking(const Obj& who) {
    if (ash::Animator* a = AnimOf(who.Get())) a->SetBool("isTalking", false);
}

void BeginSkip(Obj& skipButton, const Obj& dialogObj, const std::vector<Obj>& speakers) {
    if (skipButton) ash::Destroy(skipButton.Get());
    // Clears the caller's own reference, so a later BeginSkip finds no button to destroy.
    skipButton = {};
    ShowDialogPanel(dialogObj, false);
    for (const Obj& s : speakers) StopTalking(s);
}

// Ends what the opening routines began: the objects they switched off with SetObjectsActive(false)
// come back on. The caller's reference is not cleared here, so callers that keep it reset it
// themselves.
void EndSkip(const Obj& dialogObj) {
    if (DialogScript* d = DialogOf(dialogObj)) {
        d->SetObjectsActive(true);
        // The clone is reached through the component, so it has to go before the dialogue object
        // that holds the component.
        if (d->clone) ash::Destroy(d->clone.Get());
    }
    if (dialogObj) ash::Destroy(dialogObj.Get());
}

ash::Routine SkipFadeOutRoutine(Managers m) {
    if (m.GMH) m.GMH->SceneFadeOut(true, kFadeRate);
    co_await ash::WaitForSeconds{1.0f};
}

// Second half of a skip, run once the screen is dark. Input returns after the fade has had its
// second, so the player does not move unseen.
ash::Routine SkipCloseRoutine(Managers m, Obj dialogObj) {
    EndSkip(dialogObj);
    if (m.GMH) m.GMH->SceneFadeOut(false, kFadeRate);
    co_await ash::WaitForSeconds{1.0f};
    if (m.GMS) m.GMS->disableInput = false;
}

// Closes the dialogue but leaves the screen dark and input off, so the caller can move people
// unseen and then has to fade in and give control back.
ash::Routine CloseDialogueRoutine(Managers m, Obj* dialogObj, Obj* skipButton, std::vector<Obj> speakers) {
    BeginSkip(*skipButton, *dialogObj, speakers);
    co_await SkipFadeOutRoutine(m);
    EndSkip(*dialogObj);
    *dialogObj = {};
}

bool PlayerWithin(const Managers& m, const Obj& point, float distance) {
    ash::GameObject* p = Player(m);
    if (!p || !point) return false;
    const ash::Vector3 a = p->transform()->position(), b = point->transform()->position();
    // Height is left out and the edge counts as inside: 3 m along x and 4 m along z is 5 m, within
    // a distance of 5.
    return std::hypot(a.x - b.x, a.z - b.z) <= distance;
}

ash::Routine EpisodeCaptionRoutine(ash::Ref<ash::Text> episodeText, int episode) {
    // Waits a frame before writing the caption, so text set during the level's first frame does
    // not replace it.
    co_await ash::NextFrame{};
    if (episodeText) episodeText->text = Txt("UI/EpisodeNum", episode);
}

void ShowEpisodeEnd(const Managers& m, int episode) {
    // Stops the game before looking for the menu, so the episode ends even when there is no menu
    // to show.
    ash::Time::timeScale = 0.0f;
    ash::GameObject* menu = m.AH ? m.AH->winMenuObj.Get() : nullptr;
    if (!menu) {
        ash::Debug::Log("no \"Canvas/WinMenu\": the episode ends without its menu");
        return;
    }
    menu->SetActive(true);
    if (ash::Transform* t = menu->transform()->Find("Text"))
        if (auto* text = t->gameObject()->GetComponent<ash::Text>()) text->text = Txt("UI/EpisodeComplete", episode);
}

void PoseDead(ash::GameObject* body) {
    // Starts the death clip at normalized time 1, its end, so the body already lies down instead
    // of falling in view.
    if (ash::Animator* a = AnimOf(body)) a->Play("Death C old", 0, 1.0f);
    // A body lies still and is no one to grab: no capsule in the way, nothing to fall through.
    if (auto* h = body ? body->GetComponent<HumanScript>() : nullptr) {
        h->isDead = true;
        if (auto* c = h->mainCollider.Get()) c->SetEnabled(false);
        // With the collider off, gravity would pull the body through the floor, so it is made
        // kinematic as well.
        if (auto* rb = body->GetComponent<ash::Rigidbody>()) rb->SetKinematic(true);
    }
}

void PoseZombieCorpse(const Managers& m, ash::GameObject* zombie) {
    if (!zombie) return;
    if (ash::Animator* a = AnimOf(zombie)) a->Play("Death A immediate", 0, 1.0f);
    if (m.GMS) {
        auto& list = m.GMS->zombieList;
        // Removes each entry for this zombie, duplicates included, so code that walks the list no
        // longer meets the corpse.
        list.erase(std::remove_if(list.begin(), list.end(), [&](const Obj& z) { return z.Get() == zombie; }), list.end());
    }
    if (auto* z = zombie->GetComponent<ZombieScript>()) z->SetEnabled(false);
}

void MarkJustKilled(ash::GameObject* human, int skin) {
    auto* h = human ? human->GetComponent<HumanScript>() : nullptr;
    if (!h) return;
    h->SetDeadSkin(skin, false);
    h->InstantiateHealthbar();
    h->fightFill = 0.0f;
    // The images are read after InstantiateHealthbar, and each is tested before use.
    if (auto* fill = h->lifeFillImage.Get()) fill->fillAmount = 0.0f;
    Managers m = FindManagers();
    if (auto* img = h->emojiImage.Get()) {
        // Index 3 needs at least four sprites; with fewer the old picture stays, though it is
        // still enlarged.
        if (m.AH && m.AH->emojiSprites.size() > 3) img->sprite = m.AH->emojiSprites[3];
        img->transform()->SetLocalScale({1.2f, 1.2f, 1.2f});
    }
}

// Shows a pulsing key above the carrier, then waits for its death and drops the real key. The
// picture and the drop are independent: with no template the hint is left out and the wait goes
// on.
ash::Routine KeyCarrierHintRoutine(Obj carrier, float delay, bool follow) {
    co_await ash::WaitForSeconds{delay};
    Managers m = FindManagers();
    // The conditional yields a temporary vector, which this reference keeps alive across the waits
    // below.
    const auto& templates = m.AH ? m.AH->pickUpObjTemplates : std::vector<Obj>{};
    ash::GameObject* tmpl = templates.empty() ? nullptr : templates[0].Get();
    if (tmpl && carrier) {
        const ash::Vector3 above{0, 2, 0};
        Obj hint = ash::Instantiate(*tmpl, carrier->transform()->position() + above, ash::Quaternion::identity());
        // A picture, not a pickup: nothing in it may be taken.
        for (ash::Collider* c : hint->GetComponentsInChildren<ash::Collider>()) c->SetEnabled(false);
        hint->SetActive(true);
        // With `follow` off the hint stays where the carrier stood when it was made.
        auto place = [&] {
            if (follow && carrier && hint) hint->transform()->SetPosition(carrier->transform()->position() + above);
        };
        float s = 1.0f;
        // Each pulse grows from 1 to 2 and shrinks back at 6 per second, about a third of a
        // second, so four take some 1.3 seconds.
        for (int pulse = 0; pulse < 4 && hint; ++pulse) {
            for (; s < 2.0f && hint; s += 6.0f * ash::Time::deltaTime) {
                hint->transform()->SetLocalScale({s, s, s});
                place();
                co_await ash::NextFrame{};
            }
            // Caps the overshoot: at 0.02 s a frame the growth goes 1.96, 2.08, and shrinking
            // starts from 2. The low end is not capped, so the next pulse may begin slightly under
            // 1.
            for (s = std::min(s, 2.0f); s > 1.0f && hint; s -= 6.0f * ash::Time::deltaTime) {
                hint->transform()->SetLocalScale({s, s, s});
                place();
                co_await ash::NextFrame{};
            }
        }
        // Fades the hint by size at 1 per second, about a second from full size to nothing.
        for (; s > 0.0f && hint; s -= ash::Time::deltaTime) {
            hint->transform()->SetLocalScale({s, s, s});
            place();
            co_await ash::NextFrame{};
        }
        if (hint) ash::Destroy(hint.Get());
    }
    auto dead = [carrier] {
        // A destroyed carrier ends the wait, or this routine would never finish; the check after
        // the pause then drops no key. A carrier without a ZombieScript does not count as dead
        // while it exists.
        if (!carrier) return true;
        auto* z = carrier->GetComponent<ZombieScript>();
        return z && z->isDead;
    };
    co_await ash::WaitUntil{dead};
    co_await ash::WaitForSeconds{2.0f};
    if (carrier) DropKeyAtZombie(carrier.Get());
}

ash::Routine ExitMatBlinkRoutine(Obj exitMat) {
    co_await ash::WaitForSeconds{1.5f};
    auto* r = exitMat ? exitMat->GetComponent<ash::MeshRenderer>() : nullptr;
    if (!r || !r->material) co_return;
    const ash::Color remembered = r->material->color;
    // Keeps the mat's own alpha, so blinking changes the colour but not the transparency.
    const ash::Color red(1, 0, 0, remembered.a);
    for (int blink = 0; blink < 8; ++blink) {
        // The counter rises by 7 per second, so each colour holds for about a seventh of a second
        // and eight blinks take roughly 2.3 seconds.
        for (float t = 0; t < 1.0f; t += 7.0f * ash::Time::deltaTime) {
            // `r` is a raw pointer owned by the mat, so the mat must be tested first: if it was
            // destroyed during a wait, `r` is not touched.
            if (exitMat && r->material) r->material->color = red;
            co_await ash::NextFrame{};
        }
        for (float t = 1.0f; t > 0.0f; t -= 7.0f * ash::Time::deltaTime) {
            if (exitMat && r->material) r->material->color = remembered;
            co_await ash::NextFrame{};
        }
    }
    if (exitMat && r->material) r->material->color = remembered;
}

ash::Routine ExitSignBlinkRoutine(Obj sign) {
    co_await ash::WaitForSeconds{0.7f};
    for (int blink = 0; blink < 6 && sign; ++blink) {
        sign->SetActive(true);
        for (float t = 0; t < 1.0f; t += 7.0f * ash::Time::deltaTime) co_await ash::NextFrame{};
        // The sign may have been destroyed while it was lit, so it is tested again before being
        // switched off.
        if (!sign) co_return;
        sign->SetActive(false);
        for (float t = 1.0f; t > 0.0f; t -= 7.0f * ash::Time::deltaTime) co_await ash::NextFrame{};
    }
    // Each blink ends dark, so the sign is switched on once more and stays lit. With the opening
    // pause, the routine lasts about 2.4 seconds.
    if (sign) sign->SetActive(true);
}

}  // namespace game::story
