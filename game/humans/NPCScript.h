#pragma once

#include "game/humans/HumanScript.h"

namespace game {

// A person the player does not lead. Holds what level start reads; the orders and panic runs come
// with the non-player behaviour work.
class NPCScript : public HumanScript {
    ASH_COMPONENT(NPCScript)

public:
    bool karmaPersonage = false;  // the survivor's karma counts this person's survival
};

}  // namespace game
