/*
 * Runs a survivor whom the stick can steer. Physics steps turn the stick into velocity and facing,
 * while trigger contacts turn what is touched into a key, an exit, a coin, wear, a weapon, cola or
 * a light. Wear and weapons go into the survivor's slots, derived figures are recalculated and
 * shown models switched, and an item given up can stay behind in the same pickup object. The
 * weapons list is shared by these steps: slot 0 is melee, 1 the revolver, 2 the shotgun, and Start
 * must size it before contacts index it. Coroutines release canMove, equipmentTaken and noKeyPopup
 * after a wait.
 */
#include "game/humans/PlayerScript.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "engine/anim/Animator.h"
#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/core/Input.h"
#include "engine/core/Reflect.h"
#include "engine/core/Time.h"
#include "engine/math/Mathf.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/ui/Button.h"
#include "engine/ui/FixedJoystick.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/humans/HumanHost.h"
#include "game/humans/Pickups.h"

namespace game {

ASH_DEFINE_COMPONENT(PlayerScript)

void PlayerScript::Reflect(ash::TypeInfo& t) {
    HumanScript::Reflect(t);
    ash::TypeBuilder<PlayerScript>(t)
        .Field("personage", &PlayerScript::personage)
        .Field("haveKey", &PlayerScript::haveKey)
        .Field("notControlled", &PlayerScript::notControlled)
        .Field("weapons", &PlayerScript::weapons)
        .Field("karma", &PlayerScript::karma)
        .Field("cola", &PlayerScript::cola)
        .Field("lightSourceNum", &PlayerScript::lightSourceNum)
        .Field("haveMagnumSilencer", &PlayerScript::haveMagnumSilencer)
        .Field("haveShotgunSilencer", &PlayerScript::haveShotgunSilencer)
        .Field("noRun", &PlayerScript::noRun)
        .Event("ThrowAnimation", &PlayerScript::ThrowAnimation)
        .Event("ThrowAnimDone", &PlayerScript::ThrowAnimDone);
}

namespace {

bool Contains(const std::string& s, std::string_view part) { return s.find(part) != std::string::npos; }

std::string Lower(std::string s) {
    // The cast to unsigned char matters because std::tolower is undefined for negative values
    // other than EOF, which a plain char above 127 can give.
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// An object by its scene path, switched on or off (only the root must be on).
ash::GameObject* FindAny(std::string_view path) {
    // For "Canvas/WeaponButton/BulletsValue" the root looked up is "Canvas" and the remainder is
    // resolved through its transform. Without a slash, substr(0, npos) is the whole path and the
    // root itself is the result.
    size_t slash = path.find('/');
    ash::GameObject* root = ash::GameObject::Find(path.substr(0, slash));
    if (!root || slash == std::string_view::npos) return root;
    ash::Transform* t = root->transform()->Find(path.substr(slash + 1));
    return t ? t->gameObject() : nullptr;
}

void SetTextAt(const char* path, const std::string& text) {
    if (auto* g = FindAny(path))
        if (auto* t = g->GetComponent<ash::Text>()) t->text = text;
}

void Show(const ash::Ref<ash::GameObject>& obj, bool on) {
    if (auto* g = obj.Get()) g->SetActive(on);
}

// Finds a child by name among all children, switched on or off.
ash::GameObject* ChildNamed(ash::Transform* parent, const std::string& name) {
    if (!parent) return nullptr;
    for (ash::Transform* c : parent->children())
        if (c->gameObject()->name == name) return c->gameObject();
    return nullptr;
}

// The copy of a model template placed as the pickup's child at its origin.
void AddModel(ash::GameObject* pickup, const ash::Ref<ash::GameObject>& model) {
    // An empty reference adds nothing, so callers can pass the result of At without checking it
    // first.
    if (ash::GameObject* t = model.Get()) {
        ash::GameObject* m = ash::Instantiate(*t, pickup->transform());
        m->transform()->SetLocalPosition(t->transform()->localPosition());
        m->transform()->SetLocalRotation(t->transform()->localRotation());
    }
}

// An index past the end gives an empty reference, so a shorter asset list leads to a missing model
// and not to a read out of bounds.
ash::Ref<ash::GameObject> At(const std::vector<ash::Ref<ash::GameObject>>& v, size_t i) {
    return i < v.size() ? v[i] : ash::Ref<ash::GameObject>{};
}

const ash::Color kInfoBlue(0, 0, 0.7f, 1);

// Levels name the survivors' and pickups' types; programs that build levels may not install the
// humans first, so the types are registered when the program starts.
const bool kTypesRegistered = (RegisterHumanTypes(), true);

}  // namespace

// Slot 0 decides the weapon; an empty list or a name that ParseWeapon doesn't know ends in the
// bare fist.
PlayerScript::Weapon PlayerScript::FallbackWeapon() const {
    if (!weapons.empty())
        if (auto w = ParseWeapon(weapons[0])) return *w;
    return Weapon::Fist;
}

void PlayerScript::Awake() {
    // The three survivors share two prefabs; the scene object's name tells who this is.
    const std::string& n = name();
    // This must come before LoadHeadModel, which passes personage on to choose the head. A name
    // with none of the three parts leaves the value as it was.
    if (n.find("Emily") != std::string::npos) personage = Personage::Emily;
    else if (n.find("Bill") != std::string::npos) personage = Personage::Bill;
    else if (n.find("Jason") != std::string::npos) personage = Personage::Jason;
    HumanScript::Awake();
    // The prefab is dressed in the model library's defaults; the survivor shows what he wears
    // from the first frame (a fresh game: underpants, no hat), and the save's equipment, applied
    // at level start, switches the models again.
    LoadHeadModel();
    LoadBodyModel();
}

void PlayerScript::Start() {
    rb = GetComponent<ash::Rigidbody>();
    if (auto* g = ash::GameObject::Find("Canvas/FixedJoystick")) fixedJoystick = g->GetComponent<ash::FixedJoystick>();
    // Pickups index slots 0 to 2 without a bounds check, so a shorter list is padded here with
    // empty names.
    if (weapons.size() < 3) weapons.resize(3);
}

ash::Vector2 PlayerScript::StickAxes() const {
    // The stick takes the arrow and WASD keys itself on desktops.
    if (auto* j = fixedJoystick.Get()) return {j->Horizontal(), j->Vertical()};
    // Without a stick on the canvas an input replay still steers.
    ash::Vector2 o;
    if (ash::Input::stickOverride(o)) return o;
    return {0, 0};
}

// The stick's strength selects walking or running, but the direction is normalized, so within one
// gait the speed is constant. Being attacked or held by an animation brakes the body; disabled
// input or a survivor who isn't controlled returns early and leaves the velocity untouched.
void PlayerScript::FixedUpdate() {
    HumanHost& host = HumanHost::Get();
    if (host.DisableInput() || notControlled) return;
    ash::Vector2 stick = StickAxes();
    float vertical = stick.y, horizontal = stick.x;
    // Pushing the stick after an animation has finished is what frees the survivor. The routine
    // clears animDone at its start, which makes this test fail on later steps and keeps a second
    // release from being started.
    if (!canMove && animDone && (vertical != 0 || horizontal != 0)) StartCoroutine(EndAnimationRoutine());
    ash::Rigidbody* body = rb.Get();
    if (attacked || !canMove) {
        Brake(body);
        return;
    }

    ash::Animator* a = anim.Get();
    ash::Vector3 direction = (ash::Vector3::forward() * vertical + ash::Vector3::right() * horizontal).normalized();
    float step = ash::Time::fixedDeltaTime;
    // Either axis beyond 0.5 means running, unless noRun sends it to the walking branch. A
    // diagonal push of (0.4, 0.4) still walks, though its length is about 0.57.
    if ((std::fabs(vertical) > 0.5f || std::fabs(horizontal) > 0.5f) && !noRun) {
        if (a) a->SetBool("isRunning", true);
        // The velocity contains the fixed step as a factor, so changing the physics rate changes
        // the survivor's speed. With a 0.02 s step, step * 75 is 1.5: a speed of 2 gives 3 when
        // walking and 6 when running.
        if (body) body->SetVelocity(direction * (speed * 2) * step * 75);
    } else if (vertical == 0 && horizontal == 0) {
        // Released: the animations stop and the body brakes to a stand.
        if (a) {
            a->SetBool("isWalking", false);
            a->SetBool("isRunning", false);
        }
        Brake(body);
        return;
    } else {
        if (a) {
            a->SetBool("isWalking", true);
            if (a->GetBool("isRunning")) a->SetBool("isRunning", false);
        }
        if (body) body->SetVelocity(direction * speed * step * 75);
    }
    ash::Vector3 forward = ash::Vector3::RotateTowards(transform()->forward(), direction, 10 * step, 0.0f);
    forward.y = 0;
    // A vector of almost zero length has no direction to look in, so the old facing is kept then.
    if (forward.sqrMagnitude() > 1e-8f) transform()->SetRotation(ash::Quaternion::LookRotation(forward));
}

// Takes up to kBrake * fixedDeltaTime off the horizontal speed per call and leaves the vertical
// part alone, so a fall goes on as before. For a flat velocity of (3, 0, 4) the speed is 5;
// braking to 4 scales by 0.8 and gives (2.4, 0, 3.2). The speed stops at zero and can't turn
// backwards.
void PlayerScript::Brake(ash::Rigidbody* body) const {
    if (!body || body->isKinematic()) return;
    ash::Vector3 v = body->velocity();
    ash::Vector3 flat(v.x, 0, v.z);
    const float speedNow = flat.magnitude();
    // This also protects the division by speedNow below.
    if (speedNow <= 0.0f) return;
    const float slower = std::max(0.0f, speedNow - kBrake * ash::Time::fixedDeltaTime);
    flat *= slower / speedNow;
    body->SetVelocity(ash::Vector3(flat.x, v.y, flat.z));
}

// Cancels the attack animations, then waits 0.4 s before movement is allowed again. The throw
// button becomes usable at the same moment, provided that cans are left.
ash::Routine PlayerScript::EndAnimationRoutine() {
    animDone = false;
    StopAllAttackAnims();
    co_await ash::WaitForSeconds{0.4f};
    canMove = true;
    if (cola > 0)
        if (auto* g = FindAny("Canvas/ThrowColaButton"))
            if (auto* b = g->GetComponent<ash::Button>()) b->interactable = true;
}

// Lets a survivor without the key follow through a door that is already open. Both flags are set
// before the leaving routine is called: escaped stops OnTriggerStay, and the unlocking flag fails
// the door tests in both trigger handlers, so lasting contact doesn't start the exit again.
void PlayerScript::LeaveThroughOpenedExit(ash::GameObject* exit) {
    HumanHost& host = HumanHost::Get();
    host.SetDisableInput(true);
    host.SetButtonsActive(false);
    escaped = true;
    host.SetUnlockingDoor(true);
    host.DisappearToNextLevelRoutine(exit);
}

// Covers the survivor who was already standing at the door when it opened, for whom OnTriggerEnter
// has come and gone. A key holder is left to OnTriggerEnter.
void PlayerScript::OnTriggerStay(ash::Collider& other) {
    if (attacked || isDead || notControlled || escaped) return;
    ash::GameObject* obj = other.gameObject();
    if (!obj || !Contains(obj->name, "ExitDoor")) return;
    HumanHost& host = HumanHost::Get();
    if (!haveKey && host.TwoPlayers() && host.ExitDoorOpened() && !host.UnlockingDoor()) LeaveThroughOpenedExit(obj);
}

// Sorts contacts by parts of the object's name, and the first match wins. Keys, exits and coins
// are handled before the equipment tag is looked at, so they need no tag and aren't held up by the
// equipment pause.
void PlayerScript::OnTriggerEnter(ash::Collider& other) {
    if (attacked || isDead || notControlled) return;
    ash::GameObject* obj = other.gameObject();
    if (!obj) return;
    HumanHost& host = HumanHost::Get();
    const std::string& n = obj->name;

    if (Contains(n, "Key")) {
        ash::Debug::Log("picked-up Key");
        host.PlaySound("doorSounds", 8, 1);
        if (ash::GameObject* star = host.Assets().keyStarParticle.Get())
            ash::Destroy(ash::Instantiate(*star, obj->transform()->position(), obj->transform()->rotation()), 2);
        haveKey = true;
        ash::Destroy(obj);
        return;
    }
    if (Contains(n, "ExitDoor")) {
        if (haveKey) {
            host.NextLevelRoutine(obj);
        } else if (host.TwoPlayers() && host.ExitDoorOpened() && !host.UnlockingDoor()) {
            LeaveThroughOpenedExit(obj);
        } else if (!noKeyPopup && !host.ExitDoorOpened()) {
            // The flag keeps the hint from being repeated while the survivor brushes against the
            // door; the routine clears it after 1.5 s.
            noKeyPopup = true;
            host.TextPopup(3, gameObject(), host.Txt("Speech/NoKey"), ash::Color(0.99f, 0.28f, 0, 1));
            StartCoroutine(NoKeyPopupReleaseRoutine());
        }
        return;
    }
    if (Contains(n, "Coin")) {
        // A coin already flying to the counter is no pickup.
        if (obj->GetComponent<CollectedCoinScript>()) return;
        // Switching the collider off keeps the same coin from being collected twice while the
        // collecting routine deals with it.
        if (auto* sphere = obj->GetComponent<ash::SphereCollider>()) sphere->SetEnabled(false);
        host.CoinCollectRoutine(obj);
        return;
    }
    if (!obj->CompareTag("equipment") || equipmentTaken) return;
    // Set before the kind of item is known, so even a touch that changes nothing starts the 0.8 s
    // pause. The pause also keeps a pickup that has just become the old item from being swapped
    // straight back.
    equipmentTaken = true;
    StartCoroutine(EquipmentTakenRoutine());

    auto any = [&n](std::initializer_list<std::string_view> names) {
        for (auto s : names)
            if (Contains(n, s)) return true;
        return false;
    };
    if (any({"BaseballCap", "ClassicHat", "PoliceHat", "SafetyHelmet", "SWATHelmet"})) {
        // The current name is copied into a string before the call, so CheckWear can still read
        // the old item after it has overwritten head. Clothes and shoes below work the same way.
        CheckWear(std::string(ToName(head)), "Head", obj);
    } else if (any({"DoctorClothes", "NurseClothes", "PoliceUniform", "LeatherJacketJeans", "SWATUniform"})) {
        CheckWear(std::string(ToName(clothes)), "Clothes", obj);
    } else if (any({"FlipFlops", "DressShoes", "HighHeels", "Sneakers", "Moccasins"})) {
        CheckWear(std::string(ToName(shoes)), "Shoes", obj);
    } else if (any({"Wrench", "Crowbar", "BaseballBat", "Lucy"})) {
        for (const char* melee : {"Wrench", "Crowbar", "BaseballBat", "Lucy"}) {
            if (!Contains(n, melee)) continue;
            // Touching the weapon already held does nothing.
            if (weapons[0] != melee) {
                CheckMeleeWeapon(obj, melee);
                // Assigned after CheckMeleeWeapon, which still reads slot 0 to learn which weapon
                // is being put down.
                weapons[0] = melee;
            }
            // The swap may have renamed the object, and n refers to that very name, so the loop
            // must end here and not test it again.
            break;
        }
    } else if (Contains(n, "Revolver")) {
        PickUpFirearm(obj, 1, "Revolver", "Speech/MagnumAmmo");
    } else if (Contains(n, "Shotgun")) {
        PickUpFirearm(obj, 2, "Shotgun", "Speech/ShotgunAmmo");
    } else if (Contains(n, "Trashcan")) {
        // The trash can stays and refills the cans again on a later visit.
        if (cola < kMaxCola) TakeCola(kMaxCola - cola, obj);
    } else if (Contains(n, "Cola")) {
        // A single can lying in the level: one more can, unless five are carried (it then stays).
        if (cola < kMaxCola) {
            TakeCola(1, obj);
            ash::Destroy(obj);
        }
    } else if (any({"Lighter", "Flashlight", "Lantern"})) {
        LightSourcePickUp(obj);
    }
}

// Expects a count that fits the free room, since the popup shows it before the cap is applied.
// With three of five cans carried, a trash can passes 2, the popup says "+2" and the total becomes
// 5. The pickup itself is left for the caller to keep or destroy.
void PlayerScript::TakeCola(int count, ash::GameObject* obj) {
    HumanHost& host = HumanHost::Get();
    host.TextPopup(3, gameObject(), "+" + std::to_string(count) + "\n" + host.Txt("Speech/ColaCans"), kInfoBlue);
    PickUpSound(obj);
    cola = std::min(kMaxCola, cola + count);
    SetTextAt("Canvas/ThrowColaButton/ColaValue", std::to_string(cola));
    if (auto* b = FindAny("Canvas/ThrowColaButton")) b->SetActive(true);
}

// Bullets are added whether or not the weapon is new. A new firearm destroys the pickup, while one
// already owned leaves it lying there. Slot 2, the shotgun, maps to bullets[1]: 4 held plus 3
// found gives 7, with "+3" in the popup, and the button shows 7 when the shotgun is in hand.
void PlayerScript::PickUpFirearm(ash::GameObject* obj, int slot, const char* weaponName, const char* ammoKey) {
    HumanHost& host = HumanHost::Get();
    auto* e = obj->GetComponent<EquipmentScript>();
    int got = e ? e->bullets : 0;
    // Emptied because the pickup stays when the firearm is already owned; otherwise the next touch
    // would give the same bullets again.
    if (e) e->bullets = 0;
    size_t b = static_cast<size_t>(slot - 1);
    if (bullets.size() < 2) bullets.resize(2, 0);
    bullets[b] += got;
    if (weapons[static_cast<size_t>(slot)] != weaponName) {
        PickUpSound(obj);
        ash::Destroy(obj);
        SetCurrentWeaponIfFightOrMelee(weaponName);
    } else if (got > 0) {
        host.TextPopup(3, gameObject(), "+" + std::to_string(got) + "\n" + host.Txt(ammoKey), kInfoBlue);
        PickUpSound(obj);
        if (ToName(weapon) == weaponName) ShowAmmo(bullets[b]);
    }
    weapons[static_cast<size_t>(slot)] = weaponName;
}

void PlayerScript::ShowAmmo(int count) { SetTextAt("Canvas/WeaponButton/BulletsValue", std::to_string(count)); }

ash::Routine PlayerScript::EquipmentTakenRoutine() {
    co_await ash::WaitForSeconds{0.8f};
    equipmentTaken = false;
}

ash::Routine PlayerScript::NoKeyPopupReleaseRoutine() {
    co_await ash::WaitForSeconds{1.5f};
    noKeyPopup = false;
}

// Puts on the item named in the pickup and leaves the old one in its place. The name is parsed
// before anything changes, so an unknown name is logged and both survivor and pickup stay as they
// were. Head wear and clothes affect protection, shoes affect speed and noise.
void PlayerScript::CheckWear(const std::string& currentWear, const std::string& wearType, ash::GameObject* pickUpObj) {
    auto* e = pickUpObj->GetComponent<EquipmentScript>();
    if (!e) {
        ash::Debug::Log("pickup " + pickUpObj->name + " has no equipment");
        return;
    }
    if (e->equipmentName == currentWear) return;
    if (wearType == "Head") {
        auto v = ParseHead(e->equipmentName);
        if (!v) return ash::Debug::Log("unknown head wear " + e->equipmentName);
        PickUpSound(pickUpObj);
        head = *v;
        protection = CalcProtection();
        LoadHeadModel();
    } else if (wearType == "Clothes") {
        auto v = ParseClothes(e->equipmentName);
        if (!v) return ash::Debug::Log("unknown clothes " + e->equipmentName);
        PickUpSound(pickUpObj);
        clothes = *v;
        protection = CalcProtection();
        LoadBodyModel();
    } else {
        auto v = ParseShoes(e->equipmentName);
        if (!v) return ash::Debug::Log("unknown shoes " + e->equipmentName);
        PickUpSound(pickUpObj);
        shoes = *v;
        CalcSpeedAndNoise();
    }
    // These two names mean a bare slot, so there is nothing to leave behind and the pickup goes
    // away.
    if (currentWear == "Nothing" || currentWear == "Underpants") {
        ash::Destroy(pickUpObj);
        return;
    }
    // The pickup becomes the item just taken off, lying where the new one was.
    if (pickUpObj->transform()->childCount() > 0) ash::Destroy(pickUpObj->transform()->GetChild(0)->gameObject());
    const auto& models = HumanHost::Get().Assets().pickUpModelTemplates;
    std::string want = Lower(currentWear);
    // The first template after index 0 whose name contains the old item's name is used, ignoring
    // case, so the order of the templates matters when several names would match.
    for (size_t i = 1; i < models.size(); ++i) {
        if (ash::GameObject* m = models[i].Get(); m && Contains(Lower(m->name), want)) {
            AddModel(pickUpObj, models[i]);
            break;
        }
    }
    // Both names must change together: OnTriggerEnter picks the slot by the object's name, and
    // this method parses equipmentName on the next touch.
    pickUpObj->name = currentWear;
    e->equipmentName = currentWear;
}

// Exchanges the melee weapon in slot 0 with the pickup, or destroys the pickup when the slot held
// only the fist or nothing. The caller writes the new name into slot 0 afterwards.
void PlayerScript::CheckMeleeWeapon(ash::GameObject* pickUpObj, const std::string& meleeWeapon) {
    PickUpSound(pickUpObj);
    const std::string putDown = weapons[0];
    if (putDown == "Fist" || putDown.empty()) {
        ash::Destroy(pickUpObj);
    } else {
        if (pickUpObj->transform()->childCount() > 0)
            ash::Destroy(pickUpObj->transform()->GetChild(0)->gameObject());
        // The positions are fixed in the template list, with 19 to 21 between them taken by the
        // light sources; reordering that list breaks the weapon left on the ground.
        size_t index = putDown == "Wrench" ? 16 : putDown == "Crowbar" ? 17 : putDown == "BaseballBat" ? 18 : 22;
        AddModel(pickUpObj, At(HumanHost::Get().Assets().pickUpModelTemplates, index));
        pickUpObj->name = putDown;
        if (auto* e = pickUpObj->GetComponent<EquipmentScript>()) e->equipmentName = putDown;
    }
    SetCurrentWeaponIfFightOrMelee(meleeWeapon);
}

// Changes the weapon in hand only when the survivor is in "fight" or "melee". With another
// weaponType the pickup still lands in its slot through the caller, but the weapon in use stays
// the same.
void PlayerScript::SetCurrentWeaponIfFightOrMelee(const std::string& setWeapon) {
    for (size_t i : {0u, 1u, 2u, 5u})
        if (i < weaponObjs.size()) Show(weaponObjs[i], false);
    if (weaponType == "fight" || weaponType == "melee") {
        auto w = ParseWeapon(setWeapon);
        if (!w) return ash::Debug::Log("unknown weapon " + setWeapon);
        weapon = *w;
        CalcAttackPowerAndCrit();
        WeaponButtonSetup();
    }
}

// Swaps the carried light with the pickup, which stays in the level as the light put down.
// Touching a light with the same name as the carried one does nothing.
void PlayerScript::LightSourcePickUp(ash::GameObject* pickUpObj) {
    if (lightSource && lightSource->name == pickUpObj->name) return;
    PickUpSound(pickUpObj);
    const auto& models = HumanHost::Get().Assets().pickUpModelTemplates;
    // Must run before lightSourceNum is overwritten, since the old number selects the model to
    // leave: a carried flashlight, number 1, uses template 20. The clamp keeps the index within 19
    // to 21.
    AddModel(pickUpObj, At(models, static_cast<size_t>(19 + std::clamp(lightSourceNum, 0, 2))));
    const std::string& n = pickUpObj->name;
    lightSourceNum = Contains(n, "Lighter") ? 0 : Contains(n, "Flashlight") ? 1 : 2;
    Show(lightSource, false);
    if (static_cast<size_t>(lightSourceNum) < lightSourceObjs.size()) lightSource = lightSourceObjs[static_cast<size_t>(lightSourceNum)];
    Show(lightSource, true);
    if (auto* g = FindAny("Canvas/LightSourceToggle")) {
        const auto& sprites = HumanHost::Get().Assets().lightSourceSprites;
        if (auto* img = g->GetComponent<ash::Image>(); img && static_cast<size_t>(lightSourceNum) < sprites.size()) {
            img->sprite = sprites[static_cast<size_t>(lightSourceNum)];
            img->SetNativeSize();
        }
    }
    // The model just added (the light put down) names the pickup; the first child was the one taken.
    ash::Transform* pt = pickUpObj->transform();
    // Two children mean that the old light's model was added behind the one being taken. The name
    // is read from child 1 before child 0 is destroyed, while the positions still hold.
    if (pt->childCount() >= 2) {
        std::string model = Lower(pt->GetChild(1)->gameObject()->name);
        std::string renamed = Contains(model, "lighter")      ? "Lighter"
                              : Contains(model, "flashlight") ? "Flashlight"
                              : Contains(model, "lantern")    ? "Lantern"
                                                              : pickUpObj->name;
        pickUpObj->name = renamed;
        if (auto* e = pickUpObj->GetComponent<EquipmentScript>()) e->equipmentName = renamed;
        ash::Destroy(pt->GetChild(0)->gameObject());
    }
    // The new light takes over the on or off state, so swapping in the dark doesn't switch it on.
    if (ash::GameObject* ls = lightSource.Get())
        if (ash::GameObject* light = ChildNamed(ls->transform(), "Light")) light->SetActive(isLightSourceOn);
}

// Call it before the pickup is destroyed or renamed, because the log line uses its name and the
// star effect its position. The effect is destroyed after 2 s.
void PlayerScript::PickUpSound(ash::GameObject* obj) {
    if (!obj) return;
    HumanHost& host = HumanHost::Get();
    ash::Debug::Log("picked-up " + obj->name);
    host.PlaySound("miscSounds", 0, 1);
    if (ash::GameObject* star = host.Assets().keyStarParticle.Get())
        ash::Destroy(ash::Instantiate(*star, obj->transform()->position(), obj->transform()->rotation()), 2);
}

// Expects weapon to be set already, and brings the button, the model in hand and the animations in
// line with it. The count is blanked first, so a weapon without ammunition shows none, and the two
// firearms then write their own.
void PlayerScript::WeaponButtonSetup() {
    SetTextAt("Canvas/WeaponButton/BulletsValue", "");
    const auto& sprites = HumanHost::Get().Assets().weaponButtonSprites;
    size_t spriteIndex = static_cast<size_t>(weapon) + 1;
    if (auto* g = FindAny("Canvas/WeaponButton"))
        if (auto* img = g->GetComponent<ash::Image>(); img && spriteIndex < sprites.size())
            img->sprite = sprites[spriteIndex];
    int hand = StatsOf(weapon).handObject;
    // A negative handObject means that the weapon has no model to show in the hand.
    if (hand >= 0 && static_cast<size_t>(hand) < weaponObjs.size()) Show(weaponObjs[static_cast<size_t>(hand)], true);
    if (bullets.size() < 2) bullets.resize(2, 0);
    if (weapon == Weapon::Revolver) ShowAmmo(bullets[0]);
    if (weapon == Weapon::Shotgun) ShowAmmo(bullets[1]);
    StopAllAttackAnims();
    ChangeAnimations();
}

// Falls back to the weapon in slot 0. The shown weapon models are hidden first, because
// WeaponButtonSetup switches one on but none off.
void PlayerScript::ChangeWeaponPlayer() {
    HumanHost::Get().PlaySound("UISounds", 3, 1);
    weapon = FallbackWeapon();
    for (auto& w : weaponObjs) Show(w, false);
    CalcAttackPowerAndCrit();
    WeaponButtonSetup();
    ash::Debug::Log("Selected weapon " + (weapons.empty() ? std::string() : weapons[0]));
}

// Releases the can a third of a unit in front of the hand, with 9 forward and 3 upward so that it
// flies in an arc. A survivor under attack throws nothing. Without a first weapon object, the
// start is one unit above the survivor's position. The number of cans carried isn't changed here.
void PlayerScript::ThrowAnimation() {
    if (attacked) return;
    ash::GameObject* can = HumanHost::Get().Assets().colaTemplate.Get();
    if (!can) return ash::Debug::Log("no cola template to throw");
    ash::Vector3 hand = !weaponObjs.empty() && weaponObjs[0] ? weaponObjs[0]->transform()->position()
                                                               : transform()->position() + ash::Vector3(0, 1, 0);
    ash::Vector3 forward = transform()->forward();
    ash::GameObject* thrown = ash::Instantiate(*can, hand + forward / 3.0f, ash::Quaternion::identity());
    if (auto* body = thrown->GetComponent<ash::Rigidbody>()) body->SetVelocity(forward * 9 + ash::Vector3(0, 3, 0));
}

void PlayerScript::SetNoiseBar(float noise) {
    // The earlier routine must stop first, or two of them would write the same bar and drain it
    // against each other.
    if (cor) StopCoroutine(cor);
    cor = StartCoroutine(NoiseBarRoutine(noise));
}

// Fills the bar to noise / 1.8 and drains it by one full bar per second. A noise of 0.9 starts at
// 0.5 and is gone after half a second. A noise of 2.7 gives 1.5: the bar is full, the plus is
// shown for 0.45 s, and then the drain begins.
ash::Routine PlayerScript::NoiseBarRoutine(float noise) {
    const HumanAssets& assets = HumanHost::Get().Assets();
    ash::Ref<ash::Image> fillRef = assets.noiseBarGreenFill;
    ash::Ref<ash::GameObject> plus = assets.plusImage;
    float level = noise / 1.8f;
    if (level > 1) Show(plus, true);
    ash::Image* fill = fillRef.Get();
    if (!fill) co_return;
    fill->fillAmount = ash::Mathf::Clamp01(level);
    float shown = fill->fillAmount;
    while (true) {
        // Looked up again on each pass, because the image may have been destroyed while the
        // routine was waiting.
        fill = fillRef.Get();
        if (!fill) co_return;
        if (shown <= 0) {
            fill->fillAmount = 0;
            // This also clears a plus left by a louder noise whose routine was stopped during its
            // hold.
            Show(plus, false);
            co_return;
        }
        float f = fill->fillAmount;
        // The colour runs from green at 0 through yellow at 0.5 to red at 1; a fill of 0.75 gives
        // (1, 0.5, 0). The alpha is kept.
        fill->color = f < 0.5f ? ash::Color(2 * f, 1, 0, fill->color.a) : ash::Color(1, 2 - 2 * f, 0, fill->color.a);
        fill->fillAmount = ash::Mathf::Clamp01(shown);
        if (level > 1) {
            // A noise above the bar's top holds the full bar a while before it drains.
            co_await ash::WaitForSeconds{level * 0.3f};
            // Lowered to 1 so that the hold happens once per noise.
            level = 1;
            Show(plus, false);
        }
        co_await ash::NextFrame{};
        shown -= ash::Time::deltaTime;
    }
}

// Strikes back for as long as the attack lasts: the first blow comes after 0.5 s, since timer
// starts at zero, and the following ones about weaponCooldownTime apart. The loop ends by itself
// once attacked is cleared.
ash::Routine PlayerScript::PlayerDefenseRoutine() {
    co_await ash::WaitForSeconds{0.5f};
    float timer = 0;
    while (attacked) {
        if (timer <= 0) {
            StartCoroutine(AttackRoutine());
            timer = weaponCooldownTime;
        }
        timer -= ash::Time::deltaTime;
        co_await ash::NextFrame{};
    }
}

void PlayerScript::LoadHeadModel() { ShowHeadModel(*this, personage); }

void PlayerScript::LoadBodyModel() { ShowBodyModel(*this); }

namespace {

// Switches the character's shown variant `current` for the child `want` of `parent`.
void ShowVariant(HumanScript& human, ash::Transform* parent, ash::Ref<ash::GameObject>& current, const std::string& want,
                 const char* what) {
    // The new model is looked up before the old one is hidden, so a missing name is logged and the
    // character keeps what it shows. Asking for the model already shown is harmless, as it is
    // switched off and then on again.
    ash::GameObject* next = ChildNamed(parent, want);
    if (!next) return ash::Debug::Log(human.name() + " has no " + what + " model " + want);
    Show(current, false);
    current = next;
    next->SetActive(true);
}

}  // namespace

// The tables are indexed by the value of head, so their order must follow the Head enumeration; a
// value outside 0 to 5 uses entry 0. It takes a HumanScript, so it isn't tied to a player's
// object.
void PlayerScript::ShowHeadModel(HumanScript& human, Personage who) {
    static const char* kMale[6] = {"head_16_longhair_A", "head_28_cap_A",    "head_36_hat_A",
                                   "head_46_police_A",   "head_52_worker_A", "head_49_police_D"};
    static const char* kFemale[6] = {"f_head_65_nurse",   "f_head_45_cap",     "f_head_48_hat",
                                     "f_head_56_police",  "f_head_67_worker",  "f_head_68_SWAT"};
    size_t i = static_cast<size_t>(human.head) < 6 ? static_cast<size_t>(human.head) : 0;
    const bool male = human.GetGender() == "Male";
    std::string want = male ? kMale[i] : kFemale[i];
    // Bill has his own police head in place of the table's entry.
    if (male && human.head == Head::PoliceHat && who == Personage::Bill) want = "head_48_police_C";
    ShowVariant(human, human.transform()->Find(kHeadContainerPath), human.headModel, want, "head");
}

void PlayerScript::ShowBodyModel(HumanScript& human) {
    static const char* kMale[6] = {"Body_23_swimsuit",  "Body_47_doctor",        "Body_48_nurse",
                                   "Body_41_police_B",  "Body_24_leatherjacket", "Body_44_police_E"};
    static const char* kFemale[6] = {"f_body_21_underwear_white", "f_body_36_doctor", "f_body_35_nurse_white",
                                     "f_body_27_police",          "f_body_16_leather_jacket", "f_body_26_police"};
    // Both tables must follow the order of the clothes values, and a value outside their six
    // entries falls back to the first.
    size_t i = static_cast<size_t>(human.clothes) < 6 ? static_cast<size_t>(human.clothes) : 0;
    ShowVariant(human, human.transform(), human.bodyModel, human.GetGender() == "Male" ? kMale[i] : kFemale[i], "body");
}

}  // namespace game
