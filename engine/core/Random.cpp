/*
 * Keeps one generator state for the whole program: InitState fills it from a seed, NextUInt steps
 * it, and the other methods shape its raw bits. The same seed and the same order of calls repeat
 * the same results.
 */
#include "engine/core/Random.h"

#include <cmath>

namespace ash {

namespace {

struct State {
    uint32_t s[4];
};

State& Gen() {
    static State st = [] {
        State x{};
        return x;
    }();
    return st;
}

uint32_t Rotl(uint32_t x, int k) { return (x << k) | (x >> (32 - k)); }

uint32_t SplitMix(uint64_t& x) {
    uint64_t z = (x += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return static_cast<uint32_t>((z ^ (z >> 31)) >> 16);
}

// Runs during static initialisation, so code started from main has a fixed seed even without
// calling InitState.
struct Seeder {
    Seeder() { Random::InitState(0x5EED); }
} seeder;

}  // namespace

void Random::InitState(uint32_t seed) {
    uint64_t x = seed;
    State& g = Gen();
    for (auto& v : g.s) v = SplitMix(x);
    // An all-zero state would yield zeros forever, since the step uses only shifts, rotations and
    // XOR.
    if (!(g.s[0] | g.s[1] | g.s[2] | g.s[3])) g.s[0] = 1;
}

uint32_t Random::NextUInt() {
    State& g = Gen();
    uint32_t result = Rotl(g.s[1] * 5, 7) * 9;
    uint32_t t = g.s[1] << 9;
    g.s[2] ^= g.s[0];
    g.s[3] ^= g.s[1];
    g.s[1] ^= g.s[2];
    g.s[0] ^= g.s[3];
    g.s[2] ^= t;
    g.s[3] = Rotl(g.s[3], 11);
    return result;
}

int Random::Range(int minInclusive, int maxExclusive) {
    if (maxExclusive <= minInclusive) return minInclusive;
    // Widened first so that INT_MIN to INT_MAX cannot overflow. For Range(0, 10), raw bits
    // 0x80000000 give (2^31 * 10) >> 32 = 5.
    uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(maxExclusive) - minInclusive);
    // Lemire's multiply-shift: unbiased enough for game use and identical on every platform.
    uint64_t r = (static_cast<uint64_t>(NextUInt()) * span) >> 32;
    return static_cast<int>(minInclusive + static_cast<int64_t>(r));
}

float Random::value() {
    // 24 random bits mapped onto [0, 1] with both ends reachable.
    return static_cast<float>(NextUInt() >> 8) / static_cast<float>((1u << 24) - 1);
}

float Random::Range(float minInclusive, float maxInclusive) {
    return minInclusive + (maxInclusive - minInclusive) * value();
}

Vector3 Random::onUnitSphere() {
    float z = Range(-1.0f, 1.0f);
    float a = Range(0.0f, 2.0f * Mathf::PI);
    float r = std::sqrt(std::fmax(0.0f, 1.0f - z * z));
    return {r * std::cos(a), r * std::sin(a), z};
}

// Volume grows with the cube of the radius, so the cube root spreads points evenly: 0.125 gives
// radius 0.5.
Vector3 Random::insideUnitSphere() { return onUnitSphere() * std::cbrt(value()); }

Vector2 Random::insideUnitCircle() {
    float a = Range(0.0f, 2.0f * Mathf::PI);
    // Area grows with the square, hence the square root here.
    float r = std::sqrt(value());
    return {r * std::cos(a), r * std::sin(a)};
}

}  // namespace ash
