/*
 * Turns a JSON recipe into a clip of float samples. Render draws each layer into a buffer of its
 * own, sums them, runs the clip-wide effects, blends the loop seam or fades the edges, and scales
 * the loudest sample to the wanted peak. RenderLayer picks a generator by type, then applies
 * filter, drive and envelope. Params travels through all of it, carrying a random generator and
 * the variant index; "rand" values and noise draw from that one generator, so the order in which
 * settings are read is part of the sound. Bad settings throw RecipeError, which Render turns into
 * an error text and a null clip.
 */
#include "engine/audio/SoundSynth.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <thread>
#include <vector>

namespace ash {

namespace {

using nlohmann::json;

constexpr double kTwoPi = 6.283185307179586;
constexpr float kMaxLength = 60.0f;  // seconds; a recipe longer than this is a typo

// Thrown inside a render, turned into the error text at the top.
struct RecipeError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// splitmix64: small, fast, and the same on every machine.
class Rng {
public:
    // The same seed gives the same sequence of draws, which is what makes a recipe reproducible.
    explicit Rng(uint64_t seed) : s_(seed ^ 0x9E3779B97F4A7C15ull) {}
    uint64_t Next() {
        // The state moves by an odd constant, so it passes through all 2^64 values before
        // repeating; the multiplications and shifts below only scramble the copy in z, not the
        // state.
        uint64_t z = (s_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // Keeps the top 24 bits, which a float holds exactly. The largest result is 16777215/16777216,
    // so the cast cannot round up to 1.
    float Uniform() { return static_cast<float>((Next() >> 40) * (1.0 / 16777216.0)); }  // [0, 1)
    float Range(float lo, float hi) { return lo + (hi - lo) * Uniform(); }
    float Bipolar() { return Uniform() * 2.0f - 1.0f; }
    // Approximates a normal distribution: four uniforms sum to a mean of 2 and a deviation of
    // about 0.577, which 1.732 scales to 1. The result stays within about +-3.46 and uses up four
    // draws.
    float Gauss() {
        float s = 0.0f;
        for (int i = 0; i < 4; ++i) s += Uniform();
        return (s - 2.0f) * 1.732f;
    }

private:
    uint64_t s_;
};

// Reads recipe numbers, resolving {"rand": [lo, hi]} and {"each": [...]}.
class Params {
public:
    // Keeps a reference to the generator, which must outlive this object. The index is the variant
    // number that "each" lists are looked up with.
    Params(Rng& rng, int index) : rng_(rng), index_(index) {}

    // Resolves recursively, so the bounds of "rand" and the entries of "each" may themselves be
    // "rand" or "each" objects. A plain number draws nothing from the generator.
    float Value(const json& v, const std::string& what) {
        if (v.is_number()) {
            const double d = v.get<double>();
            // Written as a negated comparison so that NaN is refused too. The bound lies inside
            // the range of a float, which keeps the cast below well defined.
            if (!(std::abs(d) <= 1e30)) throw RecipeError(what + ": expected a finite number of sane size");
            return static_cast<float>(d);
        }
        if (v.is_object()) {
            if (auto r = v.find("rand"); r != v.end()) {
                if (!r->is_array() || r->size() != 2) throw RecipeError(what + ": \"rand\" needs [low, high]");
                // The low bound is resolved before the high one; swapping them would change the
                // draws when both contain a nested "rand".
                const float lo = Value((*r)[0], what), hi = Value((*r)[1], what);
                return rng_.Range(lo, hi);
            }
            if (auto e = v.find("each"); e != v.end()) {
                if (!e->is_array() || e->empty()) throw RecipeError(what + ": \"each\" needs a list");
                // The list wraps around: with three entries, variant 5 takes entry 5 % 3 = 2.
                return Value((*e)[static_cast<size_t>(index_) % e->size()], what);
            }
        }
        throw RecipeError(what + ": expected a number");
    }
    // The default covers a missing key only; a key that is present with a null or a text throws. A
    // missing key draws nothing, so turning a setting into a "rand" shifts the random values read
    // after it.
    float Num(const json& j, const char* key, float def) {
        auto it = j.find(key);
        return it == j.end() ? def : Value(*it, key);
    }
    // Accepts a plain text or an "each" list of texts picked by variant index. There is no "rand"
    // for texts, so reading one never moves the generator.
    std::string Text(const json& j, const char* key, const char* def) {
        auto it = j.find(key);
        if (it == j.end()) return def;
        if (it->is_string()) return it->get<std::string>();
        if (it->is_object() && it->contains("each")) {
            const json& e = (*it)["each"];
            if (e.is_array() && !e.empty() && e[static_cast<size_t>(index_) % e.size()].is_string())
                return e[static_cast<size_t>(index_) % e.size()].get<std::string>();
        }
        throw RecipeError(std::string(key) + ": expected a text");
    }
    // A missing key and an empty list give the same empty result, which callers take as "no curve"
    // or "no harmonics". Each entry may be a "rand", drawn in list order.
    std::vector<float> Numbers(const json& j, const char* key) {
        std::vector<float> out;
        auto it = j.find(key);
        if (it == j.end()) return out;
        if (!it->is_array()) throw RecipeError(std::string(key) + ": expected a list of numbers");
        for (const auto& v : *it) out.push_back(Value(v, key));
        return out;
    }
    Rng& rng() { return rng_; }
    int index() const { return index_; }

private:
    Rng& rng_;
    int index_;
};

// Seconds to a sample count, kept in a sane range whatever the recipe says.
size_t Samples(double seconds, float rate) {
    const double n = seconds * rate;
    // The negated test sends NaN to 0 along with zero and negative lengths.
    if (!(n > 0.0)) return 0;
    // The cap comes before the cast because converting a double too large for the integer type is
    // undefined. Fractions are cut off: 0.0105 s at 44100 Hz is 463.05, giving 463.
    return n > 1e8 ? static_cast<size_t>(1e8) : static_cast<size_t>(n);
}

// Attack (linear, s), hold (s), decay (exponential time constant, s) towards sustain (0..1),
// release (linear, s) after the gate closes.
struct Envelope {
    // The defaults describe a plain gate: full level at once, held until the gate closes, then
    // straight to zero.
    float attack = 0.0f, hold = 0.0f, decay = 0.0f, sustain = 1.0f, release = 0.0f;

    static Envelope Read(Params& p, const json& j) {
        Envelope e;
        e.attack = std::max(0.0f, p.Num(j, "attack", 0.002f));
        e.hold = std::max(0.0f, p.Num(j, "hold", 0.0f));
        e.decay = std::max(0.0f, p.Num(j, "decay", 0.0f));
        // The default sustain depends on the decay. A recipe with just "decay": 0.2 dies away to
        // 0, while one without a decay holds at 1 until the gate closes.
        e.sustain = std::clamp(p.Num(j, "sustain", e.decay > 0.0f ? 0.0f : 1.0f), 0.0f, 1.0f);
        e.release = std::max(0.0f, p.Num(j, "release", 0.005f));
        return e;
    }
    // Level while the gate is open. An attack of 0 never reaches the division, because t is not
    // below it.
    float Open(float t) const {
        if (t < attack) return t / attack;
        t -= attack;
        if (t < hold || decay <= 0.0f) return 1.0f;
        // With sustain 0.5 and decay 0.1, the level 0.1 s into the decay is 0.5 + 0.5 * 0.368 =
        // 0.684.
        return sustain + (1.0f - sustain) * std::exp(-(t - hold) / decay);
    }
    // Level at `t` for a gate of `gate` seconds (for one-off reads; loops use EnvelopeCursor).
    float At(float t, float gate) const {
        if (t < 0.0f) return 0.0f;
        if (t < gate) return Open(t);
        if (release <= 0.0f) return 0.0f;
        // The release scales down whatever level the gate closed on, so a gate that closes during
        // the attack does not jump to full level first.
        const float r = 1.0f - (t - gate) / release;
        return r > 0.0f ? Open(gate) * r : 0.0f;
    }
};

// Walks an envelope sample by sample without an exponential per sample.
class EnvelopeCursor {
public:
    // Holds a reference to the envelope, which must live as long as the cursor. k_ is the decay
    // over one sample, so multiplying by it repeatedly stands in for the exponential.
    EnvelopeCursor(const Envelope& e, float gate, float rate)
        : e_(e), rate_(rate), gate_(gate), k_(e.decay > 0.0f ? std::exp(-1.0f / (e.decay * rate)) : 1.0f) {}
    // Time comes from the cursor's own counter: call it exactly once per sample, starting at the
    // first. A skipped call would stretch the envelope, and a new sound needs a new cursor.
    float Next() {
        const float t = static_cast<float>(i_++) / rate_;
        float open;
        if (t < e_.attack) {
            open = t / e_.attack;
        } else if (t < e_.attack + e_.hold || e_.decay <= 0.0f) {
            open = 1.0f;
        } else {
            open = e_.sustain + (1.0f - e_.sustain) * fall_;
            // fall_ is still 1 on the first decay sample, so the level leaves the hold stage
            // without a step.
            fall_ *= k_;
        }
        if (t < gate_) {
            // Remembers the last level before the gate closed, as the starting point of the
            // release. If the gate is 0 nothing is stored and the result is silence.
            atGate_ = open;
            return open;
        }
        if (e_.release <= 0.0f) return 0.0f;
        const float r = 1.0f - (t - gate_) / e_.release;
        return r > 0.0f ? atGate_ * r : 0.0f;
    }

private:
    const Envelope& e_;
    float rate_, gate_, k_;
    float fall_ = 1.0f, atGate_ = 0.0f;
    size_t i_ = 0;
};

// A value gliding exponentially from `start` to `end` over the layer, times an optional curve of
// multipliers spread evenly over it.
struct Contour {
    float start = 1.0f, end = 1.0f;
    std::vector<float> curve;

    // u is the position in the layer from 0 to 1. Values past the end are clamped, so a sound that
    // runs on keeps its final value.
    float At(float u) const {
        u = std::clamp(u, 0.0f, 1.0f);
        // Equal ratios in equal times, as the ear hears pitch: 400 to 100 passes 200 halfway. A
        // ratio needs both ends above zero, otherwise the glide is linear.
        float v = (start > 0.0f && end > 0.0f) ? start * std::pow(end / start, u) : start + (end - start) * u;
        if (curve.size() == 1) v *= curve[0];
        if (curve.size() > 1) {
            const float x = u * static_cast<float>(curve.size() - 1);
            // Stops one short of the last entry so that i + 1 exists at u = 1. With the curve [1,
            // 2, 1], u = 0.75 gives x = 1.5, i = 1, f = 0.5 and a factor of 1.5.
            const size_t i = std::min(static_cast<size_t>(x), curve.size() - 2);
            const float f = x - static_cast<float>(i);
            v *= curve[i] + (curve[i + 1] - curve[i]) * f;
        }
        return v;
    }
};

Contour ReadContour(Params& p, const json& j, const char* key, const char* endKey, const char* curveKey,
                    float def) {
    Contour c;
    c.start = p.Num(j, key, def);
    // Falls back to the resolved start, not to the key, so a "rand" start is drawn once and the
    // value stays level.
    c.end = p.Num(j, endKey, c.start);
    c.curve = p.Numbers(j, curveKey);
    return c;
}

// Topology-preserving state-variable filter (Simper); stable under fast cutoff sweeps.
struct Svf {
    // ic1 and ic2 are the filter's memory; the others are coefficients derived from cutoff and q.
    // Set leaves the memory alone, which lets the cutoff move in mid-sound, and it has to be
    // called before the first Run.
    float ic1 = 0.0f, ic2 = 0.0f, a1 = 0.0f, a2 = 0.0f, a3 = 0.0f, k = 1.0f;

    void Set(float cutoff, float q, float rate) {
        // The tangent below runs to infinity at half the sample rate, so the cutoff is held under
        // it: 3600 Hz at most for a rate of 8000.
        cutoff = std::clamp(cutoff, 10.0f, rate * 0.45f);
        const float g = std::tan(static_cast<float>(kTwoPi / 2.0) * cutoff / rate);
        k = 1.0f / std::max(q, 0.05f);
        a1 = 1.0f / (1.0f + g * (g + k));
        a2 = g * a1;
        a3 = g * a2;
    }
    // Returns low, band (unity peak) and high outputs.
    void Run(float v0, float& low, float& band, float& high) {
        // v1 and v2 are solved from the old memory and the input, and only then is the memory
        // advanced. Updating ic1 or ic2 earlier would feed the new state into the same sample.
        const float v3 = v0 - ic2;
        const float v1 = a1 * ic1 + a2 * v3;
        const float v2 = ic2 + a2 * ic1 + a3 * v3;
        ic1 = 2.0f * v1 - ic1;
        ic2 = 2.0f * v2 - ic2;
        low = v2;
        // Multiplying by k, which is 1/q, cancels the resonance gain, so a narrow band is not
        // louder at its centre than a wide one. Low, band and high add up to the input.
        band = k * v1;
        high = v0 - k * v1 - v2;
    }
};

enum class FilterKind { Low, Band, High };

FilterKind ReadFilterKind(const std::string& s) {
    if (s == "lowpass") return FilterKind::Low;
    if (s == "bandpass") return FilterKind::Band;
    if (s == "highpass") return FilterKind::High;
    throw RecipeError("filter type \"" + s + "\" is not lowpass, bandpass or highpass");
}

// Filters `buf` in place; the cutoff may sweep from "cutoff" to "cutoffEnd".
void ApplyFilter(Params& p, const json& f, std::vector<float>& buf, float rate) {
    if (!f.is_object()) throw RecipeError("filter: expected an object");
    const FilterKind kind = ReadFilterKind(p.Text(f, "type", "lowpass"));
    const Contour cut = ReadContour(p, f, "cutoff", "cutoffEnd", "cutoffCurve", 1000.0f);
    const float q = p.Num(f, "q", 0.707f);
    // One pass gives two poles, so the integer division turns 4 poles into 2 passes, and 5 into 2
    // as well. The clamp leaves one to four passes.
    const int passes = static_cast<int>(std::clamp(p.Num(f, "poles", 2.0f), 2.0f, 8.0f)) / 2;
    const size_t n = buf.size();
    for (int pass = 0; pass < passes; ++pass) {
        // Each pass starts with empty memory; sharing one filter would carry the end of the buffer
        // back into its beginning.
        Svf svf;
        for (size_t i = 0; i < n; ++i) {
            // The tangent and the power behind a new cutoff are costly, so they are worked out
            // every 16 samples; sample 0 is always included, which sets the coefficients before
            // the first Run. The sweep spans the whole buffer, and the n > 1 test avoids 0 / 0.
            if ((i & 15) == 0) svf.Set(cut.At(n > 1 ? static_cast<float>(i) / (n - 1) : 0.0f), q, rate);
            float lo, bp, hi;
            svf.Run(buf[i], lo, bp, hi);
            buf[i] = kind == FilterKind::Low ? lo : kind == FilterKind::Band ? bp : hi;
        }
    }
}

// Correction that rounds off a jump of height 2 at the phase wrap, reaching one sample to either
// side, to reduce aliasing. It runs up towards +1 just before the wrap, is -1 at the wrap and is
// back to 0 one sample later. A dt of 0 matches neither branch, so nothing is divided by it.
float PolyBlep(double t, double dt) {
    if (t < dt) {
        t /= dt;
        return static_cast<float>(t + t - t * t - 1.0);
    }
    if (t > 1.0 - dt) {
        t = (t - 1.0) / dt;
        return static_cast<float>(t * t + t + t + 1.0);
    }
    return 0.0f;
}

enum class Wave { Sine, Triangle, Saw, Square };

Wave ReadWave(const std::string& s) {
    if (s == "sine") return Wave::Sine;
    if (s == "triangle") return Wave::Triangle;
    if (s == "saw") return Wave::Saw;
    if (s == "square") return Wave::Square;
    throw RecipeError("wave \"" + s + "\" is not sine, triangle, saw or square");
}

// One oscillator voice: a wave shape, additive harmonics, or two-operator FM.
struct Oscillator {
    // Harmonics win over everything else, then FM, and the wave shape counts last. With harmonics
    // or an FM index above 0, the chosen wave has no influence.
    Wave wave = Wave::Sine;
    std::vector<float> harmonics;
    float fmRatio = 0.0f, fmIndex = 0.0f, fmIndexDecay = 0.0f;
    // Phases count in cycles, not radians, so 0.25 is a quarter turn.
    double phase = 0.0, modPhase = 0.0;
    // The frequency step is never negative, so a rotDt of -1 forces the first call to set up the
    // phasor. Whoever changes phase by hand must set it back to -1, or the phasor goes on from the
    // old position.
    double rotDt = -1.0, rc = 1.0, rs = 0.0, pc = 1.0, ps = 0.0;  // phasor state
    int sinceAnchor = 0;

    static Oscillator Read(Params& p, const json& j) {
        Oscillator o;
        o.wave = ReadWave(p.Text(j, "wave", "sine"));
        o.harmonics = p.Numbers(j, "harmonics");
        if (auto fm = j.find("fm"); fm != j.end()) {
            if (!fm->is_object()) throw RecipeError("fm: expected an object");
            o.fmRatio = p.Num(*fm, "ratio", 1.0f);
            // An "fm" object without an index still gets 1, so an empty object is enough to switch
            // FM on.
            o.fmIndex = p.Num(*fm, "index", 1.0f);
            o.fmIndexDecay = p.Num(*fm, "indexDecay", 0.0f);
        }
        o.phase = p.Num(j, "phase", 0.0f);
        return o;
    }

    // Next sample at `freq` Hz, `t` seconds into the sound.
    float Next(float freq, float rate, float t) {
        // dt is the part of a cycle covered by one sample. Capping it below half keeps the pitch
        // under the Nyquist limit and makes a single subtraction enough to wrap the phase; a
        // negative frequency stands still.
        const double dt = std::clamp(static_cast<double>(freq) / rate, 0.0, 0.49);
        float v = 0.0f;
        if (!harmonics.empty() || (wave == Wave::Sine && fmIndex <= 0.0f)) {
            // A rotating phasor gives sin and cos of the phase without a sine per sample while the
            // frequency holds; it is re-anchored to the true phase now and then against drift.
            if (dt != rotDt || ++sinceAnchor >= 2048) {
                // phase is advanced on this path as well, so it is the exact position to restart
                // from. (rc, rs) turns the phasor by one sample and (pc, ps) is where it points
                // now.
                rotDt = dt;
                sinceAnchor = 0;
                rc = std::cos(kTwoPi * dt);
                rs = std::sin(kTwoPi * dt);
                pc = std::cos(kTwoPi * phase);
                ps = std::sin(kTwoPi * phase);
            }
            // Taken before the rotation, so the sample returned belongs to the current phase and
            // not to the next one.
            const double s1 = ps, c2 = 2.0 * pc;
            // The new cosine waits in npc because the sine on the next line still needs the old
            // one.
            const double npc = pc * rc - ps * rs;
            ps = ps * rc + pc * rs;
            pc = npc;
            if (harmonics.empty()) {
                phase += dt;
                if (phase >= 1.0) phase -= 1.0;
                return static_cast<float>(s1);
            }
            // Builds each overtone from the two before it with sin((n+1)x) = 2 cos(x) sin(nx) -
            // sin((n-1)x), so no further sine calls are needed. The first list entry is the
            // strength of the fundamental.
            double prev = 0.0, cur = s1, acc = 0.0;
            for (size_t k = 0; k < harmonics.size(); ++k) {
                // Overtones near or above half the sample rate would fold back as false tones. For
                // 1000 Hz at 22050 the limit is 10584, so the tenth still sounds and the eleventh
                // ends the loop.
                if (freq * (k + 1) >= rate * 0.48f) break;
                acc += harmonics[k] * cur;
                const double next = c2 * cur - prev;
                prev = cur;
                cur = next;
            }
            v = static_cast<float>(acc);
        } else if (fmIndex > 0.0f) {
            // t is the time since the sound began, so a decaying index makes the start bright and
            // lets it settle towards a plain sine.
            const float index = fmIndexDecay > 0.0f ? fmIndex * std::exp(-t / fmIndexDecay) : fmIndex;
            const double mod = std::sin(kTwoPi * modPhase) * index;
            v = static_cast<float>(std::sin(kTwoPi * phase + mod));
            modPhase += dt * fmRatio;
            // The modulator can cover several cycles in one sample (dt 0.4 with a ratio of 5 gives
            // 2.0), so whole cycles are removed with floor instead of one subtraction.
            if (modPhase >= 1.0) modPhase -= std::floor(modPhase);
        } else {
            switch (wave) {
                case Wave::Sine: break;  // handled above
                // Starts at its peak: phase 0 gives 1 and phase 0.5 gives -1. It has no jumps, so
                // it needs no correction.
                case Wave::Triangle: v = static_cast<float>(4.0 * std::abs(phase - 0.5) - 1.0); break;
                // The wave drops from 1 to -1 at the wrap, hence the minus sign. At phase 0 the
                // correction turns -1 into 0, the middle of the jump.
                case Wave::Saw: v = static_cast<float>(2.0 * phase - 1.0) - PolyBlep(phase, dt); break;
                case Wave::Square: {
                    v = phase < 0.5 ? 1.0f : -1.0f;
                    v += PolyBlep(phase, dt);
                    // The square jumps twice per cycle, up at phase 0 and down at 0.5. Shifting by
                    // half a cycle puts the falling edge at the zero of p2, so the same correction
                    // serves with the opposite sign.
                    double p2 = phase + 0.5;
                    if (p2 >= 1.0) p2 -= 1.0;
                    v -= PolyBlep(p2, dt);
                    break;
                }
            }
        }
        phase += dt;
        if (phase >= 1.0) phase -= 1.0;  // dt < 0.5, so one wrap at most
        return v;
    }
};

// Noise drawn from the caller's generator, which must outlive it. The colour filters keep their
// memory between calls, so one object should serve one continuous stretch of noise.
class NoiseSource {
public:
    enum Color { White, Pink, Brown };
    NoiseSource(Rng& rng, Color c) : rng_(rng), color_(c) {}
    static Color Read(const std::string& s) {
        if (s == "white") return White;
        if (s == "pink") return Pink;
        if (s == "brown") return Brown;
        throw RecipeError("noise colour \"" + s + "\" is not white, pink or brown");
    }
    float Next() {
        // One draw per sample whatever the colour, so changing the colour does not shift the
        // random values that follow.
        const float w = rng_.Bipolar();
        switch (color_) {
            case White: return w;
            case Pink:  // Paul Kellet's economy filter, -3 dB per octave
                b0_ = 0.99765f * b0_ + w * 0.0990460f;
                b1_ = 0.96300f * b1_ + w * 0.2965164f;
                b2_ = 0.57000f * b2_ + w * 1.0526913f;
                return (b0_ + b1_ + b2_ + w * 0.1848f) * 0.25f;
            case Brown:
                // A running sum that leaks: dividing by 1.02 pulls it back to zero, so it cannot
                // wander off. With input within +-1 the sum stays within +-1, and the output
                // within +-3.5.
                b0_ = (b0_ + 0.02f * w) / 1.02f;
                return b0_ * 3.5f;
        }
        return w;
    }

private:
    Rng& rng_;
    Color color_;
    float b0_ = 0.0f, b1_ = 0.0f, b2_ = 0.0f;
};

// Formant centre frequencies (Hz) of a grown man's vowels; bandwidths are set separately.
struct Vowel {
    const char* name;
    float f[4];
};
constexpr Vowel kVowels[] = {
    {"a", {730, 1090, 2440, 3400}}, {"e", {530, 1840, 2480, 3400}}, {"i", {270, 2290, 3010, 3500}},
    {"o", {570, 840, 2410, 3300}},  {"u", {300, 870, 2240, 3300}},  {"ae", {660, 1720, 2410, 3400}},
    {"uh", {640, 1190, 2390, 3400}}, {"er", {490, 1350, 1690, 3300}}, {"m", {250, 1200, 2300, 3300}},
    {"n", {280, 1600, 2600, 3400}},
};

// The name must match exactly. The reference points into the constant table and stays valid.
const Vowel& FindVowel(const std::string& name) {
    for (const auto& v : kVowels)
        if (name == v.name) return v;
    throw RecipeError("vowel \"" + name + "\" is unknown");
}

// Everything a layer renders into: its own buffer, placed on the clip's time line later.
struct LayerContext {
    // Holds references for the length of one RenderLayer call. dur may be longer than the buffer
    // when the clip ends first; contours follow dur, so a layer that is cut off does not glide
    // faster.
    Params& p;
    const json& j;
    float rate;
    float dur;  // seconds of the layer's gate
};

void RenderTone(LayerContext& c, std::vector<float>& out) {
    Oscillator osc = Oscillator::Read(c.p, c.j);
    const Contour freq = ReadContour(c.p, c.j, "freq", "freqEnd", "freqCurve", 440.0f);
    const float vibRate = c.p.Num(c.j, "vibratoRate", 0.0f);
    const float vibDepth = c.p.Num(c.j, "vibratoDepth", 0.0f);  // semitones
    const float detune = c.p.Num(c.j, "detune", 0.0f);         // cents, adds a second voice
    // Copied after the settings are read, so both voices share the same drawn random values.
    Oscillator osc2 = osc;
    // The second voice starts elsewhere in its cycle, so the two do not begin in step.
    osc2.phase = 0.31;
    osc2.rotDt = -1.0;
    // 1200 cents make an octave: a detune of 12 gives 2^0.01, a ratio of about 1.007.
    const float det = std::pow(2.0f, detune / 1200.0f);
    float f = 0.0f;
    for (size_t i = 0; i < out.size(); ++i) {
        const float t = static_cast<float>(i) / c.rate;
        // The pitch moves slowly next to the sample rate: it is worked out every 8 samples.
        if ((i & 7) == 0) {
            f = freq.At(t / std::max(c.dur, 1e-4f));
            if (vibDepth != 0.0f)
                f *= std::pow(2.0f, vibDepth * std::sin(static_cast<float>(kTwoPi) * vibRate * t) / 12.0f);
        }
        float v = osc.Next(f, c.rate, t);
        // The average keeps two voices within the level of one; without a detune the second voice
        // is never run.
        if (detune != 0.0f) v = 0.5f * (v + osc2.Next(f * det, c.rate, t));
        out[i] = v;
    }
}

// Fills the whole buffer at an even level; its shape over time comes from the filter and envelope
// in RenderLayer.
void RenderNoise(LayerContext& c, std::vector<float>& out) {
    NoiseSource noise(c.p.rng(), NoiseSource::Read(c.p.Text(c.j, "color", "white")));
    for (auto& s : out) s = noise.Next();
}

// Struck object: a sum of exponentially decaying partials [freq Hz, decay s, amplitude], with an
// optional noise "click" for the moment of contact.
void RenderModal(LayerContext& c, std::vector<float>& out) {
    auto it = c.j.find("modes");
    if (it == c.j.end() || !it->is_array()) throw RecipeError("modal: \"modes\" needs a list of [freq, decay, amp]");
    const float shift = c.p.Num(c.j, "tune", 1.0f);
    // The bend adds to the pitch at the start: 0.5 begins at 1.5 times the mode's frequency and
    // falls back to it with a time constant of 50 ms.
    const float bend = c.p.Num(c.j, "bend", 0.0f);  // relative pitch drop over the first 50 ms
    for (const auto& m : *it) {
        if (!m.is_array() || m.size() < 3) throw RecipeError("modal: each mode is [freq, decay, amp]");
        const float f = c.p.Value(m[0], "mode") * shift;
        const float decay = std::max(1e-4f, c.p.Value(m[1], "mode"));
        const float amp = c.p.Value(m[2], "mode");
        // A mode this close to half the sample rate would alias. It is dropped before its phase is
        // drawn, so it takes nothing from the generator beyond its own values.
        if (f >= c.rate * 0.48f) continue;
        // A random start phase keeps the modes from all beginning at the same point and makes
        // variants differ slightly.
        double phase = c.p.rng().Uniform();
        // After seven time constants a mode is below 0.1 % of its level, so the rest is not
        // computed. The extra 1 leaves at least one sample for very short decays.
        const size_t n = std::min(out.size(), Samples(decay * 7.0, c.rate) + 1);
        const float k = std::exp(-1.0f / (decay * c.rate));
        float env = amp;
        if (bend == 0.0f) {
            // Constant pitch: a rotating phasor instead of a sine per sample.
            const double rc = std::cos(kTwoPi * f / c.rate), rs = std::sin(kTwoPi * f / c.rate);
            double pc = std::cos(kTwoPi * phase), ps = std::sin(kTwoPi * phase);
            for (size_t i = 0; i < n; ++i) {
                out[i] += env * static_cast<float>(ps);
                const double npc = pc * rc - ps * rs;
                ps = ps * rc + pc * rs;
                pc = npc;
                env *= k;
            }
            continue;
        }
        // With a bend the frequency changes every sample, so the fixed rotation used above does
        // not apply and each sample takes its own sine.
        const float bendK = std::exp(-1.0f / (0.05f * c.rate));
        float bendEnv = 1.0f;
        for (size_t i = 0; i < n; ++i) {
            const float fb = f * (1.0f + bend * bendEnv);
            out[i] += env * static_cast<float>(std::sin(kTwoPi * phase));
            phase += fb / c.rate;
            env *= k;
            bendEnv *= bendK;
        }
    }
    const float click = c.p.Num(c.j, "click", 0.0f);
    if (click > 0.0f) {
        const float clickDecay = c.p.Num(c.j, "clickDecay", 0.002f);
        // Six time constants bring the click down to about 0.25 %.
        const size_t n = std::min(out.size(), Samples(clickDecay * 6.0, c.rate) + 1);
        for (size_t i = 0; i < n; ++i) out[i] += click * c.p.rng().Bipolar() * std::exp(-(i / c.rate) / clickDecay);
    }
}

// A glottal pulse train through parallel formant resonators: groans, burps, screams, speech.
void RenderVoice(LayerContext& c, std::vector<float>& out) {
    // The settings are read in a fixed order before the loop; after that the generator serves the
    // breath noise and the per-period wobble together.
    const Contour f0 = ReadContour(c.p, c.j, "f0", "f0End", "f0Curve", 110.0f);
    const float jitter = c.p.Num(c.j, "jitter", 0.02f);   // period-to-period pitch wobble, fraction
    const float shimmer = c.p.Num(c.j, "shimmer", 0.1f);  // period-to-period loudness wobble, fraction
    const float growl = std::clamp(c.p.Num(c.j, "growl", 0.0f), 0.0f, 1.0f);  // every other pulse weaker
    const float breath = c.p.Num(c.j, "breath", 0.05f);
    const float vibRate = c.p.Num(c.j, "vibratoRate", 0.0f);
    const float vibDepth = c.p.Num(c.j, "vibratoDepth", 0.0f);
    const float scale = c.p.Num(c.j, "formantScale", 1.0f);  // 1.15 for a woman's voice
    const float bwScale = c.p.Num(c.j, "bandwidth", 1.0f);
    const float open = std::clamp(c.p.Num(c.j, "openPhase", 0.45f), 0.1f, 0.8f);

    std::vector<std::array<float, 4>> vowels;
    if (auto v = c.j.find("vowels"); v != c.j.end()) {
        if (!v->is_array() || v->empty()) throw RecipeError("voice: \"vowels\" needs a list of vowel names");
        for (const auto& name : *v) {
            if (!name.is_string()) throw RecipeError("voice: vowel names are texts");
            const Vowel& w = FindVowel(name.get<std::string>());
            vowels.push_back({w.f[0], w.f[1], w.f[2], w.f[3]});
        }
    } else {
        const Vowel& w = FindVowel("uh");
        vowels.push_back({w.f[0], w.f[1], w.f[2], w.f[3]});
    }
    constexpr float kBw[4] = {80.0f, 100.0f, 140.0f, 200.0f};
    constexpr float kGain[4] = {1.0f, 0.6f, 0.3f, 0.15f};

    NoiseSource noise(c.p.rng(), NoiseSource::White);
    Svf formants[4];
    double phase = 0.0;
    float prevPulse = 0.0f;
    float periodF = 1.0f, periodA = 1.0f, contourF = 0.0f;
    int period = 0;
    for (size_t i = 0; i < out.size(); ++i) {
        const float t = static_cast<float>(i) / c.rate;
        const float u = std::clamp(t / std::max(c.dur, 1e-4f), 0.0f, 1.0f);
        if ((i & 31) == 0) {
            // Spreads the vowels evenly over the layer: with three of them, u = 0.25 gives x =
            // 0.5, halfway from the first to the second. The list is never empty here, so the
            // subtraction cannot wrap.
            const float x = u * static_cast<float>(vowels.size() - 1);
            const size_t a = std::min(static_cast<size_t>(x), vowels.size() - 1);
            // At the last vowel both ends of the blend are the same entry, which also covers a
            // list of one.
            const size_t b = std::min(a + 1, vowels.size() - 1);
            const float fr = x - static_cast<float>(a);
            for (int k = 0; k < 4; ++k) {
                const float f = (vowels[a][k] + (vowels[b][k] - vowels[a][k]) * fr) * scale;
                // Centre frequency over bandwidth is the q: 730 Hz with 80 Hz gives about 9.
                // Formants are reset every 32 samples and keep their memory, so the vowel glides.
                formants[k].Set(f, f / (kBw[k] * bwScale), c.rate);
            }
        }
        if ((i & 7) == 0) {
            contourF = f0.At(u);
            if (vibDepth != 0.0f)
                contourF *= std::pow(2.0f, vibDepth * std::sin(static_cast<float>(kTwoPi) * vibRate * t) / 12.0f);
        }
        const float f = contourF * periodF;
        // The lower bound matters further down, where the slope is divided by dp.
        const double dp = std::clamp(static_cast<double>(f) / c.rate, 1e-5, 0.45);
        phase += dp;
        // A new glottal period begins. Its pitch and loudness wobble are drawn once here and held
        // until the next wrap, so the disturbance goes from pulse to pulse instead of turning into
        // hiss.
        if (phase >= 1.0) {
            phase -= 1.0;
            ++period;
            periodF = 1.0f + jitter * c.p.rng().Gauss();
            // Odd periods are weakened by the growl. At 1 they vanish, which leaves every second
            // pulse and drops the voice by about an octave.
            periodA = std::max(0.0f, 1.0f + shimmer * c.p.rng().Gauss()) * ((period & 1) ? 1.0f - growl : 1.0f);
        }
        // Rosenberg glottal flow; its slope is what the lips radiate.
        const double close = open * 0.4;
        float pulse;
        // The flow rises along half a cosine while the glottis opens, falls along a quarter cosine
        // in 0.4 of that time, and is zero for the rest of the period.
        if (phase < open) pulse = static_cast<float>(0.5 * (1.0 - std::cos(kTwoPi / 2.0 * phase / open)));
        else if (phase < open + close) pulse = static_cast<float>(std::cos(kTwoPi / 4.0 * (phase - open) / close));
        else pulse = 0.0f;
        // Dividing by dp makes this a slope per cycle, not per sample, so loudness does not change
        // with pitch or sample rate. The breath noise follows the flow but keeps 40 % while the
        // glottis is closed.
        const float src = (pulse - prevPulse) / static_cast<float>(dp) * 0.08f * periodA +
                          breath * noise.Next() * (0.4f + 0.6f * pulse);
        prevPulse = pulse;
        float v = 0.0f;
        for (int k = 0; k < 4; ++k) {
            float lo, bp, hi;
            formants[k].Run(src, lo, bp, hi);
            // The resonators run side by side on the same source. Each band output peaks at unity,
            // so kGain directly sets how strong a formant is.
            v += kGain[k] * bp;
        }
        out[i] = v;
    }
}

// Short bursts scattered over the layer: crackles, chewing, jingles, rattles.
void RenderGrains(LayerContext& c, std::vector<float>& out) {
    // Without "count" the number follows from the density: 20 per second over 1.5 s makes 30
    // grains. The default is evaluated first, so a random "rate" is drawn even when "count" is
    // given.
    const float wanted = c.p.Num(c.j, "count", c.p.Num(c.j, "rate", 20.0f) * c.dur);
    const int count = static_cast<int>(std::clamp(wanted, 0.0f, 20000.0f));
    const std::string kind = c.p.Text(c.j, "grain", "noise");
    if (kind != "noise" && kind != "ping") throw RecipeError("grains: \"grain\" is noise or ping");
    const bool ping = kind == "ping";
    const float decay = std::max(1e-4f, c.p.Num(c.j, "grainDecay", 0.01f));
    const float freq = c.p.Num(c.j, "freq", 2000.0f);
    // The cap under 1 keeps every grain's frequency above zero for a positive "freq": 2000 Hz with
    // a spread of 0.3 ranges from 1400 to 2600.
    const float spread = std::clamp(c.p.Num(c.j, "spread", 0.3f), 0.0f, 0.95f);
    const float q = c.p.Num(c.j, "q", 2.0f);
    const float ampSpread = std::clamp(c.p.Num(c.j, "ampSpread", 0.5f), 0.0f, 1.0f);
    const float fadeOut = c.p.Num(c.j, "thin", 0.0f);  // grains get softer along the layer (0..1)
    NoiseSource noise(c.p.rng(), NoiseSource::White);
    const size_t len = Samples(decay * 6.0, c.rate) + 1;
    for (int g = 0; g < count; ++g) {
        // Starts stay one decay away from the end so the last grains can be heard; in a layer
        // shorter than that they all start at 0.
        const float at = c.p.rng().Uniform() * std::max(0.0f, c.dur - decay);
        const float gf = freq * (1.0f + spread * c.p.rng().Bipolar());
        // The spread only makes grains softer, never louder than 1. "thin" then lowers them in
        // proportion to how late they start.
        const float ga = (1.0f - ampSpread * c.p.rng().Uniform()) * (1.0f - fadeOut * at / std::max(c.dur, 1e-4f));
        const size_t start = Samples(at, c.rate);
        // A fresh filter per grain, so the ringing of one does not leak into the next.
        Svf svf;
        svf.Set(gf, q, c.rate);
        // Drawn for noise grains too, though it is the ping that uses it.
        const double phase = c.p.rng().Uniform();
        const double rc = std::cos(kTwoPi * gf / c.rate), rs = std::sin(kTwoPi * gf / c.rate);
        double pc = std::cos(kTwoPi * phase), ps = std::sin(kTwoPi * phase);
        const float k = std::exp(-1.0f / (decay * c.rate));
        float env = ga;
        for (size_t i = 0; i < len && start + i < out.size(); ++i) {
            float v;
            if (ping) {
                v = static_cast<float>(ps);
                const double npc = pc * rc - ps * rs;
                ps = ps * rc + pc * rs;
                pc = npc;
            } else {
                float lo, bp, hi;
                svf.Run(noise.Next(), lo, bp, hi);
                v = bp;
            }
            // Added, not assigned, because grains may overlap.
            out[start + i] += v * env;
            env *= k;
        }
    }
}

// "C4:1 E4:0.5 r:0.5 C4+E4+G4:2@0.6": notes (or chords joined by +) with their length in beats and
// an optional loudness.
struct Note {
    // Times are in beats, with start counted from the beginning of the score; RenderNotes turns
    // them into seconds. Several frequencies form a chord that shares one length and loudness.
    float start, beats, vel;
    std::vector<float> freqs;
};

float NoteFrequency(const std::string& name) {
    static constexpr int kSemis[7] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
    if (name.size() < 2 || name[0] < 'A' || name[0] > 'G') throw RecipeError("note \"" + name + "\" is not a note");
    int semi = kSemis[name[0] - 'A'];
    size_t i = 1;
    // The length test above guarantees a second character. Sharps and flats may leave the octave
    // without harm: B#3 counts 12 semitones and lands on the same number as C4.
    if (name[i] == '#') semi += 1, ++i;
    else if (name[i] == 'b') semi -= 1, ++i;
    if (i >= name.size()) throw RecipeError("note \"" + name + "\" has no octave");
    int octave = 0;
    try {
        octave = std::stoi(name.substr(i));
    } catch (...) {
        throw RecipeError("note \"" + name + "\" has no octave");
    }
    // MIDI numbering: C4 is 12 * 5 + 0 = 60 and A4 is 12 * 5 + 9 = 69, which the next line maps to
    // 440 Hz.
    const int midi = 12 * (octave + 1) + semi;
    return 440.0f * std::pow(2.0f, (midi - 69) / 12.0f);
}

std::vector<Note> ParseScore(const std::string& score) {
    std::vector<Note> notes;
    float beat = 0.0f;
    size_t pos = 0;
    while (pos < score.size()) {
        while (pos < score.size() && std::isspace(static_cast<unsigned char>(score[pos]))) ++pos;
        if (pos >= score.size()) break;
        size_t end = pos;
        while (end < score.size() && !std::isspace(static_cast<unsigned char>(score[end]))) ++end;
        const std::string tok = score.substr(pos, end - pos);
        pos = end;
        const size_t colon = tok.find(':');
        // Splits pitches from length, so every token needs a colon, rests included.
        if (colon == std::string::npos) throw RecipeError("score: \"" + tok + "\" needs :beats");
        Note n{beat, 1.0f, 1.0f, {}};
        std::string len = tok.substr(colon + 1);
        const size_t at = len.find('@');
        try {
            if (at != std::string::npos) {
                n.vel = std::stof(len.substr(at + 1));
                len = len.substr(0, at);
            }
            n.beats = std::stof(len);
        } catch (...) {
            throw RecipeError("score: \"" + tok + "\" has a bad length");
        }
        // Zero, negative and NaN lengths are refused, so the beat counter always moves forward.
        if (!(n.beats > 0.0f)) throw RecipeError("score: \"" + tok + "\" has a bad length");
        const std::string pitches = tok.substr(0, colon);
        if (pitches != "r") {
            size_t s = 0;
            // The comparison includes the end on purpose: a trailing + or an empty pitch yields an
            // empty name, which NoteFrequency refuses instead of letting it pass unnoticed.
            while (s <= pitches.size()) {
                size_t plus = pitches.find('+', s);
                if (plus == std::string::npos) plus = pitches.size();
                n.freqs.push_back(NoteFrequency(pitches.substr(s, plus - s)));
                s = plus + 1;
            }
            notes.push_back(n);
        }
        // Rests advance the time without adding a note: in "C4:1 r:0.5 E4:1" the E4 starts at beat
        // 1.5.
        beat += n.beats;
    }
    return notes;
}

void RenderNotes(LayerContext& c, std::vector<float>& out) {
    auto s = c.j.find("score");
    if (s == c.j.end() || !s->is_string()) throw RecipeError("notes: \"score\" needs a text");
    const float bpm = std::max(1.0f, c.p.Num(c.j, "bpm", 100.0f));
    const float transpose = std::pow(2.0f, c.p.Num(c.j, "transpose", 0.0f) / 12.0f);
    const float gateFraction = std::clamp(c.p.Num(c.j, "gate", 0.9f), 0.05f, 1.0f);
    const float detune = c.p.Num(c.j, "detune", 0.0f);
    const float swingHumanise = c.p.Num(c.j, "humanise", 0.0f);  // seconds of random timing
    auto inst = c.j.find("instrument");
    // Sound settings come from "instrument" if there is one, else from the layer itself.
    const json& ij = inst != c.j.end() ? *inst : c.j;
    // Envelope and oscillator are read once, so a random value in them is the same for every note
    // of the layer.
    const Envelope env = Envelope::Read(c.p, ij);
    const Oscillator proto = Oscillator::Read(c.p, ij);
    const float det = std::pow(2.0f, detune / 1200.0f);
    // At 100 beats per minute a beat lasts 0.6 s, and the default gate of 0.9 holds a one-beat
    // note for 0.54 s.
    const float spb = 60.0f / bpm;
    for (const Note& n : ParseScore(s->get<std::string>())) {
        // Random timing only delays a note. The draw is made even when the setting is 0, so
        // switching it on does not disturb later draws.
        const float start = n.start * spb + swingHumanise * c.p.rng().Uniform();
        const float gate = n.beats * spb * gateFraction;
        const size_t i0 = Samples(start, c.rate);
        if (i0 >= out.size()) continue;
        // Leaves room for the release after the gate, so a note may ring into the next one.
        const size_t len = Samples(static_cast<double>(gate) + env.release, c.rate) + 1;
        for (float f : n.freqs) {
            Oscillator a = proto, b = proto;
            b.phase = 0.27;
            b.rotDt = -1.0;
            const float fr = f * transpose;
            // Dividing by the square root keeps chords about as loud as single notes: each of four
            // tones plays at half level.
            const float level = n.vel / std::sqrt(static_cast<float>(n.freqs.size()));
            // Every chord tone gets its own cursor, because a cursor can be walked just once.
            EnvelopeCursor cursor(env, gate, c.rate);
            for (size_t i = 0; i < len && i0 + i < out.size(); ++i) {
                const float t = static_cast<float>(i) / c.rate;
                float v = a.Next(fr, c.rate, t);
                if (detune != 0.0f) v = 0.5f * (v + b.Next(fr * det, c.rate, t));
                out[i0 + i] += v * cursor.Next() * level;
            }
        }
    }
}

void Reverb(std::vector<float>& buf, float rate, float room, float damp, float mix) {
    // Schroeder/Freeverb style: four damped combs in parallel, two all-passes in series.
    static constexpr int kComb[4] = {1116, 1188, 1277, 1356};
    static constexpr int kAll[2] = {556, 441};
    // The delay lengths are meant for 44100 Hz; scaling keeps their duration at other rates, so
    // 1116 becomes 558 at 22050. The minimum of 1 below keeps a delay line from being empty.
    const float scale = rate / 44100.0f;
    // Runs from 0.7 to 0.98. It must stay under 1, or the combs would build up instead of dying
    // away.
    const float feedback = 0.7f + 0.28f * std::clamp(room, 0.0f, 1.0f);
    std::vector<float> wet(buf.size(), 0.0f);
    for (int c = 0; c < 4; ++c) {
        std::vector<float> line(std::max(1, static_cast<int>(kComb[c] * scale)), 0.0f);
        size_t idx = 0;
        float store = 0.0f;
        for (size_t i = 0; i < buf.size(); ++i) {
            const float y = line[idx];
            // A low-pass inside the loop: every round trip loses more treble, and a higher damp
            // makes the tail duller.
            store = y * (1.0f - damp) + store * damp;
            line[idx] = buf[i] * 0.25f + store * feedback;
            wet[i] += y;
            if (++idx >= line.size()) idx = 0;
        }
    }
    for (int a = 0; a < 2; ++a) {
        std::vector<float> line(std::max(1, static_cast<int>(kAll[a] * scale)), 0.0f);
        size_t idx = 0;
        for (size_t i = 0; i < wet.size(); ++i) {
            const float y = line[idx];
            // The line must take in wet[i] before the next statement overwrites it; the all-passes
            // work in place, the second on the result of the first.
            line[idx] = wet[i] + y * 0.5f;
            wet[i] = y - wet[i];
            if (++idx >= line.size()) idx = 0;
        }
    }
    // Crossfades between dry and wet. The buffer does not grow, so a tail still sounding at its
    // end is cut there.
    for (size_t i = 0; i < buf.size(); ++i) buf[i] = buf[i] * (1.0f - mix) + wet[i] * mix;
}

// Works on the summed clip in place, without changing its length. Its random values come from the
// clip's generator, not from a layer's.
void ApplyEffect(Params& p, const json& e, std::vector<float>& buf, float rate) {
    if (!e.is_object()) throw RecipeError("effect: expected an object");
    const std::string type = p.Text(e, "type", "");
    if (type == "lowpass" || type == "highpass" || type == "bandpass") {
        ApplyFilter(p, e, buf, rate);
    } else if (type == "echo") {
        // At least one sample, because the loop below reads wet entries that must already be
        // finished.
        const size_t delay = std::max<size_t>(1, Samples(p.Num(e, "delay", 0.2f), rate));
        const float fb = std::clamp(p.Num(e, "feedback", 0.3f), 0.0f, 0.95f);
        const float mix = p.Num(e, "mix", 0.3f);
        std::vector<float> wet(buf.size(), 0.0f);
        // Reading back from wet makes the echoes repeat: with feedback and mix at 0.3 they come at
        // 0.3, 0.09 and 0.027 of the sound. Those past the end of the clip are lost.
        for (size_t i = delay; i < buf.size(); ++i) wet[i] = buf[i - delay] + wet[i - delay] * fb;
        for (size_t i = 0; i < buf.size(); ++i) buf[i] += wet[i] * mix;
    } else if (type == "reverb") {
        Reverb(buf, rate, p.Num(e, "room", 0.5f), std::clamp(p.Num(e, "damp", 0.4f), 0.0f, 0.99f),
               std::clamp(p.Num(e, "mix", 0.25f), 0.0f, 1.0f));
    } else if (type == "drive") {
        const float amount = std::max(0.01f, p.Num(e, "amount", 2.0f));
        // Scales the curve so that an input of 1 still gives 1; the floor on amount keeps this
        // from dividing by zero.
        const float norm = 1.0f / std::tanh(amount);
        for (auto& s : buf) s = std::tanh(s * amount) * norm;
    } else if (type == "fadeOut") {
        const size_t n = std::min(buf.size(), Samples(p.Num(e, "time", 0.1f), rate));
        // Counts back from the end, so the last sample becomes exactly 0.
        for (size_t i = 0; i < n; ++i) buf[buf.size() - 1 - i] *= static_cast<float>(i) / n;
    } else {
        throw RecipeError("effect type \"" + type + "\" is unknown");
    }
}

void RenderLayer(Params& p, const json& j, std::vector<float>& clip, float rate, float clipLength) {
    if (!j.is_object()) throw RecipeError("layer: expected an object");
    const std::string type = p.Text(j, "type", "");
    const float at = std::max(0.0f, p.Num(j, "at", 0.0f));
    // Without "dur" a layer lasts until the end of the clip.
    const float dur = std::max(0.0f, p.Num(j, "dur", clipLength - at));
    const float amp = p.Num(j, "amp", 1.0f);
    // A layer that starts after the clip or has no length is silent and returns here, before its
    // type is checked.
    if (at >= clipLength || dur <= 0.0f) return;
    const bool scored = type == "notes";
    // Notes may use all the time that is left, since their score decides how long they play.
    const float span = std::min(clipLength - at, scored ? clipLength - at : dur);
    std::vector<float> buf(static_cast<size_t>(span * rate) + 1, 0.0f);
    LayerContext c{p, j, rate, dur};
    if (type == "tone") RenderTone(c, buf);
    else if (type == "noise") RenderNoise(c, buf);
    else if (type == "modal") RenderModal(c, buf);
    else if (type == "voice") RenderVoice(c, buf);
    else if (type == "grains") RenderGrains(c, buf);
    else if (type == "notes") RenderNotes(c, buf);
    else throw RecipeError("layer type \"" + type + "\" is unknown");

    if (auto f = j.find("filter"); f != j.end()) {
        // A list of filters runs in series, in the order written.
        if (f->is_array())
            for (const auto& one : *f) ApplyFilter(p, one, buf, rate);
        else
            ApplyFilter(p, *f, buf, rate);
    }
    // Drive comes before the envelope, so the distortion works at full level and the fade does not
    // change its character.
    const float drive = p.Num(j, "drive", 0.0f);
    if (drive > 0.0f) {
        const float norm = 1.0f / std::tanh(drive);
        for (auto& s : buf) s = std::tanh(s * drive) * norm;
    }
    // The modal, grain and note layers shape themselves; the rest take the layer's envelope.
    const bool shaped = type == "modal" || type == "grains" || scored;
    // One of these four keys makes modal, grain and note layers take the envelope as well;
    // "sustain" alone does not.
    const bool hasEnvelope = j.contains("attack") || j.contains("decay") || j.contains("release") || j.contains("hold");
    Envelope env = Envelope::Read(p, j);
    // The gate closes early enough for the release to finish at dur: 1 s with a release of 0.2
    // closes at 0.8.
    const float gate = std::max(0.0f, dur - env.release);
    const size_t start = static_cast<size_t>(at * rate);
    EnvelopeCursor cursor(env, gate, rate);
    for (size_t i = 0; i < buf.size() && start + i < clip.size(); ++i) {
        const float t = static_cast<float>(i) / rate;
        const float e = cursor.Next();
        // A self-shaping layer without an envelope is passed unchanged up to dur and then cut.
        // Adding to the clip lets layers overlap.
        clip[start + i] += buf[i] * ((shaped && !hasEnvelope) ? (t < dur ? 1.0f : 0.0f) : e) * amp;
    }
}

}  // namespace

// On failure returns null and fills in the error; error is left untouched on success. The same
// recipe, seed and index give the same samples, whether or not threads are used.
AudioClipPtr SoundSynth::Render(const json& recipe, const std::string& name, uint64_t seed, int index,
                                std::string& error) {
    try {
        if (!recipe.is_object()) throw RecipeError("a clip recipe is an object");
        Rng rng(seed * 1000003ull + static_cast<uint64_t>(index));
        Params p(rng, index);
        // The default of -1 makes a missing "length" fail the check below.
        const float length = p.Num(recipe, "length", -1.0f);
        if (!(length > 0.0f) || length > kMaxLength) throw RecipeError("\"length\" must be 0..60 seconds");
        const float rateWanted = p.Num(recipe, "rate", static_cast<float>(kDefaultRate));
        if (!(rateWanted >= 8000.0f && rateWanted <= 48000.0f)) throw RecipeError("\"rate\" must be 8000..48000");
        const int rate = static_cast<int>(rateWanted);
        auto clip = std::make_shared<AudioClip>();
        clip->name = name;
        clip->frequency = rate;
        const bool loops = recipe.value("loop", false);
        // Extra sound rendered past the end for the loop seam: 50 ms, or a quarter of a very short
        // clip, so 25 ms for one of 0.1 s.
        const size_t loopTail = loops ? static_cast<size_t>(std::min(0.05f, length / 4.0f) * rate) : 0;
        clip->samples.assign(static_cast<size_t>(length * rate) + loopTail, 0.0f);
        auto layers = recipe.find("layers");
        if (layers == recipe.end() || !layers->is_array() || layers->empty())
            throw RecipeError("\"layers\" needs a list of layers");
        // Each layer draws from its own generator, so layers can be rendered at the same time and
        // still give the same samples. Long clips (music) render their layers on threads of their own.
        const size_t nLayers = layers->size();
        // Both lists get their full size before any thread starts, and each layer writes to its
        // own entry alone, so no lock is needed.
        std::vector<std::vector<float>> parts(nLayers);
        std::vector<std::string> errors(nLayers);
        auto renderOne = [&](size_t i) {
            // An exception leaving a thread's function would end the program, so failures are kept
            // as text and thrown again after the join.
            try {
                // i + 1 rather than i, so that the first layer is not seeded like the clip's own
                // generator.
                Rng layerRng(seed * 1000003ull + static_cast<uint64_t>(index) + (i + 1) * 0x9E3779B97F4A7C15ull);
                Params lp(layerRng, index);
                parts[i].assign(clip->samples.size(), 0.0f);
                RenderLayer(lp, (*layers)[i], parts[i], static_cast<float>(rate),
                            length + static_cast<float>(loopTail) / rate);
            } catch (const std::exception& e) {
                errors[i] = "layer " + std::to_string(i) + ": " + e.what();
            }
        };
        // For short clips, starting threads is not worth the cost. The first layer runs on the
        // calling thread, the others on one each.
        if (length >= 3.0f && nLayers > 1) {
            std::vector<std::thread> helpers;
            for (size_t i = 1; i < nLayers; ++i) helpers.emplace_back(renderOne, i);
            renderOne(0);
            for (auto& h : helpers) h.join();
        } else {
            for (size_t i = 0; i < nLayers; ++i) renderOne(i);
        }
        // Layers are added in list order once all have finished, since float sums depend on the
        // order. When several fail, the first in the list is reported.
        for (size_t i = 0; i < nLayers; ++i) {
            if (!errors[i].empty()) throw RecipeError(errors[i]);
            for (size_t k = 0; k < clip->samples.size(); ++k) clip->samples[k] += parts[i][k];
        }
        // Effects run while the loop tail is still attached, so echoes and reverb are part of the
        // seam as well.
        if (auto fx = recipe.find("effects"); fx != recipe.end()) {
            if (!fx->is_array()) throw RecipeError("\"effects\" needs a list");
            for (const auto& e : *fx) ApplyEffect(p, e, clip->samples, static_cast<float>(rate));
        }
        auto& s = clip->samples;
        if (loops) {
            // The extra tail rendered past the length is faded into the head: the end runs on
            // into the start without a seam.
            for (size_t i = 0; i < loopTail; ++i) {
                // At i = 0 the weight is 0, so the clip now starts with the first tail sample, the
                // very one that followed its last sample when rendered.
                const float w = static_cast<float>(i) / loopTail;
                s[i] = s[i] * w + s[s.size() - loopTail + i] * (1.0f - w);
            }
            s.resize(s.size() - loopTail);
        }
        // 1 ms in and 4 ms out, so no clip starts or ends with a click; a clip made to repeat
        // ("loop": true) keeps its edges, so the seam does not dip.
        const size_t in = loops ? 0 : std::min(s.size(), static_cast<size_t>(rate / 1000));
        for (size_t i = 0; i < in; ++i) s[i] *= static_cast<float>(i) / in;
        const size_t out = loops ? 0 : std::min(s.size(), static_cast<size_t>(rate / 250));
        for (size_t i = 0; i < out; ++i) s[s.size() - 1 - i] *= static_cast<float>(i) / out;
        float peak = 0.0f;
        for (float v : s) {
            // Tested sample by sample because std::max would silently pass over a NaN.
            if (!std::isfinite(v)) throw RecipeError("the recipe produced an invalid sample");
            peak = std::max(peak, std::abs(v));
        }
        const float target = std::clamp(p.Num(recipe, "peak", 0.8f), 0.0f, 1.0f);
        // A silent clip stays silent; scaling it would divide by almost nothing. Otherwise a peak
        // of 2.0 with a target of 0.8 gives a gain of 0.4. Measuring after the fades makes the
        // target exact.
        if (peak > 1e-9f) {
            const float g = target / peak;
            for (auto& v : s) v *= g;
        }
        return clip;
    } catch (const RecipeError& e) {
        error = e.what();
    } catch (const json::exception& e) {
        // Reached when the JSON library itself objects, for example to a "loop" that is a text
        // instead of true or false.
        error = e.what();
    } catch (const std::exception& e) {
        error = e.what();
    }
    return nullptr;
}

}  // namespace ash
