#pragma once

#include <string>
#include <vector>

#include "engine/core/Coroutine.h"
#include "engine/math/Color.h"
#include "engine/math/Vector2.h"
#include "game/humans/HumanScript.h"

namespace ash {
class FixedJoystick;
class Rigidbody;
}  // namespace ash

namespace game {

// A survivor the player can lead: movement from the on-screen stick (or the arrow and WASD keys)
// in every physics step, the inventory, pickups on trigger contact, the weapon button, the throw
// of a cola can, the noise bar, and the automatic defence of a survivor nobody steers.
class PlayerScript : public HumanScript {
    ASH_COMPONENT(PlayerScript)

public:
    enum class Personage { Jason = 0, Emily = 1, Bill = 2 };

    // Braking of a survivor not driven by the stick, m/s². His capsule is frictionless (so that he
    // keeps his full speed along walls), so nothing else would stop him: at this rate a running
    // survivor (3.3 m/s at most) stands within 0.1 s of the stick's release.
    static constexpr float kBrake = 40.0f;

    Personage personage = Personage::Jason;
    bool canMove = true;
    ash::Ref<ash::FixedJoystick> fixedJoystick;
    ash::Ref<ash::Rigidbody> rb;
    bool haveKey = false;
    bool notControlled = false;  // the other survivor of a two-survivor level
    // [0] melee weapon name, [1] "Revolver" when carried, [2] "Shotgun" when carried; "" not yet.
    std::vector<std::string> weapons = {"Fist", "", ""};
    bool equipmentTaken = false;  // 0.8 s lock between equipment pickups
    int karma = 0;
    static constexpr int kMaxCola = 5;
    int cola = 0;            // cans carried, 0..kMaxCola
    int lightSourceNum = 0;  // index into lightSourceObjs
    bool haveMagnumSilencer = false;
    bool haveShotgunSilencer = false;
    bool noRun = false;
    bool noKeyPopup = false;  // 1.5 s lock of the missing-key popup
    ash::Coroutine cor;       // the running noise-bar routine

    void Awake() override;
    void Start() override;
    void FixedUpdate() override;
    void OnTriggerEnter(ash::Collider& other) override;
    // A survivor handed control while already standing in the opened exit's doorway never enters
    // its trigger again: standing there lets her out as walking in would.
    void OnTriggerStay(ash::Collider& other) override;
    // The second survivor out: she goes through the exit the first one opened.
    void LeaveThroughOpenedExit(ash::GameObject* exit);

    void WeaponButtonSetup();
    void SetCurrentWeaponIfFightOrMelee(const std::string& setWeapon);
    void ChangeWeaponPlayer();
    void PickUpSound(ash::GameObject* obj);
    void SetNoiseBar(float noise);
    void CheckWear(const std::string& currentWear, const std::string& wearType, ash::GameObject* pickUpObj);
    void CheckMeleeWeapon(ash::GameObject* pickUpObj, const std::string& meleeWeapon);
    void LightSourcePickUp(ash::GameObject* pickUpObj);

    void LoadHeadModel() override;
    void LoadBodyModel() override;
    // The head and body models of `human`'s wear as a survivor of `personage` wears them; also for
    // a survivor that a story level plays as a non-player character.
    static void ShowHeadModel(HumanScript& human, Personage personage);
    static void ShowBodyModel(HumanScript& human);

    // Animation events.
    void AnimationDone() override { animDone = true; }
    void ThrowAnimation();
    void ThrowAnimDone() { canMove = true; }

    ash::Routine EndAnimationRoutine();
    ash::Routine NoiseBarRoutine(float noise);
    ash::Routine PlayerDefenseRoutine();
    ash::Routine EquipmentTakenRoutine();
    ash::Routine NoKeyPopupReleaseRoutine();

    // The stick's axes this step.
    ash::Vector2 StickAxes() const;

protected:
    Weapon FallbackWeapon() const override;

private:
    // Takes kBrake × one step off the horizontal velocity, down to a stand.
    void Brake(ash::Rigidbody* body) const;
    // `count` more cans (at most kMaxCola carried), with the popup, the pickup feedback and the button.
    void TakeCola(int count, ash::GameObject* obj);
    void PickUpFirearm(ash::GameObject* obj, int slot, const char* weaponName, const char* ammoKey);
    void ShowAmmo(int count);
};

}  // namespace game
