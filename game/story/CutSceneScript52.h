#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Coroutine.h"
#include "engine/core/Ref.h"
#include "game/story/StorySteps.h"

namespace game {

// Level 52: a worker has just been bitten to death in the locker room and will rise in a safety
// helmet; the key is carried by one of the zombies, marked once by a key pulsing over it where it
// stood (the mark does not follow it). The help panel tells what the mark means.
class CutSceneScript52 : public ash::Component {
    ASH_COMPONENT(CutSceneScript52)

public:
    using Obj = ash::Ref<ash::GameObject>;

    // Seconds from start to the key mark over the carrier.
    static constexpr float kHintDelay = 0.7f;
    // The carrier among `zombies`.
    static constexpr size_t kCarrier = 3;

    Obj dead;                        // the worker just killed
    std::vector<Obj> zombieCorpses;  // zombies already put down
    std::vector<Obj> zombies;        // [3] carries the key
    Obj helpMenu;
    ash::Ref<ash::Toggle> turnOffHelpToggle;
    bool showHelp = false;

    void Awake() override;
    void Start() override;
    void CloseHelpButton();

    ash::Routine BodyRoutine();

private:
    story::Managers m_;
};

}  // namespace game
