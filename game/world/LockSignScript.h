#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace game {

class DoorScript;

// The padlock sign of a door: shown while the door it belongs to (the nearest DoorScript up its
// parents) has a lock left, gone once a zombie breaks the lock or a story step unlocks the door.
// Its object's renderers are switched, so any picture or model may stand for the lock.
class LockSignScript : public ash::Component {
    ASH_COMPONENT(LockSignScript)

public:
    ash::Ref<DoorScript> door;

    void Awake() override;
    void LateUpdate() override;

private:
    void Show(bool on);
    bool shown_ = true;
};

}  // namespace game
