#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Coroutine.h"
#include "engine/core/Ref.h"
#include "engine/math/Vector3.h"
#include "game/story/StorySteps.h"

namespace ash {
class Text;
}  // namespace ash

namespace game {

// Level 41, the first of episode 3: Jason alone in the cabin where the last floor's ride stopped.
// The power is gone, so he pries the doors apart with a crowbar; outside lies Bill, and at his
// body Jason says goodbye and takes his revolver (with what Bill had left in it and, when Bill
// carried one, its silencer). A zombie on his heels when he reaches the body leaves no time for
// words: the monologue is gone for good.
class CutSceneScript41 : public ash::Component {
    ASH_COMPONENT(CutSceneScript41)

public:
    using Obj = ash::Ref<ash::GameObject>;

    // Metres each door leaf is pried aside, and the seconds of effort after each pull.
    static constexpr float kPry[3] = {0.08f, 0.12f, 0.18f};
    static constexpr float kPryPause[2] = {3.15f, 2.3f};
    // The monologue starts when the survivor is this close to the first body, metres.
    static constexpr float kBodyReach = 1.4f;
    // Where he stands in the cabin, in the cabin's own coordinates (metres): mid-floor, 1 m behind
    // the doors.
    static constexpr ash::Vector3 kCabinSpot{0.025f, 0.0f, -0.2f};

    Obj elevator;            // the cabin he arrives in (its ElevatorScript)
    std::vector<Obj> deads;  // [0] Bill
    Obj weaponPosT;          // where a melee weapon he carried is put down
    Obj crowbar;             // the crowbar shown while he pries
    Obj BillRevolver;        // the revolver pickup by Bill
    Obj dialogObj;
    Obj skipCutSceneButton;
    Obj joystick;
    ash::Ref<ash::Text> episodeText;

    bool monologueCancelled = false;  // a zombie was after him when he reached the body

    void Awake() override;
    void Start() override;
    void SkipButton();

    ash::Routine MainRoutine();
    ash::Routine SkipRoutine();
    ash::Routine SilencerWatch();

private:
    void PlaceInCabin();
    void PryDoors(float metres);
    story::Managers m_;
    ash::Coroutine cor_;
    bool skipping_ = false;
};

}  // namespace game
