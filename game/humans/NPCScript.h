#pragma once

#include <cstdint>
#include <string>

#include "engine/core/Coroutine.h"
#include "engine/core/Ref.h"
#include "engine/math/Vector3.h"
#include "engine/nav/NavMesh.h"
#include "game/humans/HumanScript.h"

namespace ash {
class NavMeshAgent;
}  // namespace ash

namespace game {

// A person the player does not lead: a companion, a fighter who defends himself, someone who runs
// from the zombies. Moves on its navigation agent, turning in place before it sets off, and is
// ordered about by the story of its level through NPCMoveTo, RotateTo and PanicRun.
class NPCScript : public HumanScript {
    ASH_COMPONENT(NPCScript)

public:
    enum class State : int32_t { idle = 0, rotate = 1, moving = 2, defense = 3 };

    // A scary object this close (metres) and in open sight starts a panic run.
    static constexpr float kPanicDistance = 4.0f;
    // How far away (metres) the point of a panic run is drawn.
    static constexpr float kPanicRunDistance = 8.0f;
    // Loudness of the scream of a panic run.
    static constexpr float kScreamNoise = 2.0f;

    State state = State::idle;
    bool isFighter = false;       // fights back when grabbed; otherwise cowers
    bool karmaPersonage = false;  // the survivor's karma counts this person's survival
    bool panicRun = false;        // a panic run is under way (cleared 2.2 s after it ends)
    float defenceTimer = 0.0f;    // seconds to the next blow in the defense state
    std::string movingAnim;       // "isWalking", "isRunning" or "isRunPanicking" while moving
    ash::Ref<ash::NavMeshAgent> agent;
    ash::Vector3 rotateDir;  // horizontal direction to turn to
    ash::NavMeshPath path;   // the path of the last move order
    float defaultNMSpeed = 0.0f;  // the agent's authored speed, m/s
    // The carried light shown from the start: 0 lighter, 1 flashlight, 2 lantern, -1 none; its
    // "Light" is on with `isLightSourceOn`.
    int lightSourceNum = -1;

    void Start() override;
    void Update() override;

    // Walks ("isWalking") or runs ("isRunning", "isRunPanicking") to `pos`, after turning towards
    // the first bend of the path.
    void NPCMoveTo(const ash::Vector3& pos, const std::string& animation);
    // Turns in place to face `pos`, then stands idle.
    void RotateTo(const ash::Vector3& pos);
    // Runs from every zombie (and survivor) that comes within 4 m in sight, screaming, until grabbed.
    void PanicRun();
    ash::Routine PanicRunRoutine();
    // 2.2 s after a move ends the person may panic again.
    ash::Routine ResetPanicRunRoutine();
    // A fighter grabbed by a zombie strikes back 0.5 s later, once per weapon cooldown.
    ash::Routine StartDefenseRoutine();
    ash::Routine RotateToNextPosition(ash::Vector3 pos);
    // One turning step towards `rotateDir`: agent speed × 3 rad/s.
    void RotateToDir();

private:
    void SetBool(const char* name, bool on);
    void UpdateRotate();
    void UpdateMoving();
    void UpdateDefense();
};

const char* ToName(NPCScript::State s);

}  // namespace game
