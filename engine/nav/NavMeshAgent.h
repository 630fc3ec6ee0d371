#pragma once

#include "engine/core/Component.h"
#include "engine/nav/NavMesh.h"

namespace ash {

// Moves its object along navigation-mesh paths. Each physics step it reads where the object really
// is, takes the next corner of its path as the steering target and gives the object's Rigidbody
// that horizontal velocity (vertical velocity stays the body's own). Walls, doors and other bodies
// therefore stop it as they stop any body; without a Rigidbody it moves the transform itself.
// It plans again whenever a new navigation mesh is put in place.
class NavMeshAgent final : public Component {
    ASH_COMPONENT(NavMeshAgent)

public:
    float speed = 3.5f;             // m/s at full walk
    float angularSpeed = 120.0f;    // degrees per second, when updateRotation is on
    float acceleration = 8.0f;      // m/s² up to speed and down to a stop (also after a push)
    float stoppingDistance = 0.0f;  // metres short of the destination where it stops
    // Size of the character, metres. Kept for content and for the game to read: what collides is
    // the body's capsule, and the mesh is eroded by the surface's agent radius.
    float radius = 0.5f;
    float height = 2.0f;
    float baseOffset = 0.0f;        // metres from the mesh up to the object's origin
    int areaMask = kNavAllAreas;
    bool autoBraking = true;        // slow down before the destination instead of overshooting
    bool updateRotation = true;     // turn the object to face where it goes
    bool isStopped = false;         // holds it where it is, keeping its path

    // Plans a path to target; false (and no path) when no path can be found.
    bool SetDestination(const Vector3& target);
    // Follows the given path (as computed by CalculatePath); false when it has no corners.
    bool SetPath(const NavMeshPath& path);
    void ResetPath();
    // A path from the agent's position to target with the agent's area mask.
    bool CalculatePath(const Vector3& target, NavMeshPath& path) const;
    // Places the agent (and its body) at a point, keeping no path.
    void Warp(const Vector3& position);

    // Paths are computed at once, so none is ever pending after SetDestination returns.
    bool pathPending() const { return false; }
    bool hasPath() const { return !path_.corners.empty(); }
    const NavMeshPath& path() const { return path_; }
    NavMeshPathStatus pathStatus() const { return path_.status; }
    // The end of the current path (the reachable point nearest the target asked for).
    Vector3 destination() const;
    // The corner the agent is heading for; its own position when it has no path.
    Vector3 steeringTarget() const;
    // Metres left along the path from the agent's position; 0 without a path.
    float remainingDistance() const;
    // The velocity the agent last asked for, m/s.
    const Vector3& desiredVelocity() const { return desiredVelocity_; }
    // Where the agent stands on the mesh: the object's position less the base offset.
    Vector3 position() const;

    // Switched off, it lets go of the body: a character it was walking comes to a stop.
    void OnDisable() override;
    void FixedUpdate() override;

private:
    void Replan();
    void AdvanceCorners(const Vector3& pos, float reach);
    void Drive(const Vector3& horizontalVelocity, float dt);
    void Halt();
    // Brakes the body's horizontal velocity at `acceleration` while the agent does not move it.
    void Hold(float dt);

    NavMeshPath path_;
    size_t corner_ = 0;
    Vector3 requested_;
    bool hasRequest_ = false;
    uint64_t meshVersion_ = 0;
    float currentSpeed_ = 0.0f;
    Vector3 desiredVelocity_;
    bool driving_ = false;
};

}  // namespace ash
