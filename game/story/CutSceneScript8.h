#pragma once

#include "engine/core/Component.h"
#include "engine/core/Coroutine.h"
#include "engine/core/Ref.h"
#include "game/story/StorySteps.h"

namespace game {

// Level 8: Emily has locked herself in a room. When the survivor opens her door and stands in its
// doorway (and no zombie is checking a noise), they talk; she gives him the key she kept. The skip
// button, or a restart, leads to the same end: the key lies there and the survivor can move.
class CutSceneScript8 : public ash::Component {
    ASH_COMPONENT(CutSceneScript8)

public:
    using Obj = ash::Ref<ash::GameObject>;

    Obj Emily;
    Obj door;  // the leaf of her door (its DoorScript)
    Obj key;   // hidden until she hands it over
    Obj zombie;
    bool inPlace = false;  // a human stands in the component's trigger zone (her doorway)
    Obj dialogObj;
    Obj skipCutSceneButton;
    Obj joystick;
    bool isCutSceneShowed = false;

    void Awake() override;
    void Start() override;
    void OnTriggerEnter(ash::Collider& other) override;
    void OnTriggerStay(ash::Collider& other) override;
    void OnTriggerExit(ash::Collider& other) override;
    void SkipButton();

    ash::Routine StoryRoutine();
    ash::Routine SkipRoutine();

private:
    void ShowKey(bool announce);
    story::Managers m_;
    bool skipping_ = false;
};

}  // namespace game
