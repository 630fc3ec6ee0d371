#pragma once

#include "engine/core/Component.h"

namespace ash {
struct Collision;
}

namespace game {

// Remembers the living human pushing its furniture; switched on only while the piece moves.
class FurnitureToucherChecker : public ash::Component {
    ASH_COMPONENT(FurnitureToucherChecker)

public:
    void OnCollisionEnter(const ash::Collision& collision) override { Touch(collision); }
    void OnCollisionStay(const ash::Collision& collision) override { Touch(collision); }

private:
    void Touch(const ash::Collision& collision);
};

}  // namespace game
