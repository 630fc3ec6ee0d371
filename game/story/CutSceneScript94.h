#pragma once

#include "engine/core/Component.h"
#include "engine/core/Coroutine.h"

namespace game {

// Level 94: a moment after the floor comes into view someone cries out somewhere on it; the
// survivors are not alone up here.
class CutSceneScript94 : public ash::Component {
    ASH_COMPONENT(CutSceneScript94)

public:
    // Seconds of game time from level start to the cry, and its share of the master volume.
    static constexpr float kCryDelay = 1.6f;
    static constexpr float kCryVolume = 0.6f;

    void Start() override;
    ash::Routine CryRoutine();
};

}  // namespace game
