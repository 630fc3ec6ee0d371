#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Coroutine.h"
#include "engine/core/Ref.h"

namespace game {

// Level 10: a crowd has locked itself in a room. Two zombies walk up to its door and batter the
// lock; the people fall silent and turn to the door as it gives; when the first of them is seized
// the room panics and everyone who can runs, and a third zombie comes for them.
class CutSceneScript10 : public ash::Component {
    ASH_COMPONENT(CutSceneScript10)

public:
    using Obj = ash::Ref<ash::GameObject>;

    // The lock strength (hit points) below which the crowd hears the lock going.
    static constexpr float kLockGiving = 8.0f;
    // Metres the two zombies at the door keep apart before both go in, and from the third.
    static constexpr float kApart = 1.5f;
    // Metres round a person from which a panic run's point is drawn.
    static constexpr float kPanicDistance = 8.0f;

    std::vector<Obj> humans;   // 7: [1] and [3] are where the first two zombies go
    std::vector<Obj> zombies;  // 3: [0] waits, [1] and [2] break the lock
    Obj door;                  // the leaf of the crowd's door
    std::vector<Obj> waypoints;  // zombie 0's route once the panic is on

    void Start() override;

    ash::Routine StoryRoutine();
    ash::Routine ReleaseRoutine();
    ash::Routine PanicRoutine();

private:
    float LockStrength() const;
};

}  // namespace game
