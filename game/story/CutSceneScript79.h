#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Coroutine.h"
#include "engine/core/Ref.h"
#include "game/story/StorySteps.h"

namespace game {

// Level 79, the chapel corridor: people flee, bodies lie about, and the nun who carries the key
// runs screaming into the zombies. The key glows over her head; when she rises she walks her
// round, and the key falls where she is put down for good.
class CutSceneScript79 : public ash::Component {
    ASH_COMPONENT(CutSceneScript79)

public:
    using Obj = ash::Ref<ash::GameObject>;

    std::vector<Obj> people;     // run in panic from the start
    std::vector<Obj> deads;
    Obj nun;
    std::vector<Obj> waypoints;  // [0] where she runs; then her round as a zombie, from [1]

    // Her health as a zombie: she goes down sooner than most.
    static constexpr int kNunHealth = 15;

    void Start() override;
    ash::Routine NunRoutine();
    ash::Routine RisenRoutine();
};

}  // namespace game
