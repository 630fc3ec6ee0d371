#pragma once

// The panic the story levels set going: people who run from every zombie (and the survivor) that
// comes within reach of them.

#include <vector>

#include "engine/core/Coroutine.h"
#include "engine/core/Ref.h"

namespace ash {
class GameObject;
}

namespace game::story {

// A frame after it starts (the people have their agents then, the game manager its zombie list)
// every living person of `people` runs in panic; an entry that is not a person is named in the log and
// left alone.
ash::Routine PanicRunAll(std::vector<ash::Ref<ash::GameObject>> people);

}  // namespace game::story
