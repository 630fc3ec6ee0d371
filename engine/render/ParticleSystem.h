#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Overlay.h"
#include "engine/core/Ref.h"
#include "engine/math/Color.h"
#include "engine/math/Vector3.h"
#include "engine/render/RenderRegistry.h"

namespace ash {

class Transform;

// Simple particles (blood, dust, rubble, muzzle flash, sparks): bursts and a steady rate, spread in
// a cone around the object's forward axis, falling under gravity, bouncing on collision planes,
// fading from the start to the end colour over their lifetime. Simulated in game time, headless
// too, with its own random numbers so that effects never change the game's random sequence.
class ParticleSystem final : public Component, public RenderRegistration {
    ASH_COMPONENT(ParticleSystem)

public:
    struct Particle {
        Vector3 position;
        Vector3 velocity;
        float age = 0;
        float lifetime = 1;
        float size = 0.1f;
    };

    bool playOnAwake = true;
    bool looping = false;
    float duration = 1.0f;        // seconds of one emission cycle
    int burstCount = 20;          // particles emitted at once when playing starts
    float rateOverTime = 0.0f;    // particles per second while playing
    float startLifetime = 1.0f;   // seconds
    float lifetimeSpread = 0.3f;  // ± fraction of the lifetime
    float startSpeed = 2.0f;      // world units per second
    float speedSpread = 0.5f;     // ± fraction of the speed
    float spreadAngle = 30.0f;    // half-angle of the emission cone around forward, degrees (180: all round)
    float shapeRadius = 0.05f;    // emission from a ball of this radius
    float startSize = 0.12f;      // world units
    float endSize = 0.05f;
    Color startColor = Color::white();
    Color endColor = Color{1, 1, 1, 0};
    float gravityModifier = 1.0f;  // × 9.81 m/s² downwards
    float drag = 0.0f;             // fraction of speed lost per second
    bool collision = true;
    // Planes the particles bounce on: each transform's up axis through its position. With none,
    // the floor plane y = 0.
    std::vector<Ref<Transform>> collisionPlanes;
    float bounce = 0.3f;             // fraction of the speed kept across a plane
    float lifetimeLossOnHit = 0.0f;  // fraction of the lifetime lost on each bounce
    bool additive = false;
    // > 0: the object destroys itself this many seconds after it started playing.
    float destroyAfter = 0.0f;
    uint32_t seed = 0;  // 0: taken from the object's id

    void Play();
    void Stop();
    void Clear() { particles_.clear(); }
    void Emit(int count);
    bool isPlaying() const { return playing_; }
    int particleCount() const { return static_cast<int>(particles_.size()); }
    const std::vector<Particle>& particles() const { return particles_; }
    Color ColorAt(const Particle& p) const;
    float SizeAt(const Particle& p) const;
    // Replaces collision plane `index` (the list grows as needed).
    void SetCollisionPlane(int index, Transform* plane);

    // Advances the simulation by `dt` seconds (Update calls it with the frame's game time).
    void Simulate(float dt);

    void Start() override;
    void Update() override;
    void OnEnable() override { RenderRegistry<ParticleSystem>::Add(this); }
    void OnDisable() override { RenderRegistry<ParticleSystem>::Remove(this); }

private:
    float Random01();

    std::vector<Particle> particles_;
    bool playing_ = false;
    float playTime_ = 0;
    float emitDebt_ = 0;
    uint64_t rng_ = 0;
    bool destroyScheduled_ = false;
};

}  // namespace ash
