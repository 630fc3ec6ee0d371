#pragma once

#include "engine/core/Component.h"
#include "game/persistence/Cryptography.h"
#include "game/persistence/SavePassPhrase.h"

namespace game {

// The loader scene's component: opens the saved level, or level 1 without a readable save.
class LevelLoader : public ash::Component {
    ASH_COMPONENT(LevelLoader)

public:
    SaveSystem::Cryptography cryptography{SaveSystem::SavePassPhrase()};

    void Awake() override;
};

}  // namespace game
