#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Layers.h"
#include "engine/core/Ref.h"

namespace ash {
class Animator;
class CapsuleCollider;
class GameObject;
class Image;
}  // namespace ash

namespace game {

class HumanHost;

// The living-human component shared by survivors and other people: what is worn and carried, the
// statistics derived from it, the fight state, the visible head and body, the idle/walk/run clips
// of the fighting style, and the footsteps that zombies hear.
class HumanScript : public ash::Component {
    ASH_COMPONENT(HumanScript)

public:
    enum class Head { Nothing = 0, BaseballCap = 1, ClassicHat = 2, PoliceHat = 3, SafetyHelmet = 4, SWATHelmet = 5 };
    enum class Clothes {
        Underpants = 0, DoctorClothes = 1, NurseClothes = 2, PoliceUniform = 3, LeatherJacketJeans = 4, SWATUniform = 5
    };
    enum class Shoes { FlipFlops = 0, DressShoes = 1, HighHeels = 2, Sneakers = 3, Moccasins = 4 };
    enum class Weapon { Fist = 0, Wrench = 1, Crowbar = 2, BaseballBat = 3, Revolver = 4, Shotgun = 5, Lucy = 6 };

    std::string humanName;
    float speed = 1.0f;  // movement factor of the shoes, 1 nominal
    float headProtection = 0.0f;
    float bodyProtection = 0.0f;
    float protection = 0.0f;  // divides a zombie's damage in a fight
    bool usedAlcohol = false;
    bool attacked = false;  // a zombie holds this person
    bool isDead = false;
    bool readyToEat = false;
    bool isEaten = false;
    bool animDone = false;  // survivors: the action animation has ended
    int bittenState = 0;    // 0 healthy, 1 and 2 turning
    Head head = Head::Nothing;
    Clothes clothes = Clothes::Underpants;
    Shoes shoes = Shoes::FlipFlops;
    float shoeNoise = 1.0f;
    Weapon weapon = Weapon::Fist;
    std::string weaponType = "fight";  // "fight", "melee", "pistol" or "primary"
    float weaponCooldownTime = 1.0f;   // seconds between two attacks
    float attackPower = 1.0f;
    float critChance = 0.0f;
    std::vector<int> bullets = {0, 0};  // [0] revolver, [1] shotgun
    // Hand-held models: [0] Wrench, [1] Crowbar, [2] BaseballBat, [3] Revolver, [4] Shotgun, [5] Lucy.
    std::vector<ash::Ref<ash::GameObject>> weaponObjs;
    // Carried lights: [0] lighter, [1] flashlight, [2] lantern; each has a child "Light".
    std::vector<ash::Ref<ash::GameObject>> lightSourceObjs;
    ash::Ref<ash::GameObject> lightSource;
    bool isLightSourceOn = false;
    bool escaped = false;  // went through the exit door
    ash::LayerMask targetMask;
    ash::Ref<ash::Animator> anim;
    ash::Ref<ash::GameObject> attacker;
    ash::Ref<ash::GameObject> healthBar;
    ash::Ref<ash::Image> lifeFillImage;
    ash::Ref<ash::Image> emojiImage;
    ash::Ref<ash::CapsuleCollider> mainCollider;
    ash::Ref<ash::GameObject> torso;
    ash::Ref<ash::GameObject> headObj;
    std::string animHit;  // the hitting hand while a hit is pending
    ash::Ref<ash::GameObject> headModel;
    ash::Ref<ash::GameObject> bodyModel;
    ash::Ref<ash::GameObject> rightHand;
    ash::Ref<ash::GameObject> viewMeshFilter;

    static constexpr const char* kHeadContainerPath =
        "Bip001/Bip001 Pelvis/Bip001 Spine/Bip001 Neck/Bip001 Head/HEAD_CONTAINER";

    void Awake() override;

    void SetStats();
    void CalcSpeedAndNoise();
    float CalcProtection();
    void CalcAttackPowerAndCrit();
    void SetWeaponType();
    void ChangeWeaponNPC();
    void ChangeAnimations();
    std::string GetGender() const;
    void StopAllAttackAnims();

    // Footstep animation events; `foot` is "right" or "left".
    void WalkSound(const std::string& foot);
    void RunSound(const std::string& foot);
    // The hit of an attack animation (the fight resolves it) and the end of an action animation.
    virtual void AttackAnimationHit(const std::string& hand) { animHit = hand; }
    virtual void AnimationDone() {}
    // One attack with the weapon in hand. The fight fills in the hit resolution; this plays the
    // swing, punch or shot.
    virtual ash::Routine AttackRoutine();
    // The flash (and in lit levels or without the low-performance setting, the light) at the
    // muzzle of the revolver or shotgun in hand.
    void MuzzleFlash(bool revolver, bool silenced);

    // The fight: started when a zombie grabs this person (after `attacked` and `attacker` are set);
    // drains `fightFill` until the zombie lets go or the person is lost.
    ash::Routine FightingRoutine();
    // Fight bar: a copy of the bar template on the level's canvas over the torso, behind the
    // other controls, and its face for the current fill. Without a canvas or template only the
    // fill is kept (headless levels, tools).
    void InstantiateHealthbar();
    void SetEmoji();
    // Puts the bar at the game manager's screen position over the torso (offset 1.1).
    void PlaceHealthBar();
    // After the bite: the bar follows the falling body for 2 s.
    ash::Routine HealthBarMoveRoutine();
    // The death trigger of a bitten person: "death A", "death C" or "death D".
    void RandomDeath();
    // Up to three splatters at the head 0.8 s apart; none after a fall on the face ("Death D").
    ash::Routine BloodSplatter();
    // The puddle under the head, 0.5 s after the body hits the floor.
    ash::Routine BloodSpill();
    // Skin tint `index` of the dead-citizen table on the head, and on the body too when `body`.
    void SetDeadSkin(int index, bool body);
    int splattersMade = 0;
    int deadSkin = -1;  // the table index last put on the head, -1 for the living skin
    // Head shot or knock-down of the attacker: the bar goes, the attack anims stop.
    void EndFight();
    // How a pending blow lands on the attacker: fallback when dry, head shot, ricochet,
    // knock-down or an ordinary hit that wins back some of the bar.
    void ResolveHit();
    // The fill of the fight bar, 0..1; mirrored on `lifeFillImage` when the bar exists.
    float fightFill = 1.0f;
    // Emoji shown on the bar: 0 strong, 1 middling, 2 weak, 3 bitten.
    int emojiIndex = 0;
    float scale = 0.0f;  // pulsing size of the attack arrow
    bool growArrow = true;
    bool haveAmmo = true;

    // Animation events of the fall and the swing.
    void EnableTorsoCollider();
    void BodyFallSound();
    // End of the death animation: the person becomes a body zombies eat and that rises.
    void DeathAnimDone();
    // The body's bar refills over 20 s (paused while eaten), then the body becomes a zombie.
    ash::Routine Reanimation();
    float reanimationTimer = 0.0f;
    int skinStage = 0;  // 0 living skin, 1 and 2 the rising stages

    // Rebuild the visible head and body after the equipment changed (survivors).
    virtual void LoadHeadModel() {}
    virtual void LoadBodyModel() {}

    // The object's name is a survivor's.
    bool IsSurvivor() const;

protected:
    // What a survivor falls back to when a firearm runs dry: the melee slot (Fist here).
    virtual Weapon FallbackWeapon() const;
    // The wound of the late levels slows and weakens Jason alone.
    bool Wounded() const;
    ash::Transform* HeadContainer() const;
    void Footstep(const std::string& foot, bool running);
};

// Equipment is written and compared outside a component as the member's name.
std::string_view ToName(HumanScript::Head v);
std::string_view ToName(HumanScript::Clothes v);
std::string_view ToName(HumanScript::Shoes v);
std::string_view ToName(HumanScript::Weapon v);
// The member of that name, or nullopt for any other text.
std::optional<HumanScript::Head> ParseHead(std::string_view name);
std::optional<HumanScript::Clothes> ParseClothes(std::string_view name);
std::optional<HumanScript::Shoes> ParseShoes(std::string_view name);
std::optional<HumanScript::Weapon> ParseWeapon(std::string_view name);

// Statistics of one item, as the tables of the character model give them.
struct ShoeStats {
    float speed;
    float noise;
    const char* walkBank;
    int walkClipsPerFoot;
    float walkVolume;
    const char* runBank;
    int runClipsPerFoot;
};
const ShoeStats& StatsOf(HumanScript::Shoes shoes);
float ProtectionOf(HumanScript::Head head);
float ProtectionOf(HumanScript::Clothes clothes);
struct WeaponStats {
    float attackPower;
    float critChance;
    const char* weaponType;
    int handObject;  // index into weaponObjs, -1 for none
};
const WeaponStats& StatsOf(HumanScript::Weapon weapon);

// Registers the human types and makes sure a host is there.
void InstallHumans();
// Registers the human component types with the type registry (idempotent). Also done when the
// program starts, so level content can name them in every program that links the survivors.
void RegisterHumanTypes();

}  // namespace game
