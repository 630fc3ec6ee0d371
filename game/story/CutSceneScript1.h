#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Coroutine.h"
#include "engine/core/Ref.h"
#include "engine/math/Color.h"
#include "game/story/StorySteps.h"

namespace ash {
class Text;
}  // namespace ash

namespace game {

// Level 1, the first of episode 1: the survivor wakes in a ward, a wounded doctor runs in, tells
// him what happened, dies and leaves him the key; then two help panels (get out, tap for info).
// A restart skips to the end: the doctor dead on the floor, the key beside him, no help.
class CutSceneScript1 : public ash::Component {
    ASH_COMPONENT(CutSceneScript1)

public:
    using Obj = ash::Ref<ash::GameObject>;

    Obj doctor;
    Obj fakePlayer;                // stands in the survivor's place while the survivor is out of the scene
    std::vector<Obj> destroyObjs;  // gone once the scene is over (the stand-in among them)
    Obj key;                       // the dropped key
    std::vector<Obj> waypointsT;   // [0] where the doctor stops to talk, [1] where the info help is due
    Obj doctorPlace;               // where the doctor lies at the end (its rotation about y too)
    Obj dialogObj;
    Obj skipCutSceneButton;
    std::vector<Obj> helpObjs;  // [0] the panel with its text and close button, then pictures on the controls
    ash::Ref<ash::Text> helpText;
    Obj joystickS;
    ash::Ref<ash::Text> episodeText;
    bool isCutSceneShowed = false;

    // The survivor waits this far along -x (metres) while the doctor talks to the stand-in.
    static constexpr float kOutOfScene = 20.0f;

    void Awake() override;
    void Start() override;
    void SkipCutSceneButton();
    void CloseHelpButton();

    ash::Routine StoryRoutine();
    ash::Routine SkipRoutine(bool firstRun);

private:
    void MovePlayer(float dx);
    // Locks (false) or unlocks the controls around the help panels.
    void SetObjectsActive2(bool isOn);
    void SetHelp(const char* key, bool tapPicture);
    ash::Routine HelpRoutine();
    story::Managers m_;
    ash::Coroutine cor_;
    int helpCloses_ = 0;
    bool skipping_ = false;
    bool attackTinted_ = false;
    ash::Color attackColour_;
};

}  // namespace game
