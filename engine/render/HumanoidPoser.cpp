/*
 * Poses humanoid characters from formulas instead of recorded animation. PoseAll visits the
 * registered posers and takes each one's state and time from the shared state source, or from the
 * component's own clock when the source has no answer. Pose then reduces the names to a pose
 * family with Classify, turns family, time and style into joint angles with Compute, and writes
 * those angles to the bones. The state source and the style table are shared by all characters and
 * set through static functions; bone handles and the last classified family are kept per
 * character.
 */
#include "engine/render/HumanoidPoser.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>

#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/render/ModelBuilder.h"

namespace ash {

ASH_DEFINE_COMPONENT(HumanoidPoser)

void HumanoidPoser::Reflect(TypeInfo& t) {
    // The bone handles and the cached family are left out because Pose rebuilds them on demand.
    TypeBuilder<HumanoidPoser>(t)
        .Field("style", &HumanoidPoser::style)
        .Field("state", &HumanoidPoser::state)
        .Field("normalizedTime", &HumanoidPoser::normalizedTime)
        .Field("cycleSeconds", &HumanoidPoser::cycleSeconds);
}

namespace {

HumanoidPoser::StateSource& Source() {
    // Being a function-local static, it is built on first use, so registering a source during
    // static start-up does not depend on initialisation order.
    static HumanoidPoser::StateSource s;
    return s;
}

// StyleOf hands out references into this map. A std::map keeps its entries in place when others
// are added, so those references survive later definitions; a container that moves its elements
// would break them.
std::map<std::string, PoseStyle>& Styles() {
    static std::map<std::string, PoseStyle> styles;
    return styles;
}

std::string Lower(const std::string& s) {
    std::string r = s;
    // The cast to unsigned char is needed because std::tolower is undefined for negative values,
    // which a plain char can hold for non-ASCII bytes.
    for (char& c : r) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return r;
}

bool Has(const std::string& s, const char* word) { return s.find(word) != std::string::npos; }

// Angles of one pose, degrees; limbs: positive swing = forward.
struct Angles {
    // The defaults below are a relaxed stance. Compute overwrites only what a family cares about,
    // so a changed default shows up in each family that leaves that field alone.
    float hipDrop = 0, hipForward = 0;  // metres
    float bodyPitch = 0, bodyRoll = 0, bodyYaw = 0;  // whole body about the hips (falls)
    float spineLean = 0, spineYaw = 0, neckLean = 0, neckYaw = 0;
    float lArm = 0, rArm = 0, lArmOut = 6, rArmOut = 6, lElbow = 10, rElbow = 10;
    float lThigh = 0, rThigh = 0, lThighOut = 0, rThighOut = 0, lKnee = 3, rKnee = 3;
};

float Smooth(float a, float b, float t) {
    t = Mathf::Clamp01((t - a) / std::max(1e-4f, b - a));
    return t * t * (3 - 2 * t);
}
// 0 → 1 → 0 over [a, b].
float Pulse(float a, float b, float t) {
    if (t <= a || t >= b) return 0;
    return std::sin((t - a) / (b - a) * Mathf::PI);
}

// One stride per turn of phase. Each arm swings against the thigh on its own side, and a knee
// bends only while its thigh moves forward, which is when the cosine has that leg's sign. The hips
// are lowest with the legs furthest apart: the default walk at a quarter cycle has thighs at +26
// and -26, both knees at 5 and the full 0.025 drop.
void Walk(Angles& p, float phase, float amp, float knee, float arm, float elbow, float bob) {
    float s = std::sin(phase), c = std::cos(phase);
    p.lThigh = amp * s;
    p.rThigh = -amp * s;
    p.lKnee = 5 + knee * std::max(0.0f, c);
    p.rKnee = 5 + knee * std::max(0.0f, -c);
    p.lArm = -arm * s;
    p.rArm = arm * s;
    p.lElbow = p.rElbow = elbow;
    p.hipDrop = bob * (1 - std::fabs(c));
}

// Fills in a fall at time t, where 0 is upright and 1 is down. It assigns fields instead of adding
// to them, so callers must add their own touches afterwards. A kind other than b, c or d falls
// backwards.
void Fall(Angles& p, const std::string& kind, float t) {
    float f = Smooth(0.0f, 0.6f, t);
    if (kind == "death d") {
        // Knees give way first, then the body tips forward.
        float k = Smooth(0.0f, 0.35f, t);
        // The tipping starts at 0.3, slightly before the knees finish bending at 0.35, so the two
        // movements overlap. The (1 - f) factors straighten the legs again as the body goes down,
        // and the drop ends at 0.35 + 0.45 = 0.80, the same as in the other falls.
        f = Smooth(0.3f, 0.75f, t);
        p.lKnee = p.rKnee = 80 * k * (1 - f);
        p.lThigh = p.rThigh = 60 * k * (1 - f);
        p.hipDrop = 0.35f * k + 0.45f * f;
        p.bodyPitch = 88 * f;
        p.lArm = p.rArm = 40 + 100 * f;
        return;
    }
    p.hipDrop = 0.80f * f;
    if (kind == "death b") {
        p.bodyPitch = 88 * f;
        p.lArm = p.rArm = 150 * f;
        p.lArmOut = p.rArmOut = 20 * f;
    } else if (kind == "death c") {
        p.bodyRoll = 88 * f;
        p.lArmOut = p.rArmOut = 50 * f;
        p.lThighOut = -10 * f, p.rThighOut = 15 * f;
    } else {
        p.bodyPitch = -88 * f;
        p.lArmOut = p.rArmOut = 60 * f;
        p.lElbow = p.rElbow = 10 + 30 * f;
    }
    // The sine is zero at both ends of the fall, so the knees bend only on the way down: 38
    // degrees at f = 0.5, back to 3 once lying.
    float bend = 35 * std::sin(f * Mathf::PI);
    p.lKnee = p.rKnee = 3 + bend;
    p.spineLean = kind == "death a" ? -10 * f : 0;
}

// Builds the whole pose from its arguments, with no memory of the previous frame. A change of
// family therefore shows at once, without blending.
Angles Compute(const std::string& family, float time, const PoseStyle& style) {
    Angles p;
    // These families play once and hold their last moment. If they wrapped, a fall reaching time 1
    // would jump back to its upright start.
    const bool loops = family != "death a" && family != "death b" && family != "death c" && family != "death d" &&
                       family != "wake" && family != "flinch";
    // A looping time of 2.25 becomes 0.25, and exactly 1 becomes 0; a one-shot time of 2.25 stays
    // at 1.
    float t = loops ? time - std::floor(time) : Mathf::Clamp01(time);
    float phase = t * 2 * Mathf::PI;
    if (family == "walk") {
        const PoseStyle::Gait& g = style.walk;
        Walk(p, phase, g.amp, g.knee, g.arm, g.elbow, g.bob);
    } else if (family == "run") {
        const PoseStyle::Gait& g = style.run;
        Walk(p, phase, g.amp, g.knee, g.arm, g.elbow, g.bob);
        p.spineLean = 12;
    } else if (family == "panic") {
        // Walk supplies the legs, elbows and hip bob. Its arm swing is passed as 0 because the
        // next lines replace both arm angles, so they must come after this call.
        Walk(p, phase, 45, 65, 0, 30, 0.05f);
        float s = std::sin(phase * 2);
        p.lArm = 150 + 20 * s, p.rArm = 150 - 20 * s;
        p.lArmOut = p.rArmOut = 30;
        p.spineLean = 4;
        p.neckLean = -12;
    } else if (family == "guard" || family == "punch left") {
        p.lThighOut = -8, p.rThighOut = 8, p.lKnee = p.rKnee = 15, p.hipDrop = 0.04f;
        p.lArm = p.rArm = 55, p.lElbow = p.rElbow = 110, p.lArmOut = p.rArmOut = 12;
        if (family == "punch left") {
            float punch = Pulse(0.2f, 0.6f, t);
            // At the peak, t = 0.4, the arm reaches 55 + 35 = 90 and the elbow opens to 110 - 105
            // = 5, a nearly straight arm. The "fight" family mirrors this with the right arm and
            // the opposite spine turn.
            p.lArm += 35 * punch, p.lElbow -= 105 * punch, p.spineYaw = 20 * punch;
        }
    } else if (family == "guard melee") {
        p.lThighOut = -8, p.rThighOut = 8, p.lKnee = p.rKnee = 12;
        p.rArm = 45 + 5 * std::sin(phase), p.rElbow = 70, p.lArm = 30, p.lElbow = 70;
    } else if (family == "aim pistol") {
        p.rArm = 88, p.rElbow = 0, p.rArmOut = 4, p.lArm = 70, p.lArmOut = -22, p.lElbow = 35, p.spineYaw = -8;
    } else if (family == "aim primary") {
        p.rArm = 55, p.rElbow = 60, p.rArmOut = 14, p.lArm = 78, p.lArmOut = -10, p.lElbow = 22, p.spineYaw = -12;
    } else if (family == "lie") {
        // The end of the backward fall, whatever the time, so a lying body matches one that has
        // just finished "death a".
        Fall(p, "death a", 1.0f);
    } else if (family == "reach") {
        p.lArm = p.rArm = 90, p.lArmOut = p.rArmOut = -8, p.lElbow = p.rElbow = 10, p.spineLean = 18;
        p.rArm += 6 * std::sin(phase * 2);
    } else if (family == "cower") {
        p.hipDrop = 0.3f, p.lThigh = p.rThigh = 55, p.lKnee = p.rKnee = 100, p.spineLean = 30;
        p.lArm = p.rArm = 150, p.lElbow = p.rElbow = 110, p.lArmOut = p.rArmOut = -25, p.neckLean = 25;
    } else if (family == "flinch") {
        float f = Pulse(0.0f, 1.0f, t);
        p.spineLean = -15 * f, p.neckLean = -15 * f, p.lArm = p.rArm = 40 * f, p.lElbow = p.rElbow = 80 * f;
    } else if (family == "fight") {
        p.lThighOut = -8, p.rThighOut = 8, p.lKnee = p.rKnee = 15, p.hipDrop = 0.04f;
        p.lArm = p.rArm = 55, p.lElbow = p.rElbow = 110, p.lArmOut = p.rArmOut = 12;
        float punch = Pulse(0.2f, 0.6f, t);
        p.rArm += 35 * punch, p.rElbow -= 105 * punch, p.spineYaw = -20 * punch;
    } else if (family == "melee") {
        p.lThighOut = -8, p.rThighOut = 8, p.lKnee = p.rKnee = 12;
        // The raise ends exactly where the strike begins. The arm goes from 40 to 170 at t = 0.35
        // and back to 40 at 0.6, while the spine turns from 15 to -20.
        float up = Smooth(0.0f, 0.35f, t), down = Smooth(0.35f, 0.6f, t);
        p.rArm = 40 + 130 * up - 130 * down, p.rElbow = 60 - 40 * up;
        p.lArm = 30, p.lElbow = 70;
        p.spineYaw = 15 * up - 35 * down;
    } else if (family == "pistol") {
        // The recoil takes only the first quarter of the cycle: at t = 0.125 the arm is at 102 and
        // the elbow at 12, and from 0.25 on the aiming pose holds.
        float kick = Pulse(0.0f, 0.25f, t);
        p.rArm = 88 + 14 * kick, p.rElbow = 0 + 12 * kick, p.rArmOut = 4;
        p.lArm = 70, p.lArmOut = -22, p.lElbow = 35;
        p.spineYaw = -8;
    } else if (family == "primary") {
        float kick = Pulse(0.0f, 0.3f, t);
        p.rArm = 55, p.rElbow = 60, p.rArmOut = 14;
        p.lArm = 78, p.lArmOut = -10, p.lElbow = 22;
        p.spineLean = -6 * kick, p.spineYaw = -12;
    } else if (family == "throw") {
        // Wind-up, release and recovery follow one another, and their terms add up. The right arm
        // is at -50 at t = 0.4, 140 at 0.6 and 60 at 1, while the spine turn goes 25, -20, 0.
        float back = Smooth(0.0f, 0.4f, t), fwd = Smooth(0.4f, 0.6f, t), rest = Smooth(0.6f, 1.0f, t);
        p.rArm = -50 * back + 190 * fwd - 80 * rest, p.rArmOut = 35 * back - 25 * fwd, p.rElbow = 90 * back - 80 * fwd;
        p.lArm = 35 * back, p.spineYaw = 25 * back - 45 * fwd + 20 * rest;
    } else if (family == "drink") {
        // The product makes a plateau: up by 0.3, held until 0.8, down again at 1.
        float lift = Smooth(0.0f, 0.3f, t) * (1 - Smooth(0.8f, 1.0f, t));
        p.rArm = 65 * lift, p.rElbow = 10 + 135 * lift, p.rArmOut = 20 * lift;
        p.neckLean = -25 * lift;
    } else if (family == "talk") {
        p.rArm = 25 + 15 * std::sin(phase * 2), p.rElbow = 65;
        p.lArm = 15 + 10 * std::sin(phase * 1.5f + 1), p.lElbow = 40;
        p.neckLean = 5 * std::sin(phase * 2);
    } else if (family == "interact") {
        p.lArm = p.rArm = 75, p.lElbow = p.rElbow = 25, p.spineLean = 10;
        p.rArm += 8 * std::sin(phase * 2);
    } else if (family == "hold" || family == "bite") {
        float shake = 4 * std::sin(phase * 4);
        p.lArm = p.rArm = 86 + shake, p.lArmOut = p.rArmOut = -12, p.lElbow = p.rElbow = 20;
        p.spineLean = 15;
        if (family == "bite") p.neckLean = 35 * Pulse(0.2f, 0.8f, t), p.hipForward = 0.05f;
    } else if (family == "eat") {
        p.hipDrop = 0.45f, p.lThigh = p.rThigh = 80, p.lKnee = p.rKnee = 140;
        p.spineLean = 50, p.neckLean = 20 + 12 * std::sin(phase * 2);
        p.lArm = p.rArm = 70, p.lElbow = 60 + 25 * std::sin(phase * 2), p.rElbow = 60 - 25 * std::sin(phase * 2);
        p.lArmOut = p.rArmOut = -10;
    } else if (family == "look") {
        p.neckYaw = 60 * std::sin(phase), p.spineYaw = 15 * std::sin(phase);
    } else if (family == "attack") {
        float swipe = Pulse(0.15f, 0.65f, t);
        p.lArm = p.rArm = 60 + 55 * swipe, p.lElbow = p.rElbow = 40 - 30 * swipe, p.spineLean = 10 + 20 * swipe;
    } else if (family == "wake") {
        // Rising from the floor: the last fall seen in reverse.
        Fall(p, "death a", 0.6f * (1.0f - Smooth(0.1f, 0.95f, t)));
        // Added to the lean that Fall has just set, so the body bends forward midway through
        // getting up.
        p.spineLean += 20 * Pulse(0.3f, 0.9f, t);
    } else if (family.rfind("death", 0) == 0) {
        Fall(p, family, t);
    } else {  // idle
        p.spineLean = 2 * std::sin(phase);
        p.lElbow = p.rElbow = 12;
    }
    // Posture comes last because it works on the finished family pose. Leans are added and arm
    // swing is scaled, but elbows, arm spread and body roll are replaced. With lArm 80 and
    // armSwing 0.25, a walk angle of -20 becomes 75. The default style lists no families and skips
    // this.
    const auto& families = style.postureFamilies;
    if (std::find(families.begin(), families.end(), family) != families.end()) {
        p.spineLean += style.spineLean;
        p.neckLean += style.neckLean;
        p.lArm = style.lArm + p.lArm * style.armSwing, p.rArm = style.rArm + p.rArm * style.armSwing;
        p.lElbow = style.lElbow, p.rElbow = style.rElbow;
        p.lArmOut = p.rArmOut = style.armOut;
        p.bodyRoll = style.roll * std::sin(phase);
    }
    return p;
}

// The sign is flipped against Lean so that a positive angle brings a hanging limb forward. Pose
// negates knee angles again, so calves fold backwards while forearms fold forwards.
Quaternion Swing(float deg) { return Quaternion::AngleAxis(-deg, Vector3::right()); }
Quaternion Lean(float deg) { return Quaternion::AngleAxis(deg, Vector3::right()); }
Quaternion Roll(float deg) { return Quaternion::AngleAxis(deg, Vector3::forward()); }
Quaternion Yaw(float deg) { return Quaternion::AngleAxis(deg, Vector3::up()); }

}  // namespace

void HumanoidPoser::SetStateSource(StateSource source) { Source() = std::move(source); }

void HumanoidPoser::DefineStyle(const std::string& name, const PoseStyle& style) { Styles()[name] = style; }

// Uses find so that asking for an unknown name adds no entry. The fallback is static because a
// reference to it is returned.
const PoseStyle& HumanoidPoser::StyleOf(const std::string& name) {
    static const PoseStyle kDefault;
    auto it = Styles().find(name);
    return it == Styles().end() ? kDefault : it->second;
}

// Tries the pose kind first, as an exact match ignoring case: "punchLeft" gives "punch left". An
// empty or unknown kind falls through to word searches in the names. The returned strings must
// match those Compute tests for, since an unrecognised family is shown as idle.
std::string HumanoidPoser::Classify(const std::string& stateName, const std::string& clipName,
                                    const std::string& poseKind) {
    // The animator's pose kinds, as its clips name them.
    static const std::pair<const char*, const char*> kPoses[] = {
        {"idle", "idle"}, {"walk", "walk"}, {"shamble", "walk"}, {"run", "run"}, {"runpanic", "panic"},
        {"guard", "guard"}, {"punchright", "fight"}, {"punchleft", "punch left"}, {"guardmelee", "guard melee"},
        {"swingright", "melee"}, {"swingleft", "melee"}, {"aimpistol", "aim pistol"}, {"shootpistol", "pistol"},
        {"aimshotgun", "aim primary"}, {"shootshotgun", "primary"}, {"throw", "throw"}, {"drink", "drink"},
        {"talk", "talk"}, {"unlock", "interact"}, {"work", "interact"}, {"fallback", "death a"},
        {"fallforward", "death b"}, {"fallside", "death c"}, {"fallknees", "death d"}, {"lieback", "lie"},
        {"getup", "wake"}, {"hold", "hold"}, {"reach", "reach"}, {"bite", "bite"}, {"eat", "eat"},
        {"lookaround", "look"}, {"bump", "attack"}, {"cower", "cower"}, {"flinch", "flinch"}, {"pulse", "idle"}};
    if (!poseKind.empty()) {
        std::string k = Lower(poseKind);
        for (const auto& [kind, family] : kPoses)
            if (k == kind) return family;
    }
    // The state name has priority; the clip name is searched only if the state name is empty or
    // contains none of the words.
    for (const std::string& raw : {stateName, clipName}) {
        std::string s = Lower(raw);
        if (s.empty()) continue;
        // The order of these tests matters because the first hit wins. "death" contains "eat", so
        // this test has to stay ahead of the eating one.
        if (Has(s, "death") || Has(s, "dead") || Has(s, "die")) {
            // The last letter picks the variant: "Death C" falls sideways, while "Death" ends in h
            // and falls backwards.
            char last = s.back();
            if (last == 'b') return "death b";
            if (last == 'c') return "death c";
            if (last == 'd') return "death d";
            return "death a";
        }
        if (Has(s, "knock") || Has(s, "fall")) return "death b";
        if (Has(s, "wake") || Has(s, "rise") || Has(s, "stand up") || Has(s, "getup") || Has(s, "get up")) return "wake";
        // Tested before "run" so that a name with both words, such as "Run Panic", keeps its
        // raised arms.
        if (Has(s, "panic")) return "panic";
        if (Has(s, "bite")) return "bite";
        if (Has(s, "eat")) return "eat";
        if (Has(s, "hold") || Has(s, "grab")) return "hold";
        // Weapon words come before "attack": "Pistol Attack" must give "pistol", not the two-armed
        // swipe.
        if (Has(s, "pistol") || Has(s, "revolver")) return "pistol";
        if (Has(s, "primary") || Has(s, "shotgun") || Has(s, "rifle")) return "primary";
        if (Has(s, "melee") || Has(s, "baseball") || Has(s, "swing")) return "melee";
        if (Has(s, "throw")) return "throw";
        if (Has(s, "drink")) return "drink";
        if (Has(s, "talk") || Has(s, "speak") || Has(s, "dialog")) return "talk";
        if (Has(s, "interact") || Has(s, "press") || Has(s, "use")) return "interact";
        if (Has(s, "look")) return "look";
        if (Has(s, "fight") || Has(s, "punch")) return "fight";
        if (Has(s, "attack")) return "attack";
        if (Has(s, "run")) return "run";
        if (Has(s, "walk")) return "walk";
        if (Has(s, "idle")) return "idle";
    }
    return "idle";
}

void HumanoidPoser::FindBones() {
    Transform* root = transform();
    auto find = [&](const char* path) { return Ref<Transform>(root->Find(path)); };
    bones_.hips = find(HumanoidBones::kHips);
    bones_.spine = find(HumanoidBones::kSpine);
    bones_.neck = find(HumanoidBones::kNeck);
    bones_.head = find(HumanoidBones::kHead);
    bones_.eye = find(HumanoidBones::kEye);
    bones_.lUpper = find(HumanoidBones::kLeftUpperArm);
    bones_.lFore = find(HumanoidBones::kLeftForearm);
    bones_.rUpper = find(HumanoidBones::kRightUpperArm);
    bones_.rFore = find(HumanoidBones::kRightForearm);
    bones_.lThigh = find(HumanoidBones::kLeftThigh);
    bones_.lCalf = find(HumanoidBones::kLeftCalf);
    bones_.rThigh = find(HumanoidBones::kRightThigh);
    bones_.rCalf = find(HumanoidBones::kRightCalf);
    // The standing height is taken before Pose first moves the hips. Pose subtracts each drop from
    // this stored value, so drops do not add up from frame to frame.
    if (Transform* h = bones_.hips.Get()) bones_.hipHeight = h->localPosition().y;
    // Set even when no hips were found. Pose tests the hips handle separately, so such a character
    // searches again on its next pose.
    bones_.found = true;
}

void HumanoidPoser::Pose(const PoseInput& in) {
    if (!bones_.found || !bones_.hips) FindBones();
    if (!bones_.hips) return;
    // Time is not compared, as it does not affect the family. The classified_ flag covers a first
    // input whose strings are all empty: it equals the initial seen values and would otherwise
    // leave family_ unset.
    if (!classified_ || in.state != seenState_ || in.clip != seenClip_ || in.pose != seenPose_) {
        family_ = Classify(in.state, in.clip, in.pose);
        seenState_ = in.state, seenClip_ = in.clip, seenPose_ = in.pose;
        classified_ = true;
    }
    Angles a = Compute(family_, in.normalizedTime, StyleOf(style));
    auto set = [](const Ref<Transform>& t, const Quaternion& q) {
        // A skeleton may lack some of these bones; they are skipped and the rest is still posed.
        if (Transform* b = t.Get()) b->SetLocalRotation(q);
    };
    Transform* hips = bones_.hips.Get();
    hips->SetLocalPosition({0, bones_.hipHeight - a.hipDrop, a.hipForward});
    hips->SetLocalRotation(Yaw(a.bodyYaw) * Roll(a.bodyRoll) * Lean(a.bodyPitch));
    set(bones_.spine, Yaw(a.spineYaw) * Lean(a.spineLean));
    set(bones_.neck, Yaw(a.neckYaw) * Lean(a.neckLean));
    set(bones_.lUpper, Roll(-a.lArmOut) * Swing(a.lArm));
    set(bones_.rUpper, Roll(a.rArmOut) * Swing(a.rArm));
    set(bones_.lFore, Swing(a.lElbow));
    set(bones_.rFore, Swing(a.rElbow));
    set(bones_.lThigh, Roll(-a.lThighOut) * Swing(a.lThigh));
    set(bones_.rThigh, Roll(a.rThighOut) * Swing(a.rThigh));
    set(bones_.lCalf, Swing(-a.lKnee));
    set(bones_.rCalf, Swing(-a.rKnee));
    // The eye point looks level along the character's heading whatever the head does, so the
    // view cone stays flat on the floor.
    if (Transform* eye = bones_.eye.Get()) {
        Vector3 f = transform()->forward();
        f.y = 0;
        // Done after the bones are set, so that their rotations do not turn the eye away again. A
        // character facing straight up or down has no heading on the floor, and normalising a
        // near-zero vector would give no usable direction, so the eye is then left as it is.
        if (f.sqrMagnitude() > 1e-6f) eye->SetRotation(Quaternion::LookRotation(f.normalized()));
    }
}

void HumanoidPoser::PoseAll(float dt) {
    RenderRegistry<HumanoidPoser>::ForEach([&](HumanoidPoser& p) {
        PoseInput in;
        const auto& source = Source();
        // The component's own clock runs only while the source is absent or returns false;
        // otherwise normalizedTime stands still.
        if (!source || !source(*p.gameObject(), in)) {
            // The floor of 0.05 seconds guards against a zero or negative cycle length. With a
            // one-second cycle, a dt of 0.02 advances the time by 0.02; it may grow past 1, since
            // Compute wraps or clamps it.
            p.normalizedTime += dt / std::max(0.05f, p.cycleSeconds);
            in.state = p.state;
            in.normalizedTime = p.normalizedTime;
        }
        p.Pose(in);
    });
}

}  // namespace ash
