/*
 * Opens the level inside a lift without power and later plays a monologue over a body. Awake marks
 * the lift busy, Start puts the player into the cabin, and MainRoutine makes him drop his melee
 * weapon, pry the doors apart and, once he comes near the first body, speak. The caption and the
 * silencer watch run beside it as coroutines of their own, which is why the skip stops only the
 * one kept in cor_. SkipRoutine closes the monologue whether it was skipped or heard to the end.
 */
#include "game/story/CutSceneScript41.h"

#include <cmath>
#include <string>

#include "engine/anim/Animator.h"
#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/core/Transform.h"
#include "engine/math/Color.h"
#include "engine/math/Quaternion.h"
#include "engine/physics/Rigidbody.h"
#include "engine/ui/Text.h"
#include "game/audio/SoundManager.h"
#include "game/core/AssetsHolder.h"
#include "game/core/GameManagerScript.h"
#include "game/humans/Pickups.h"
#include "game/humans/PlayerScript.h"
#include "game/persistence/PrefKeys.h"
#include "game/ui/DialogScript.h"
#include "game/ui/GameMenuHandler.h"
#include "game/ui/Localization.h"
#include "game/story/StoryElevator.h"
#include "game/world/ElevatorScript.h"
#include "game/zombies/ZombieScript.h"

namespace game {

ASH_DEFINE_COMPONENT(CutSceneScript41)

void CutSceneScript41::Reflect(ash::TypeInfo& t) {
    ash::TypeBuilder<CutSceneScript41>(t)
        .Field("elevator", &CutSceneScript41::elevator)
        .Field("deads", &CutSceneScript41::deads)
        .Field("weaponPosT", &CutSceneScript41::weaponPosT)
        .Field("crowbar", &CutSceneScript41::crowbar)
        .Field("BillRevolver", &CutSceneScript41::BillRevolver)
        .Field("skipCutSceneButton", &CutSceneScript41::skipCutSceneButton)
        .Field("joystick", &CutSceneScript41::joystick)
        .Field("episodeText", &CutSceneScript41::episodeText)
        .Event("SkipButton", &CutSceneScript41::SkipButton);
}

namespace {

ash::Vector3 At(const ash::Ref<ash::GameObject>& g) { return g ? g->transform()->position() : ash::Vector3::zero(); }

// Only x and z count: (1, 0, 1) and (4, 5, 5) are 5 m apart.
float Flat(ash::Vector3 a, ash::Vector3 b) { return std::hypot(a.x - b.x, a.z - b.z); }

// Pickup templates of the melee weapons he may have carried down, by the registry's numbering.
int MeleePickupIndex(const std::string& weapon) {
    if (weapon == "Wrench") return 16;
    if (weapon == "Crowbar") return 17;
    if (weapon == "BaseballBat") return 18;
    if (weapon == "Lucy") return 25;
    return -1;
}

}  // namespace

void CutSceneScript41::Awake() {
    m_ = story::FindManagers();
    story::DecideFirstRun(false);
    // The cabin has no power: it answers neither its call area nor its button. It stays owned by
    // this level, so its triggers leave it alone while he pries the doors apart.
    // Nor is it a way on: no exit sign over it.
    if (ElevatorScript* e = story::ElevatorOf(elevator)) {
        e->isBusy = true;
        e->haveExit = false;
    }
    else ash::Debug::Log("CutSceneScript41: no elevator; the doors are not pried open");
}

void CutSceneScript41::Start() {
    for (const Obj& d : deads) story::PoseDead(d.Get());
    // The key holds the rounds that level 40 saved at Bill's death, so 4 saved there means 4 in
    // the revolver found here.
    if (BillRevolver)
        if (auto* eq = BillRevolver->GetComponent<EquipmentScript>()) eq->bullets = PrefKeys::shadersQuality.Get();
    if (crowbar) crowbar->SetActive(false);
    PlaceInCabin();
    cor_ = StartCoroutine(MainRoutine());
    StartCoroutine(story::EpisodeCaptionRoutine(episodeText, 3));
    // Started only when level 40 saved the silencer as present; otherwise taking the revolver
    // brings no silencer from here.
    if (PrefKeys::shadersQuality2.Get() == 1) StartCoroutine(SilencerWatch());
}

// The map draws him in front of the cabin (where the level check walks from); he arrives inside it,
// facing the shut doors.
void CutSceneScript41::PlaceInCabin() {
    ElevatorScript* e = story::ElevatorOf(elevator);
    ash::GameObject* p = story::Player(m_);
    if (!e || !p) return;
    ash::Transform* lift = e->transform();
    // kCabinSpot is in the lift's own space, so it follows the lift wherever the map puts it; the
    // height is then forced to the floor at y 0.
    ash::Vector3 at = lift->TransformPoint(kCabinSpot);
    at.y = 0;
    p->transform()->SetPosition(at);
    // The way out is the lift's own minus z: he faces world minus z in an unturned lift and plus z
    // in one turned by 180 degrees about y.
    ash::Vector3 out = lift->rotation() * ash::Vector3{0, 0, -1};
    p->transform()->SetRotation(ash::Quaternion::LookRotation(out));
    // Speed from before the move would otherwise carry him on from the new spot.
    if (auto* rb = p->GetComponent<ash::Rigidbody>()) rb->SetVelocity(ash::Vector3::zero());
}

// Moves door 0 to minus and door 1 to plus along their local x, from wherever they stand, so calls
// add up: 0.1 and then 0.2 widen the gap by 0.6 in all. A missing door is passed over.
void CutSceneScript41::PryDoors(float metres) {
    ElevatorScript* e = story::ElevatorOf(elevator);
    if (!e) return;
    for (int i = 0; i < 2; ++i) {
        ash::GameObject* door = e->doors[static_cast<size_t>(i)].Get();
        if (!door) continue;
        ash::Vector3 p = door->transform()->localPosition();
        p.x += i == 0 ? -metres : metres;
        door->transform()->SetLocalPosition(p);
    }
}

ash::Routine CutSceneScript41::MainRoutine() {
    // Input and buttons stay off until the third pull is done, so that he cannot walk away from
    // the doors while he works; both come back together.
    if (m_.GMS) m_.GMS->disableInput = true;
    if (m_.GMH) m_.GMH->SetButtonsActive(false);
    co_await ash::WaitForSeconds{1.0f};
    ash::GameObject* p = story::Player(m_);
    PlayerScript* ps = p ? p->GetComponent<PlayerScript>() : nullptr;
    if (ps) {
        if (m_.GMH) m_.GMH->WeaponButton(0);
        ps->weapon = HumanScript::Weapon::Fist;
        // Read before weapons[0] is overwritten with "Fist" below. A carried "Crowbar" gives 17,
        // and that template is what he leaves behind.
        const int index = MeleePickupIndex(ps->weapons[0]);
        // The conditional yields a temporary, which the const reference keeps alive to the end of
        // this block. Without a registry it is an empty list, and the range test below turns every
        // index down.
        const auto& templates = m_.AH ? m_.AH->pickUpObjTemplates : std::vector<Obj>{};
        if (index >= 0 && index < static_cast<int>(templates.size()) && templates[static_cast<size_t>(index)]) {
            ash::GameObject* env = ash::GameObject::Find("Enviroment");
            ash::GameObject* dropped = ash::Instantiate(*templates[static_cast<size_t>(index)].Get(), env ? env->transform() : nullptr);
            dropped->transform()->SetPosition(weaponPosT ? At(weaponPosT) : p->transform()->position());
            dropped->SetActive(true);
        }
        ps->weapons[0] = "Fist";
        ps->SetWeaponType();
    }
    // He faces the seam of the doors while he works at it.
    if (ElevatorScript* e = story::ElevatorOf(elevator); e && p && e->doors[0] && e->doors[1]) {
        ash::Vector3 seam = (At(e->doors[0]) + At(e->doors[1])) * 0.5f;
        ash::Vector3 to = seam - p->transform()->position();
        to.y = 0;
        // Within 1 mm of the seam there is no direction to normalise, so he keeps his rotation.
        if (to.magnitude() > 1e-3f) p->transform()->SetRotation(ash::Quaternion::LookRotation(to.normalized()));
    }
    if (crowbar) crowbar->SetActive(true);
    co_await ash::WaitForSeconds{0.6f};
    ash::Animator* anim = ps ? ps->anim.Get() : nullptr;
    if (anim) anim->SetBool("isInteracting", true);
    co_await ash::WaitForSeconds{0.7f};
    if (ElevatorScript* e = story::ElevatorOf(elevator)) e->PlayElevatorSound(5);
    co_await ash::WaitForSeconds{1.2f};
    PryDoors(kPry[0]);
    co_await ash::WaitForSeconds{kPryPause[0]};
    PryDoors(kPry[1]);
    co_await ash::WaitForSeconds{kPryPause[1]};
    PryDoors(kPry[2]);
    // Called after the last pull, so that it finds the doors where they will stay.
    if (m_.GMS) m_.GMS->CheckRebake();
    ps = p ? p->GetComponent<PlayerScript>() : nullptr;
    if (ps && ps->anim) ps->anim->SetBool("isInteracting", false);
    if (crowbar) crowbar->SetActive(false);
    if (m_.GMS) m_.GMS->disableInput = false;
    if (m_.GMH) m_.GMH->SetButtonsActive(true);

    // The doors are open and input is back by now; without a first body only the monologue is left
    // out.
    if (deads.empty() || !deads[0]) co_return;
    co_await ash::WaitUntil{[this] {
        ash::GameObject* pl = story::Player(m_);
        return pl && Flat(pl->transform()->position(), At(deads[0])) <= kBodyReach;
    }};
    // With a zombie on his heels there is no time for words, now or later.
    if (m_.GMS)
        for (const Obj& z : m_.GMS->zombieList) {
            auto* zs = z ? z->GetComponent<ZombieScript>() : nullptr;
            // Dead zombies and those in other states do not count. Returning here ends the routine
            // for good, so coming back to the body later starts nothing.
            if (zs && !zs->isDead &&
                (zs->state == ZombieScript::State::checkPos || zs->state == ZombieScript::State::chase)) {
                monologueCancelled = true;
                co_return;
            }
        }
    co_await ash::NextFrame{};
    story::FreezePlayer(m_);
    if (m_.GMH) m_.GMH->SceneFadeOut(true, story::kFadeRate);
    co_await ash::WaitForSeconds{1.0f};
    co_await story::TurnToRoutine(story::Player(m_), At(deads[0]));
    if (!dialogObj) dialogObj = story::MakeDialogMenu(m_);
    if (DialogScript* d = story::DialogOf(dialogObj)) d->SetObjectsActive(false);
    if (m_.GMH) m_.GMH->SceneFadeOut(false, story::kFadeRate);
    co_await ash::WaitForSeconds{1.0f};
    if (skipCutSceneButton) skipCutSceneButton->SetActive(true);
    co_await ash::WaitForSeconds{1.5f};
    story::ShowDialogPanel(dialogObj, true);
    Obj player = story::Player(m_);
    co_await story::LineRoutine(dialogObj, player, "Dialog7/Jason1", 5.0f);
    co_await story::LineRoutine(dialogObj, player, "Dialog7/Jason2", 11.0f);
    co_await story::LineRoutine(dialogObj, player, "Dialog7/Jason3", 7.0f);
    co_await SkipRoutine();
}

// Only the monologue stops: the silencer watch and the caption go on.
void CutSceneScript41::SkipButton() {
    // SkipRoutine sets this flag itself, so a press is also turned away once the monologue has
    // reached its own end, and the closing fade does not run twice.
    if (skipping_) return;
    StopCoroutine(cor_);
    StartCoroutine(SkipRoutine());
}

ash::Routine CutSceneScript41::SkipRoutine() {
    skipping_ = true;
    story::BeginSkip(skipCutSceneButton, dialogObj, {story::Player(m_)});
    if (m_.GMH) m_.GMH->SceneFadeOut(true, story::kFadeRate);
    co_await ash::WaitForSeconds{1.0f};
    // Given back only after the second of fading out, and needed on both paths: a skipped
    // MainRoutine has no later step that would do it.
    if (m_.GMS) m_.GMS->disableInput = false;
    story::EndSkip(dialogObj);
    dialogObj = {};
    if (m_.GMH) m_.GMH->SceneFadeOut(false, story::kFadeRate);
    co_await ash::WaitForSeconds{1.0f};
}

ash::Routine CutSceneScript41::SilencerWatch() {
    // The reference turns null when the revolver's object is gone, which is taken as the player
    // having picked it up. If it was never set, the wait ends at once.
    co_await ash::WaitUntil{[this] { return !BillRevolver; }};
    co_await ash::WaitForSeconds{1.0f};
    ash::GameObject* p = story::Player(m_);
    auto* ps = p ? p->GetComponent<PlayerScript>() : nullptr;
    if (!ps) co_return;
    ps->PickUpSound(p);
    if (m_.GMS) m_.GMS->TextPopup(3, p, Txt("Equip/RevolverSilencer"), ash::Color(0.0f, 0.0f, 0.7f, 1.0f));
    ps->haveMagnumSilencer = true;
}

}  // namespace game
