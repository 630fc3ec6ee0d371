/*
 * Turns what a human wears and carries into numbers, hand props, animations and footstep sounds.
 * Constant tables indexed by the item enumerations hold names and stats; Awake finds the bones and
 * models, then SetStats derives speed, noise, protection and attack from the tables. A weapon
 * change takes two steps in order: CalcAttackPowerAndCrit sets the numbers and the weapon type,
 * then SetWeaponType shows the prop, loads a gun and swaps the clips through ChangeAnimations.
 * Level-wide state, such as the wounded survivor's factor, comes from HumanHost.
 */
#include "game/humans/HumanScript.h"

#include <array>

#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Reflect.h"
#include "engine/nav/NavMeshModifierVolume.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/ModelBuilder.h"
#include "engine/render/ModelComponents.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/base/GameLayers.h"
#include "game/humans/FightRecord.h"
#include "game/humans/HumanHost.h"

namespace game {

ASH_DEFINE_COMPONENT(HumanScript)

void HumanScript::Reflect(ash::TypeInfo& t) {
    // The quoted names tie this class to content and animation clips, so renaming one breaks
    // whatever refers to it. The last three events are implemented with the death code.
    ash::TypeBuilder<HumanScript>(t)
        .Field("humanName", &HumanScript::humanName)
        .Field("usedAlcohol", &HumanScript::usedAlcohol)
        .Field("bittenState", &HumanScript::bittenState)
        .Field("head", &HumanScript::head)
        .Field("clothes", &HumanScript::clothes)
        .Field("shoes", &HumanScript::shoes)
        .Field("weapon", &HumanScript::weapon)
        .Field("weaponCooldownTime", &HumanScript::weaponCooldownTime)
        .Field("bullets", &HumanScript::bullets)
        .Field("weaponObjs", &HumanScript::weaponObjs)
        .Field("lightSourceObjs", &HumanScript::lightSourceObjs)
        .Field("lightSource", &HumanScript::lightSource)
        .Field("isLightSourceOn", &HumanScript::isLightSourceOn)
        .Field("targetMask", &HumanScript::targetMask)
        .Field("torso", &HumanScript::torso)
        .Field("headObj", &HumanScript::headObj)
        .Field("rightHand", &HumanScript::rightHand)
        .Event("WalkSound", &HumanScript::WalkSound)
        .Event("RunSound", &HumanScript::RunSound)
        .Event("AttackAnimationHit", &HumanScript::AttackAnimationHit)
        .Event("AnimationDone", &HumanScript::AnimationDone)
        .Event("EnableTorsoCollider", &HumanScript::EnableTorsoCollider)
        .Event("BodyFallSound", &HumanScript::BodyFallSound)
        .Event("DeathAnimDone", &HumanScript::DeathAnimDone);
}

namespace {

// Each name's position is its enumeration value, and Parse casts the position straight back.
// Names, enumeration and stat tables must therefore keep the same order.
constexpr std::array<std::string_view, 6> kHeads = {"Nothing", "BaseballCap", "ClassicHat",
                                                    "PoliceHat", "SafetyHelmet", "SWATHelmet"};
constexpr std::array<std::string_view, 6> kClothes = {"Underpants",    "DoctorClothes",      "NurseClothes",
                                                      "PoliceUniform", "LeatherJacketJeans", "SWATUniform"};
constexpr std::array<std::string_view, 5> kShoes = {"FlipFlops", "DressShoes", "HighHeels", "Sneakers", "Moccasins"};
// These names do double duty: a weapon dropped at death is looked up among the pickup templates by
// this exact spelling.
constexpr std::array<std::string_view, 7> kWeapons = {"Fist",     "Wrench",  "Crowbar", "BaseballBat",
                                                      "Revolver", "Shotgun", "Lucy"};

// Head and body values are added together: a SWATHelmet with a SWATUniform gives 0.5 + 1.5 = 2.0,
// while a bare head with Underpants gives 0.1.
constexpr std::array<float, 6> kHeadProtection = {0.0f, 0.1f, 0.1f, 0.15f, 0.32f, 0.5f};
constexpr std::array<float, 6> kBodyProtection = {0.1f, 0.8f, 0.42f, 0.59f, 1.0f, 1.5f};

// Faster shoes are also quieter, from HighHeels (0.5 speed, 1.5 noise) to Moccasins (1.1 and 0.8).
// The count after each bank is clips per foot, so a bank needs twice as many entries: 3 per foot
// means 6 clips.
constexpr std::array<ShoeStats, 5> kShoeStats = {{
    {0.6f, 1.1f, "H_WalkFlipFlopsSounds", 2, 1.0f, "H_RunFlipFlopsSounds", 2},
    {0.8f, 1.0f, "H_WalkBootsSounds", 2, 1.0f, "H_RunBootsSounds", 3},
    {0.5f, 1.5f, "H_WalkHHSounds", 2, 1.0f, "H_RunHHSounds", 2},
    {0.95f, 0.9f, "H_WalkSneakersSounds", 3, 0.8f, "H_RunSneakersSounds", 3},
    {1.1f, 0.8f, "H_WalkMoccasinsSounds", 3, 1.0f, "H_RunMoccasinsSounds", 3},
}};

// The last number matches the weapon's slot in weaponObjs, which SetWeaponType uses as well; Fist
// has no prop and holds -1.
constexpr std::array<WeaponStats, 7> kWeaponStats = {{
    {1, 0.0f, "fight", -1},
    {2, 0.03f, "melee", 0},
    {2, 0.05f, "melee", 1},
    {3, 0.1f, "melee", 2},
    {4, 0.3f, "pistol", 3},
    {5, 0.5f, "primary", 4},
    {4, 0.2f, "melee", 5},
}};

template <class E, size_t N>
std::string_view NameOf(const std::array<std::string_view, N>& names, E v) {
    // A negative value becomes a huge index when cast, so the single comparison catches both ends
    // and yields an empty name.
    auto i = static_cast<size_t>(v);
    return i < N ? names[i] : std::string_view{};
}

// The match is exact and case-sensitive; an unknown name gives nullopt rather than a default item.
template <class E, size_t N>
std::optional<E> Parse(const std::array<std::string_view, N>& names, std::string_view name) {
    for (size_t i = 0; i < N; ++i)
        if (names[i] == name) return static_cast<E>(i);
    return std::nullopt;
}

// Content may carry a value outside an enumeration; such an item counts as the first member.
template <class E, size_t N>
size_t IndexOf(E v) {
    auto i = static_cast<size_t>(v);
    return i < N ? i : 0;
}

void SetActive(const ash::Ref<ash::GameObject>& obj, bool on) {
    if (auto* g = obj.Get()) g->SetActive(on);
}

}  // namespace

std::string_view ToName(HumanScript::Head v) { return NameOf(kHeads, v); }
std::string_view ToName(HumanScript::Clothes v) { return NameOf(kClothes, v); }
std::string_view ToName(HumanScript::Shoes v) { return NameOf(kShoes, v); }
std::string_view ToName(HumanScript::Weapon v) { return NameOf(kWeapons, v); }
std::optional<HumanScript::Head> ParseHead(std::string_view n) { return Parse<HumanScript::Head>(kHeads, n); }
std::optional<HumanScript::Clothes> ParseClothes(std::string_view n) { return Parse<HumanScript::Clothes>(kClothes, n); }
std::optional<HumanScript::Shoes> ParseShoes(std::string_view n) { return Parse<HumanScript::Shoes>(kShoes, n); }
std::optional<HumanScript::Weapon> ParseWeapon(std::string_view n) { return Parse<HumanScript::Weapon>(kWeapons, n); }

// The size passed to IndexOf must equal the length of the table, since it is the only bound on the
// index. A value outside the enumeration gets the first row here, although ToName gives it an
// empty name.
const ShoeStats& StatsOf(HumanScript::Shoes s) { return kShoeStats[IndexOf<HumanScript::Shoes, 5>(s)]; }
float ProtectionOf(HumanScript::Head h) { return kHeadProtection[IndexOf<HumanScript::Head, 6>(h)]; }
float ProtectionOf(HumanScript::Clothes c) { return kBodyProtection[IndexOf<HumanScript::Clothes, 6>(c)]; }
const WeaponStats& StatsOf(HumanScript::Weapon w) { return kWeaponStats[IndexOf<HumanScript::Weapon, 7>(w)]; }

// Decided by the object's name alone, so renaming a survivor's object changes its mass, its
// fallback weapon and how its death is handled.
bool HumanScript::IsSurvivor() const { return name().find("Player") != std::string::npos; }

// Holds from level 90 onwards and for this one exact name; it scales down speed, attack power and
// critical chance.
bool HumanScript::Wounded() const { return HumanHost::Get().Level() >= 90 && name() == "PlayerJason"; }

ash::Transform* HumanScript::HeadContainer() const { return transform()->Find(kHeadContainerPath); }

// Fills in the references that content left empty, then computes the stats. An animator, hand,
// head or torso already assigned is kept, as is a prop list that has entries.
void HumanScript::Awake() {
    if (!anim) anim = GetComponent<ash::Animator>();
    // An animator the content left without a controller plays the one of the character's sex.
    if (ash::Animator* a = anim.Get(); a && !a->runtimeAnimatorController() && a->controller.empty()) {
        auto* model = GetComponent<ash::HumanoidModel>();
        a->SetController(std::string_view(model && model->kind == "Female" ? "FemaleAnimController"
                                                                           : "MaleAnimController"));
    }
    // Characters dressed from the model library carry their hand props by name: weapons in the
    // right hand, light sources in the left. Content that lists its own objects keeps them.
    ash::Transform* right = transform()->Find(ash::HumanoidBones::kRightHand);
    ash::Transform* left = transform()->Find(ash::HumanoidBones::kLeftHand);
    if (!rightHand && right) rightHand = right->gameObject();
    auto fill = [](std::vector<ash::Ref<ash::GameObject>>& objs, ash::Transform* hand,
                   std::initializer_list<const char*> names) {
        if (!objs.empty() || !hand) return;
        for (const char* n : names) {
            ash::Transform* t = hand->Find(n);
            // A missing prop still takes its place as null, because the lists are used by
            // position. Without a Crowbar, the BaseballBat must stay at slot 2.
            objs.push_back(t ? t->gameObject() : nullptr);
        }
    };
    fill(weaponObjs, right, {"Wrench", "Crowbar", "BaseballBat", "Revolver", "Shotgun", "Lucy"});
    fill(lightSourceObjs, left, {"Lighter", "Flashlight", "Lantern"});
    if (ash::Transform* c = transform()->Find("MainCollider"))
        mainCollider = c->gameObject()->GetComponent<ash::CapsuleCollider>();
    // Characters dressed from the model library carry the head and back bones by these names.
    if (!headObj)
        if (ash::Transform* h = transform()->Find("Bip001/Bip001 Pelvis/Bip001 Spine/Bip001 Neck/Bip001 Head"))
            headObj = h->gameObject();
    if (!torso)
        if (ash::Transform* b = transform()->Find("Bip001/Bip001 Pelvis/Bip001 Spine/Backpack_container"))
            torso = b->gameObject();
    // Already on the body layer, so a torso switched on by a bite never blocks a zombie's cone.
    GiveTorsoParts(torso.Get(), layers::HumanBody(), false);
    if (ash::Transform* container = HeadContainer()) {
        // The first active child counts as the head being worn; inactive ones are passed over.
        for (ash::Transform* child : container->children()) {
            if (child->gameObject()->activeSelf()) {
                headModel = child->gameObject();
                break;
            }
        }
    }
    for (ash::Transform* child : transform()->children()) {
        ash::GameObject* g = child->gameObject();
        // "ody" matches both "Body" and "body". Only active direct children are considered, and
        // the first match wins.
        if (g->activeSelf() && g->name.find("ody") != std::string::npos) {
            bodyModel = g;
            break;
        }
    }
    SetStats();
}

// Must run again after shoes, headgear, clothes, weapon or usedAlcohol change, since the results
// are stored. It leaves hand props and animations alone; SetWeaponType handles those.
void HumanScript::SetStats() {
    CalcSpeedAndNoise();
    protection = CalcProtection();
    CalcAttackPowerAndCrit();
}

void HumanScript::CalcSpeedAndNoise() {
    const ShoeStats& s = StatsOf(shoes);
    speed = s.speed;
    shoeNoise = s.noise;
    // The wound slows the survivor before the mass is worked out, so it also makes the body
    // heavier. Sneakers give (1 - 0.95) * 2 + 1.1 = 1.2; with a factor of 0.7 the speed drops to
    // 0.665 and the mass becomes 1.77. Shoe noise is not scaled.
    if (Wounded()) speed *= HumanHost::Get().JasonHealthAfterWound();
    // Heavier bodies for slower shoes, so a slow survivor is also harder to push around.
    if (IsSurvivor())
        if (auto* rb = GetComponent<ash::Rigidbody>()) rb->SetMass((1 - speed) * 2 + 1.1f);
}

// Stores the head and body parts itself but returns the total, which SetStats keeps in
// `protection`.
float HumanScript::CalcProtection() {
    headProtection = ProtectionOf(head);
    bodyProtection = ProtectionOf(clothes);
    // Alcohol replaces the worn protection instead of adding to it: the whole 10 goes to the body
    // and the head gets none, whatever helmet is on.
    if (usedAlcohol) {
        headProtection = 0;
        bodyProtection = 10;
        return 10;
    }
    return headProtection + bodyProtection;
}

void HumanScript::CalcAttackPowerAndCrit() {
    const WeaponStats& w = StatsOf(weapon);
    attackPower = w.attackPower;
    critChance = w.critChance;
    weaponType = w.weaponType;
    // Set before the wound factor is applied, so a wounded survivor who drank does not keep a
    // certain critical hit: with a factor of 0.7 the chance ends at 0.7.
    if (usedAlcohol) critChance = 1;
    if (Wounded()) {
        float f = HumanHost::Get().JasonHealthAfterWound();
        attackPower *= f;
        critChance *= f;
    }
}

// Shows the prop of the current weapon but hides no other, so a caller that switches weapons must
// hide the old one first. Each call also puts 6 rounds into a revolver or shotgun, whatever was
// left in it.
void HumanScript::SetWeaponType() {
    auto hand = [this](size_t i) {
        if (i < weaponObjs.size()) SetActive(weaponObjs[i], true);
    };
    // Guarantees both ammunition slots before the cases below write to them.
    if (bullets.size() < 2) bullets.resize(2, 0);
    switch (weapon) {
        case Weapon::Fist: weaponType = "fight"; break;
        case Weapon::Wrench: weaponType = "melee"; hand(0); break;
        case Weapon::Crowbar: weaponType = "melee"; hand(1); break;
        case Weapon::BaseballBat: weaponType = "melee"; hand(2); break;
        case Weapon::Revolver: weaponType = "pistol"; hand(3); bullets[0] = 6; break;
        case Weapon::Shotgun: weaponType = "primary"; hand(4); bullets[1] = 6; break;
        // Lucy keeps the type of the weapon table; her hand object is shown too, as for any other
        // melee weapon.
        case Weapon::Lucy: hand(5); break;
    }
    // Must come last, because the clip set is chosen from the weaponType settled above.
    ChangeAnimations();
}

// Leaves a survivor with its fallback weapon and anyone else with bare fists. All props are hidden
// before SetWeaponType shows the new one, and the stats are computed first because Lucy takes its
// weapon type from them.
void HumanScript::ChangeWeaponNPC() {
    ash::Debug::Log(name() + " switch weapon");
    weapon = IsSurvivor() ? FallbackWeapon() : Weapon::Fist;
    for (auto& w : weaponObjs) SetActive(w, false);
    StopAllAttackAnims();
    CalcAttackPowerAndCrit();
    SetWeaponType();
}

HumanScript::Weapon HumanScript::FallbackWeapon() const { return Weapon::Fist; }

// Reads the sex from the controller's name, or from the name set in content while no controller is
// loaded. The search is case-sensitive, so "FemaleAnimController" does not count as "Male".
// Without an animator the answer is "Female".
std::string HumanScript::GetGender() const {
    ash::Animator* a = anim.Get();
    if (!a) return "Female";
    const auto& rc = a->runtimeAnimatorController();
    const std::string& n = rc ? rc->name : a->controller;
    return n.find("Male") != std::string::npos ? "Male" : "Female";
}

// Wraps the current controller in an override that replaces idle, walk and run with the clips for
// the weapon type. Without a loaded controller nothing changes.
void HumanScript::ChangeAnimations() {
    ash::Animator* a = anim.Get();
    if (!a || !a->runtimeAnimatorController()) return;
    std::string gender = GetGender();
    bool male = gender == "Male";
    auto over = std::make_shared<ash::AnimatorOverrideController>(a->runtimeAnimatorController());
    // The new controller must carry the sex in its name, because the next GetGender call reads it
    // from there.
    over->name = gender;
    const HumanAssets& assets = HumanHost::Get().Assets();
    // "pistol" has no set of its own: like "fight" and any other type, it ends up with the fight
    // clips.
    const std::vector<ash::AnimationClipPtr>* set;
    if (weaponType == "melee")
        set = male ? &assets.maleMeleeAnimClip : &assets.femaleMeleeAnimClip;
    else if (weaponType == "primary")
        set = male ? &assets.malePrimaryAnimClip : &assets.femalePrimaryAnimClip;
    else
        set = male ? &assets.maleFightAnimClip : &assets.femaleFightAnimClip;
    // These are the names of the clips to be replaced, in the same order as the clip sets: idle,
    // walk, run.
    const char* slots[3] = {male ? "m_idle_A" : "f_idle_A", male ? "m_walkNew" : "f_walkNew",
                            male ? "m_runNew" : "f_runNew"};
    // A short set or a null entry leaves that slot with the clip it already had.
    for (size_t i = 0; i < 3 && i < set->size(); ++i)
        if ((*set)[i]) over->SetClip(slots[i], (*set)[i]);
    a->SetController(over);
}

// Clears the flags of all four weapon types, so none stays set from the previous weapon after a
// switch.
void HumanScript::StopAllAttackAnims() {
    ash::Animator* a = anim.Get();
    if (!a) return;
    a->SetBool("isFighting", false);
    a->SetBool("isMelee", false);
    a->SetBool("isPistol", false);
    a->SetBool("isPrimary", false);
}

void HumanScript::WalkSound(const std::string& foot) { Footstep(foot, false); }
void HumanScript::RunSound(const std::string& foot) { Footstep(foot, true); }

// Plays the step and reports it as noise at the human's position. Any foot name other than "right"
// counts as left.
void HumanScript::Footstep(const std::string& foot, bool running) {
    const ShoeStats& s = StatsOf(shoes);
    int perFoot = running ? s.runClipsPerFoot : s.walkClipsPerFoot;
    // Right steps use the even entries of a bank, left steps the odd ones.
    int first = foot == "right" ? 0 : 1;
    // Stepping by two stays on one foot's clips: a left step that draws 2 plays entry 1 + 2 * 2 =
    // 5.
    int index = first + 2 * ash::Random::Range(0, perFoot);
    HumanHost& host = HumanHost::Get();
    host.PlaySound(running ? s.runBank : s.walkBank, index, running ? 1.0f : s.walkVolume, true);
    // Walking makes half the noise of running: HighHeels report 1.5 at a run and 0.75 at a walk.
    // The value is the one stored by CalcSpeedAndNoise, while the sound comes straight from the
    // current shoes, so the two agree only after the stats are refreshed.
    host.AddNoiseObjectToList(gameObject(), running ? shoeNoise : shoeNoise * 0.5f);
}

}  // namespace game
