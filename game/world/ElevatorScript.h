#pragma once

#include <array>

#include "engine/core/Component.h"
#include "engine/core/Coroutine.h"
#include "engine/core/Ref.h"
#include "engine/math/Vector3.h"

namespace ash {
class AudioSource;
class Collider;
class MeshRenderer;
class SpriteRenderer;
struct Collision;
}  // namespace ash

namespace game {

class GameManagerScript;

// One of the two sliding leaves of an elevator. It notes when it runs into anything but a wall
// while it closes, so that the elevator can tell something stands in the doorway.
class ElevatorDoorScript : public ash::Component {
    ASH_COMPONENT(ElevatorDoorScript)

public:
    bool touched = false;  // bumped into something that is not a wall since the doors last opened

    void OnCollisionEnter(const ash::Collision& collision) override;
};

// An elevator: a cabin behind two sliding doors. Walking into the call area in front opens the
// doors; they slide over 2 s, reopen when both leaves meet something in the doorway and close by
// themselves after standing open for 5 s. Rides are started from the cabin's inside area
// (ElevatorInsideScript). Story scripts start DoorsOpen / DoorsClose themselves and may reverse an
// opening with `interruptOpening`.
class ElevatorScript : public ash::Component {
    ASH_COMPONENT(ElevatorScript)

public:
    // Seconds a full door movement takes (progress grows by half the frame time).
    static constexpr float kTravelSeconds = 2.0f;
    // Seconds the doors stand open before they close by themselves.
    static constexpr float kAutoCloseSeconds = 5.0f;
    // Loudness of a movement the player started, times the zombies' hearing radius.
    static constexpr float kPressNoise = 1.5f;
    // Door centres in the elevator's own coordinates, metres.
    static constexpr ash::Vector3 kLeftOpen{-1.15f, 0.88f, -1.2f};
    static constexpr ash::Vector3 kRightOpen{1.226f, 0.88f, -1.2f};
    static constexpr ash::Vector3 kLeftClosed{-0.372f, 0.88f, -1.2f};
    static constexpr ash::Vector3 kRightClosed{0.445f, 0.88f, -1.2f};

    std::array<ash::Ref<ash::GameObject>, 2> doors;  // left, right
    bool isBusy = false;           // a movement or a pending action owns the elevator
    bool opened = false;           // fully open (cleared when closed or when a closing reverses)
    bool pressedByPlayer = false;  // the movement now starting was asked for by the player
    bool haveExit = false;         // shows the exit sign (level data)
    bool realClosed = true;        // the doors have fully closed
    bool interruptOpening = false; // set by story scripts to turn an opening into a closing
    ash::Ref<ash::SpriteRenderer> exitSprite;
    ash::Ref<ash::MeshRenderer> roof;
    ash::Ref<ash::GameObject> elevatorSoundSource;
    ash::Ref<ash::AudioSource> elevAudioSource;
    ash::Ref<GameManagerScript> GMS;

    ash::Routine DoorsOpen(float lerpState);
    ash::Routine DoorsClose(float lerpState);
    ash::Routine AutoClose();
    ash::Routine ExitSpriteOnOff();
    ash::Routine CheckIsPathValid();

    // Plays entry `index` of the sound manager's elevator bank on the elevator's own source at
    // the master volume (0 open, 1 close, 3 departure), or the button (2) as a one-shot.
    void PlayElevatorSound(int index);
    void PlayButton();
    // The player asked for a movement: it is reported as a noise when it starts.
    void PressedByPlayer();

    void Awake() override;
    void Start() override;
    void OnTriggerEnter(ash::Collider& other) override;

    // Whether a collider belongs to a survivor (its parent object's name contains "Player").
    static bool IsPlayerCollider(const ash::Collider& other);

private:
    ElevatorDoorScript* Door(int i) const;
    void CabinLight(bool on);
    void StopSound();
    void Noise();
};

}  // namespace game
