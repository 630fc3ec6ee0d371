/*
 * Spawns particles in a cone, then moves, bounces and ages them on the CPU. Start seeds the random
 * state and may call Play, which resets the clock and emits the first burst; Update passes the
 * frame time to Simulate, which emits more while playing and then advances the live particles.
 * Random01 feeds all spawn variation, so the order of its calls decides what a given seed
 * produces.
 */
#include "engine/render/ParticleSystem.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/core/Time.h"

namespace ash {

ASH_DEFINE_COMPONENT(ParticleSystem)

void ParticleSystem::Reflect(TypeInfo& t) {
    TypeBuilder<ParticleSystem>(t)
        .Field("playOnAwake", &ParticleSystem::playOnAwake)
        .Field("looping", &ParticleSystem::looping)
        .Field("duration", &ParticleSystem::duration)
        .Field("burstCount", &ParticleSystem::burstCount)
        .Field("rateOverTime", &ParticleSystem::rateOverTime)
        .Field("startLifetime", &ParticleSystem::startLifetime)
        .Field("lifetimeSpread", &ParticleSystem::lifetimeSpread)
        .Field("startSpeed", &ParticleSystem::startSpeed)
        .Field("speedSpread", &ParticleSystem::speedSpread)
        .Field("spreadAngle", &ParticleSystem::spreadAngle)
        .Field("shapeRadius", &ParticleSystem::shapeRadius)
        .Field("startSize", &ParticleSystem::startSize)
        .Field("endSize", &ParticleSystem::endSize)
        .Field("startColor", &ParticleSystem::startColor)
        .Field("endColor", &ParticleSystem::endColor)
        .Field("gravityModifier", &ParticleSystem::gravityModifier)
        .Field("drag", &ParticleSystem::drag)
        .Field("collision", &ParticleSystem::collision)
        .Field("collisionPlanes", &ParticleSystem::collisionPlanes)
        .Field("bounce", &ParticleSystem::bounce)
        .Field("lifetimeLossOnHit", &ParticleSystem::lifetimeLossOnHit)
        .Field("additive", &ParticleSystem::additive)
        .Field("destroyAfter", &ParticleSystem::destroyAfter)
        .Field("seed", &ParticleSystem::seed);
}

namespace {

constexpr float kGravity = 9.81f;  // m/s²
constexpr size_t kMaxParticles = 4000;  // per system; a runaway rate cannot eat the frame

}  // namespace

// The state must be non-zero, since xorshift maps zero to zero for ever. The shift by 40 keeps the
// top 24 bits of the product, which a float holds exactly, so the result lies in [0, 1) and never
// rounds up to 1.
float ParticleSystem::Random01() {
    // xorshift64*: cheap, and private to this system.
    rng_ ^= rng_ >> 12;
    rng_ ^= rng_ << 25;
    rng_ ^= rng_ >> 27;
    return static_cast<float>((rng_ * 2685821657736338717ull) >> 40) / static_cast<float>(1ull << 24);
}

void ParticleSystem::Start() {
    if (rng_ == 0) {
        uint64_t s = seed ? seed : (uint64_t(instanceId().slot) << 20) ^ instanceId().generation ^ 0x9e3779b97f4a7c15ull;
        rng_ = s ? s : 1;
    }
    if (playOnAwake && !playing_) Play();
}

void ParticleSystem::Play() {
    // Play may run before Start, so it seeds as well; Start then leaves the state alone.
    if (rng_ == 0) rng_ = seed ? seed : (uint64_t(instanceId().slot) << 20) ^ 0x9e3779b97f4a7c15ull;
    playing_ = true;
    playTime_ = 0;
    emitDebt_ = 0;
    Emit(burstCount);
    // Scheduled once, so replaying does not postpone the destruction.
    if (destroyAfter > 0 && !destroyScheduled_ && gameObject() && !gameObject()->isTemplate()) {
        destroyScheduled_ = true;
        Destroy(gameObject(), destroyAfter);
    }
}

// Ends emission only; Simulate still moves and ages the living particles until they expire.
void ParticleSystem::Stop() { playing_ = false; }

void ParticleSystem::Emit(int count) {
    Vector3 origin = transform()->position();
    Quaternion rot = transform()->rotation();
    // At 0 degrees particles leave straight along local +z; at 180 the cosine is -1 and directions
    // cover the whole sphere.
    float cone = Mathf::Clamp(spreadAngle, 0.0f, 180.0f) * Mathf::Deg2Rad;
    for (int i = 0; i < count && particles_.size() < kMaxParticles; ++i) {
        // A direction within the cone around +z: cos θ uniform in [cos cone, 1].
        float cosT = 1.0f - Random01() * (1.0f - std::cos(cone));
        float sinT = std::sqrt(std::max(0.0f, 1.0f - cosT * cosT));
        float phi = Random01() * 2.0f * Mathf::PI;
        Vector3 dir = rot * Vector3{sinT * std::cos(phi), sinT * std::sin(phi), cosT};
        Vector3 offset{Random01() * 2 - 1, Random01() * 2 - 1, Random01() * 2 - 1};
        Particle p;
        p.position = origin + offset * shapeRadius;
        p.velocity = dir * (startSpeed * (1.0f + speedSpread * (Random01() * 2 - 1)));
        // The minimum keeps the divisions by lifetime in ColorAt and SizeAt away from zero.
        p.lifetime = std::max(0.05f, startLifetime * (1.0f + lifetimeSpread * (Random01() * 2 - 1)));
        p.size = 0.75f + 0.5f * Random01();  // size factor
        particles_.push_back(p);
    }
}

Color ParticleSystem::ColorAt(const Particle& p) const {
    return Color::Lerp(startColor, endColor, p.age / p.lifetime);
}

float ParticleSystem::SizeAt(const Particle& p) const {
    return Mathf::Lerp(startSize, endSize, p.age / p.lifetime) * p.size;
}

void ParticleSystem::SetCollisionPlane(int index, Transform* plane) {
    if (index < 0) return;
    // Index 2 on an empty list makes three entries; Simulate skips those that are null.
    if (collisionPlanes.size() <= static_cast<size_t>(index)) collisionPlanes.resize(static_cast<size_t>(index) + 1);
    collisionPlanes[static_cast<size_t>(index)] = Ref<Transform>(plane);
}

void ParticleSystem::Simulate(float dt) {
    if (dt <= 0) return;
    if (playing_) {
        playTime_ += dt;
        if (rateOverTime > 0) {
            // The fraction carries over: 10 per second at dt 0.25 gives 2.5, emits 2 and keeps
            // 0.5, so the next step emits 3.
            emitDebt_ += rateOverTime * dt;
            int n = static_cast<int>(emitDebt_);
            emitDebt_ -= static_cast<float>(n);
            Emit(n);
        }
        if (playTime_ >= duration) {
            if (looping) {
                // Subtracting keeps the overrun, so loops do not drift; a step emits at most one
                // loop burst.
                playTime_ -= duration;
                Emit(burstCount);
            } else {
                playing_ = false;
            }
        }
    }
    struct Plane {
        Vector3 point, normal;
    };
    std::vector<Plane> planes;
    if (collision) {
        for (const auto& r : collisionPlanes)
            if (Transform* t = r.Get()) planes.push_back({t->position(), t->up().normalized()});
        // Only an empty list falls back to the ground plane y = 0; a list of null entries collides
        // with nothing.
        if (collisionPlanes.empty()) planes.push_back({Vector3::zero(), Vector3::up()});
    }
    const Vector3 g = Vector3::down() * (kGravity * gravityModifier);
    // Clamped so that strong drag or a long step stops a particle instead of reversing it.
    const float keep = std::max(0.0f, 1.0f - drag * dt);
    size_t out = 0;
    for (size_t i = 0; i < particles_.size(); ++i) {
        Particle p = particles_[i];
        p.age += dt;
        if (p.age >= p.lifetime) continue;
        p.velocity = (p.velocity + g * dt) * keep;
        Vector3 next = p.position + p.velocity * dt;
        for (const Plane& pl : planes) {
            float before = Vector3::Dot(p.position - pl.point, pl.normal);
            float after = Vector3::Dot(next - pl.point, pl.normal);
            // Only a crossing from the front counts. With after = -0.2 and bounce 0.5 the point
            // moves 0.3 along the normal, ending 0.1 in front.
            if (before >= -1e-4f && after < 0.0f) {
                // Reflect the motion across the plane and keep a share of the speed.
                next = next - pl.normal * (after * (1.0f + bounce));
                float vn = Vector3::Dot(p.velocity, pl.normal);
                Vector3 tangential = p.velocity - pl.normal * vn;
                p.velocity = tangential * 0.8f - pl.normal * (vn * bounce);  // some friction along the plane
                // The expiry test has already run this step, so a particle used up here is dropped
                // in the next one.
                p.age += p.lifetime * lifetimeLossOnHit;
            }
        }
        p.position = next;
        // Packs survivors to the front in order; out never passes i, so no unread particle is
        // overwritten.
        particles_[out++] = p;
    }
    particles_.resize(out);
}

void ParticleSystem::Update() { Simulate(Time::deltaTime); }

}  // namespace ash
