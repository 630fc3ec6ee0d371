#pragma once

#include "engine/core/Component.h"
#include "engine/core/Coroutine.h"
#include "engine/core/Ref.h"
#include "game/story/StorySteps.h"

namespace ash {
class Text;
class Toggle;
}  // namespace ash

namespace game {

// Level 71, the first of episode 4 and the first floor Jason and Emily cross together: the caption,
// a body on the floor, the help on switching survivors and, on the first arrival, a save of Emily's
// own things. A zombie idling by the nurses' station walks its round once something drew it away.
class CutSceneScript71 : public ash::Component {
    ASH_COMPONENT(CutSceneScript71)

public:
    using Obj = ash::Ref<ash::GameObject>;

    Obj corpse;
    Obj zombieT;    // the idle zombie
    Obj waypointT;  // where it idles
    Obj helpMenu;
    ash::Ref<ash::Toggle> turnOffHelpToggle;
    ash::Ref<ash::Text> episodeText;
    bool needSave = false;
    bool needHelp = false;

    // Metres the idle zombie must be drawn from its spot before it starts its round.
    static constexpr float kLeaveDistance = 3.0f;

    void Awake() override;
    void Start() override;
    void CloseHelpButton();
    ash::Routine ZombieRoutine();

private:
    void SaveEmily();
    story::Managers m_;
    bool helpOpen_ = false;
    bool watchDone_ = false;
};

}  // namespace game
