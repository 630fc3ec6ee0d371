#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Coroutine.h"
#include "engine/core/Ref.h"
#include "engine/math/Vector3.h"
#include "game/story/StorySteps.h"

namespace game {

// Level 60: a SWAT officer with a shotgun clears the two zombies that come for him, walks on down
// the hall, stops and dies of the bites he took; 2.5 s after, his key lies on the floor by him, and
// 20 s later he rises as a helmeted zombie, tougher and harder-hitting than the others.
class CutSceneScript60 : public ash::Component {
    ASH_COMPONENT(CutSceneScript60)

public:
    using Obj = ash::Ref<ash::GameObject>;

    // Shotgun shells he starts with; one is left when the hall is clear.
    static constexpr int kShells = 100;
    // What the risen officer gets: he wears his helmet, takes 30 hits' worth and bites hard.
    static constexpr int kRisenHealth = 30;
    static constexpr float kRisenAttackStrength = 1.6f;

    Obj swat;
    std::vector<Obj> waypoints;  // [0] where he runs once the zombies are down, [1] where he dies
    std::vector<Obj> zombies;    // the two that come for him
    std::vector<Obj> zombieCorpses;

    void Start() override;
    ash::Routine KeyRoutine();
    ash::Routine SwatRoutine();

private:
    // His moves: the order to `to` with the clip `anim`, whether he is within `near` metres of it
    // (or dead), and the stop there.
    void Order(const ash::Vector3& to, const char* anim, bool again);
    bool Arrived(const ash::Vector3& to, float near) const;
    void Halt(const char* anim);
    bool SwatDead() const;
    story::Managers m_;
};

}  // namespace game
