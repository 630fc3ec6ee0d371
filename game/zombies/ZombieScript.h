#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Coroutine.h"
#include "engine/core/Ref.h"
#include "engine/math/Vector3.h"
#include "engine/nav/NavMesh.h"
#include "engine/render/Mesh.h"
#include "game/zombies/ZombieViewCone.h"

namespace ash {
class Animator;
class AudioSource;
class CapsuleCollider;
class Collider;
class NavMeshAgent;
}  // namespace ash

namespace game {

// One zombie: an explicit state machine driven by the per-frame update, a few timed routines and
// contacts, plus the scan loop that sees and hears every 0.2 s and the view cone drawn on the floor.
// Every change of `state` goes through one of the Enter… operations, which log the switch when
// `logStates` is on.
class ZombieScript : public ash::Component {
    ASH_COMPONENT(ZombieScript)

public:
    using Obj = ash::Ref<ash::GameObject>;

    enum class State : int32_t {
        idle = 0,
        walkingToEat = 1,
        patrol = 2,
        rotate = 3,
        chase = 4,
        checkPos = 5,
        prowl = 6,
        attack = 7,
        eat = 8,
        obstacleBreak = 9,
    };

    using ViewCastInfo = ZombieViewCone::ViewCastInfo;

    // Authored and run-time fields, in the order the level data lists them.
    std::string zombieName;
    State state = State::idle;
    std::vector<Obj> waypoints;
    int health = 0;
    float speed = 0.0f;  // movement multiplier of the authored agent speed
    float hunger = 0.0f;  // 0 sated .. 1 starving
    float attackStrength = 0.0f;
    bool haveRightBoot = false;
    bool haveLeftBoot = false;
    bool haveHelmet = false;
    bool agentIsStopped = false;
    bool knockdown = false;
    bool isDead = false;
    bool isCheckPos = false;
    bool stayIdle = false;
    bool reanimated = false;
    bool justBrokeTheDoor = false;
    bool walkInDark = false;
    bool canSeeInDark = false;
    bool stayIdleWhenLightOn = false;
    int waypointNum = 0;
    ash::Vector3 targetWP;
    ash::Ref<ash::CapsuleCollider> mainCollider;
    Obj torso;
    Obj headObj;
    Obj leftThigh;
    Obj rightThigh;
    std::string animHit = "animDone";
    bool isPause = false;
    bool isEatPause = false;
    int obstacleTimer = 0;
    Obj obstacle;
    ash::Vector3 zombiePos;
    ash::Vector3 obstaclePos;
    int prowlTimer = 0;
    bool checkPosBreaker = false;
    bool doCollisionOnce = false;
    ash::Ref<ash::NavMeshAgent> agent;
    ash::NavMeshPath path;
    float defaultNMSpeed = 0.0f;
    ash::Vector3 pathDirection;
    ash::Vector3 rotateDirection;
    Obj targetToChase;
    int memoryOftargetToChase = 0;
    Obj attackTarget;
    Obj bodyToEat;
    std::vector<Obj> listOfHearedObjects;
    ash::Vector3 lastKnownTargetPos;
    ash::Vector3 prowlPos;
    Obj hearSign;
    ash::Ref<ash::AudioSource> eatAudioSource;
    ash::Ref<ash::Animator> anim;
    float viewRadius = 5.0f;
    float defaultViewRadius = 5.0f;
    float viewAngle = 90.0f;
    int targetMask = 0;
    int obstacleSoundMask = 0;
    int destroyableObstacleMask = 0;
    std::vector<Obj> visibleTargets;
    float meshResolution = 0.0f;  // cone rays per degree
    int edgeResolveIterations = 0;
    float edgeDstThreshold = 0.0f;  // metres
    Obj viewMeshFilter;
    ash::MeshPtr viewMesh;
    // Development switch: write every state change to the log.
    bool logStates = false;

    // Operations other components call.
    void StopAgent(bool isStopped);
    void PatrolOrProwl();
    void StopAllMovingAnims();
    void ChaseRunTo(const ash::Vector3& pos);
    void CheckPosWalkTo(const ash::Vector3& pos);
    void StopCheckPosZombieOnTheWay(ash::GameObject* zombie);
    float HungerMultiplier() const;
    float SetNMSpeed(float multiplier) const;
    // Orders from outside (lifts, light switches, story scenes), which use these rather than
    // writing the run-time fields. ForgetTarget drops what the zombie was chasing or checking
    // (the state is left to the caller); ResumeRoute lets a zombie held idle go again, from its
    // first waypoint when it has a route.
    void ForgetTarget();
    void ResumeRoute();

    // Movement helpers.
    ash::Vector3 GetDirectionZeroY(const ash::Vector3& target) const;
    ash::Vector3 LastKnownTargetPosNavMesh(const ash::Vector3& pos) const;
    float AngleToTarget();
    void RotateToDir(const ash::Vector3& dirTo);
    void CheckPos();
    void StopProwl();

    // Timed routines.
    ash::Routine PatrolRoutine();
    ash::Routine ProwlRoutine();
    ash::Routine LookAroundRoutine();
    ash::Routine ChaseRoutine();
    ash::Routine CheckPosBreakerRoutine();
    ash::Routine ReleaseDoCollisionOnce();
    ash::Routine FindTargetsWithDelay();
    ash::Routine HearSomethingSign();
    // Leaves a body being eaten and the walk to one (the eating rules build on these).
    ash::Routine CheckIfEatRoutine();
    ash::Routine WalkingToEatRoutine();

    // Perception.
    void CheckFOV();
    void CheckHearSounds();
    void ProwlProgressCheck();
    // Obstacle breaking. The scan loop's obstacle step probes ahead for doors and furniture and
    // counts the steps without progress in front of the same one; the hitting is the
    // `obstacleBreak` state, paced by the hit animations' events.
    void CheckObstaclesFOV();
    void StartObstacleBreak();
    // Event of the hit animations: a hand name at the moment of impact, "animDone" at the end.
    void AttackAnimationHit(const std::string& hand);
    // After the hitting: once the last swing is over, walk on through the gap or wander.
    ash::Routine PauseAfterObstacleBreak();
    // Keeps the zombie from attacking another lock for 5 s after it broke one.
    ash::Routine PauseAfterDoorLockBreak();
    // Takes hold of a human (the fight fills in the rest).
    void GrabHuman(ash::GameObject* human);
    // The held human lost the fight: the bite, the death trigger and the bitten face.
    void BiteHuman(ash::GameObject* human);
    // Blows that end a fight. They run under the hitting human's component, so they go on when
    // the zombie stops its own routines, and end with that human.
    static void StartKnockDown(ash::Component& runner, ZombieScript& zombie, const std::string& hand);
    static void StartHeadShot(ash::Component& runner, ZombieScript& zombie, const std::string& hand);
    static ash::Routine KnockedDownRoutine(ash::Ref<ZombieScript> zombie, std::string hand);
    static ash::Routine HeadShotRoutine(ash::Ref<ZombieScript> zombie, std::string hand);
    // Fires one death trigger: "left" hand blows drop the zombie with "death A" or "death D".
    void RandomDeath(const std::string& hand);
    // A body just turned into this zombie gets up in 4 s and looks around; it stays idle where
    // more wanderers would be too many or it could not find its way in the dark.
    static ash::Routine ReanimationRoutine(ash::Ref<ZombieScript> zombie, bool lowPerformance);
    static bool RisesIdle(int lightMode, bool walkInDark, bool lowPerformance, size_t zombies);
    // End of a death or fall animation: the body becomes something others can step over.
    void DeathAnimDone();
    // Settling at a body: turn to it over 0.8 s while the view closes in to half.
    ash::Routine PauseBeforeEating();
    void UpdateEat();

    // Bite, coin drop and the lying body. The bite runs under the held human: 1.2 s of biting,
    // then the dead skin, the fall and the bar following the body, and 3.5 s standing over it.
    static ash::Routine ZombieBiteRoutine(ash::Ref<ZombieScript> zombie, Obj target);
    // 2 s after a head shot the coins the zombie carried drop at the nearest floor to its head.
    static ash::Routine CoinZombieRoutine(ash::Ref<ZombieScript> zombie, int amount);
    // Animation events answered through ZombieBodyEvents: the end of the damage reaction and
    // the body hitting the floor (a dead one bleeds a puddle).
    void DamageAnimDone();
    void BodyFallSound();
    ash::Routine BloodSpill();
    // One footstep: clip 0 or 2 of the bank for the right foot, 1 or 3 for the left; booted
    // walking steps at half volume, barefoot and running ones at full volume. Returns the clip.
    int PlayFootstep(const std::string& foot, bool running);

    // View cone.
    void DrawFieldOfView();
    ViewCastInfo ViewCast(float globalAngle);
    // Rays cast for the cone since the zombie was made (diagnostics and benchmarks).
    uint64_t viewRaysCast() const { return viewCone_.raysCast(); }
    // Whether the cone was rebuilt (rather than reused) in the latest frame.
    bool viewMeshRebuilt() const { return viewCone_.rebuilt(); }

    // Sound hooks of the animation events.
    void WalkSound(const std::string& foot);
    void RunSound(const std::string& foot);

    // Whether the hearing sign is showing now.
    bool HearSignShowing() const { return static_cast<bool>(hearSign); }

    void Awake() override;
    void Start() override;
    void Update() override;
    void LateUpdate() override;
    void OnCollisionEnter(const ash::Collision& collision) override;

    // The named transitions of the state machine.
    void EnterIdle(const char* why);
    void EnterRotate(const char* why);
    void EnterPatrol();
    void EnterProwl();
    void EnterCheckPos();
    void EnterChase(const char* why);
    void EnterAttack();
    void EnterWalkingToEat();
    void EnterEat();

private:
    void SetState(State next, const char* why);
    void SetAnim(const char* flag, bool on);
    void TurnAlongPath();
    void UpdateWalkingToEat();
    void UpdatePatrol();
    void UpdateRotate();
    void UpdateChase();
    void UpdateCheckPos();
    void UpdateProwl();
    void UpdateAttack();
    void UpdateObstacleBreak();
    void EndObstacleBreak();
    // The cone as the authored fields and the level set it now.
    ZombieViewCone::Settings ConeSettings() const;

    ash::Vector3 prowlCheckPos_;
    // Guard against transition loops: switches made in the current frame.
    int switchFrame_ = -1;
    int switchesThisFrame_ = 0;
    ZombieViewCone viewCone_;
    std::vector<ash::Collider*> overlap_;
    // Scratch lists of the obstacle probe.
    std::vector<ash::Collider*> probeHits_;
    std::vector<Obj> probeCandidates_;
    // Where a locked door being hit is faced: the middle of its leaf, taken when the hitting starts.
    ash::Vector3 doorAim_;
};

const char* ToName(ZombieScript::State s);

// Registers the zombie types so that content can name them.
void InstallZombies();

}  // namespace game
