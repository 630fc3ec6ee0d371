#pragma once

#include "engine/core/Component.h"
#include "engine/core/Coroutine.h"
#include "engine/core/Ref.h"

namespace ash {
class AudioSource;
}  // namespace ash

namespace game {

class FurnitureToucherChecker;
class GameManagerScript;

// A piece of furniture, tagged "furniture": a physics body that humans shove (the scrape is
// charged to them as noise) and zombies batter. Whenever it has moved the navigation mesh is
// rebuilt around its new place. Its kind (for the blow sounds) is read from its object name.
class FurnitureScript : public ash::Component {
    ASH_COMPONENT(FurnitureScript)

public:
    // Seconds the level is given to settle before moves count.
    static constexpr float kSettleSeconds = 1.0f;
    // Seconds of one watch window, and of the scrape's fades.
    static constexpr float kWindow = 0.2f;
    // Squared metres a piece must move within a window to count as moving (jitter is less).
    static constexpr float kMovedSqr = 0.005f;

    float furStrength = 10.0f;  // hit points
    float soundVolume = 0.5f;   // full volume of the scrape, 0..1
    float noisiness = 0.5f;     // noise charged to the human who shoves the piece
    ash::Ref<ash::GameObject> toucher;  // the living human last seen touching it; cleared each window
    ash::Ref<GameManagerScript> GMS;
    ash::Ref<ash::AudioSource> aSource;
    ash::Ref<FurnitureToucherChecker> FTC;

    // A blow that did not destroy the piece: a sound by kind, and dust.
    void FurnitureHit();
    // Watches the piece for its whole life, one window at a time.
    ash::Routine CheckMovingRoutine();

    void Awake() override;
    void Start() override;
};

}  // namespace game
