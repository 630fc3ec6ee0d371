#pragma once

#include "engine/core/Component.h"
#include "engine/core/Coroutine.h"
#include "engine/core/Ref.h"
#include "engine/math/Vector3.h"

namespace ash {
class HingeJoint;
class NavMeshModifierVolume;
struct Collision;
}  // namespace ash

namespace game {

class GameManagerScript;

// A door leaf on a hinge, tagged "door", pushed open by whoever walks into it. The leaf gives way
// to whoever touches it rather than shoving back: a light capsule pushing a spring-loaded leaf
// would slide along it into the jamb and stick there, and a closing leaf would pin him. A door with a lock
// opens only for humans, swings the way it was first pushed and locks again when it falls shut;
// zombies batter the lock and then the door itself. While the door stands wide open its modifier
// volume is in the navigation mesh, so zombies path around the leaf.
class DoorScript : public ash::Component {
    ASH_COMPONENT(DoorScript)

public:
    // Degrees of swing beyond which the door counts as wide open.
    static constexpr float kWideOpen = 118.0f;
    // Degrees of the hinge limits of a door that swings freely.
    static constexpr float kSwing = 120.0f;
    // Degrees from closed at which a locked door counts as moved or shut again.
    static constexpr float kShut = 0.01f;
    // Hinge speed in °/s above which a door banging into furniture is heard; the bang's loudness
    // grows by 1 for every kBangRange °/s beyond it.
    static constexpr float kBangSpeed = 150.0f;
    static constexpr float kBangRange = 350.0f;
    // A leaf touched by a walker swings out of the way faster than the walker closes in: the
    // walker's speed towards the leaf over the distance from the hinge, times this margin, plus
    // kYieldRate rad/s so that a leaf pressing on someone who stands still backs off.
    static constexpr float kYieldMargin = 2.0f;
    static constexpr float kYieldRate = 0.6f;

    float doorStrength = 10.0f;  // hit points of the door itself
    float lockStrength = 0.0f;   // hit points of the lock; above 0 the door is locked
    ash::Ref<ash::HingeJoint> joint;
    bool doorTouched = false;  // a human is opening the locked door
    ash::Ref<ash::GameObject> whoTouched;
    ash::Vector3 realPos;  // where the door stood at creation; zombies that hear it walk there
    float velocity = 0.0f;  // hinge speed, °/s, refreshed after the updates
    bool doOnce = false;    // counted as standing wide open
    ash::Ref<ash::NavMeshModifierVolume> NMVolume;
    ash::Ref<GameManagerScript> GMS;

    // A blow that broke nothing: thud and dust.
    void DoorHit();
    // The lock gives way: the door swings freely and bounces from now on.
    void LockBreak();
    // A locked door opening for a human (story scripts start it too, setting doorTouched).
    ash::Routine DoorOpenedRoutine();
    // Watches for the door standing wide open or closing again, every 0.2 s.
    ash::Routine CheckRebakeRoutine();

    void Awake() override;
    void Start() override;
    void LateUpdate() override;
    void OnCollisionEnter(const ash::Collision& collision) override;
    void OnCollisionStay(const ash::Collision& collision) override;

private:
    void SetLimits(float min, float max);
    // Swings the leaf away from a person or zombie touching it, unless the lock holds it.
    void GiveWay(const ash::Collision& collision);
};

}  // namespace game
