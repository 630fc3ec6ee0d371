/*
 * Turns the JSON files under animators/ into clips and animator controllers that the rest of the
 * engine looks up by name and shares as const objects. A controller request goes from Controller
 * through LoadFile and Parse to ParseController, or to ParseOverride when the file names a base,
 * which is then requested the same way. Clips come from a controller's own block or from a shared
 * library filled on first use. The parse functions hand errors up as text, and a file in which one
 * is found is refused whole, with a log line and a null result. What has been loaded stays for the
 * life of the program, so later edits on disk are not picked up.
 */
#include "engine/anim/AnimationLibrary.h"
#include "engine/core/JsonLib.h"

#include "engine/core/JsonNumber.h"
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "engine/core/ContentPath.h"
#include "engine/core/Debug.h"

namespace ash {

namespace {

using json = nlohmann::json;

std::string Quote(std::string_view s) { return "\"" + std::string(s) + "\""; }

// Every key of `j` must be one of `known`: a misspelt key in content is an error, not a silent default.
bool KnownKeys(const json& j, std::initializer_list<const char*> known, const std::string& what, std::string& err) {
    // `j` must be an object, since key() throws on the iterator of an array; the callers check
    // that first. The search stops at the first unknown key, so one mistake is reported at a time.
    for (auto it = j.begin(); it != j.end(); ++it) {
        if (std::none_of(known.begin(), known.end(), [&](const char* k) { return it.key() == k; })) {
            err = what + " has an unknown key " + Quote(it.key());
            return false;
        }
    }
    return true;
}

// A missing key counts as success and leaves `out` at the default the caller put there. A caller
// that needs the key has to test for it first, as ParseClip does with the length.
bool ReadNumber(const json& j, const char* key, float& out, const std::string& what, std::string& err) {
    if (!j.contains(key)) return true;
    // The comma expression stores the message and yields the result in one statement; the parse
    // functions here report their errors this way, with nullptr in place of false where they
    // return a pointer.
    if (!JsonToFloat(j[key], out)) return (err = what + ": " + key + " must be a number", false);
    return true;
}

// Follows ReadNumber for a missing key. Only true and false are accepted: 0, 1 or "true" in quotes
// is an error.
bool ReadBool(const json& j, const char* key, bool& out, const std::string& what, std::string& err) {
    if (!j.contains(key)) return true;
    if (!j[key].is_boolean()) return (err = what + ": " + key + " must be true or false", false);
    out = j[key].get<bool>();
    return true;
}

// The message is only the end of a sentence ("cannot be read"); the callers put the path in front
// of it.
bool ReadFile(const std::string& path, json& out, std::string& err) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return (err = "cannot be read", false);
    std::stringstream text;
    text << in.rdbuf();
    // The last argument turns exceptions off, so broken text, an empty file included, gives a
    // discarded value to test for.
    out = json::parse(text.str(), nullptr, false);
    if (out.is_discarded()) return (err = "is not valid JSON", false);
    return true;
}

// The shared clip library, read from every file of animators/clips/ on first use.
class ClipLibrary {
public:
    static ClipLibrary& Get() {
        static ClipLibrary library;
        return library;
    }
    // Returns null for an unknown name and logs nothing; the message is left to the caller, which
    // knows what asked for the clip.
    AnimationClipPtr Find(std::string_view name) {
        auto it = clips_.find(std::string(name));
        return it == clips_.end() ? nullptr : it->second;
    }

private:
    // Runs inside the first Get() call, while the static there is still being built. Nothing
    // called from here, ParseClip included, may call Get() again, because re-entering the
    // initialisation of a static is undefined behaviour.
    ClipLibrary() {
        namespace fs = std::filesystem;
        std::string dir = ContentPath("animators/clips");
        std::error_code ec;
        std::vector<fs::path> files;
        // With error codes a missing directory ends the loop instead of throwing. Files gathered
        // before an error are still loaded below.
        for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
            if (it->path().extension() == ".json") files.push_back(it->path());
        if (ec || files.empty()) Debug::Log("animation clips: no clip files in " + dir);
        // Directory order is not specified. Sorting fixes which file is read first, and so which
        // clip wins when two files define the same name.
        std::sort(files.begin(), files.end());
        for (const auto& f : files) Load(f.string());
    }
    void Load(const std::string& path) {
        json j;
        std::string err;
        // For a file that parses but is no object, the comma expression sets the message and
        // yields true, so both failures share the branch.
        if (!ReadFile(path, j, err) || (!j.is_object() && (err = "must hold an object of clips", true))) {
            Debug::Log("animation clips " + path + " refused: " + err);
            return;
        }
        // Clips gather here first and reach clips_ only when the whole file has parsed; one bad
        // clip keeps out the good ones before it too.
        std::map<std::string, AnimationClipPtr> read;
        for (auto it = j.begin(); it != j.end(); ++it) {
            auto clip = AnimationLibrary::ParseClip(it.key(), ViewOf(it.value()), err);
            if (!clip) {
                Debug::Log("animation clips " + path + " refused: " + err);
                return;
            }
            read.emplace(it.key(), std::move(clip));
        }
        // emplace leaves an existing entry alone. Keys within one parsed object are unique, so a
        // clash here means that an earlier file has the name.
        for (auto& [name, clip] : read)
            if (!clips_.emplace(name, clip).second)
                Debug::Log("animation clips " + path + ": clip " + Quote(name) + " is defined twice; the first is kept");
    }

    std::map<std::string, AnimationClipPtr, std::less<>> clips_;
};

// Reads one condition in one of three forms: "name" (set), "!name" (not set), or "name > number"
// and "name < number". The parameter is stored by its index in `c`, so all parameters must have
// been parsed and indexed before.
bool ParseCondition(const AnimatorController& c, const std::string& text, AnimatorCondition& out,
                    const std::string& what, std::string& err) {
    std::string name = text;
    out.mode = AnimatorCondition::Mode::If;
    if (!name.empty() && name[0] == '!') {
        out.mode = AnimatorCondition::Mode::IfNot;
        name.erase(0, 1);
    } else {
        // The blanks belong to the operator. "speed>0.5" matches neither, so the whole text is
        // then taken for a parameter name.
        for (const char* op : {" > ", " < "}) {
            size_t at = text.find(op);
            if (at == std::string::npos) continue;
            name = text.substr(0, at);
            // Both operators are three characters long. In "speed > 0.5" the operator is found at
            // 5, so the name is "speed" and the number starts at 8.
            std::string number = text.substr(at + 3);
            char* end = nullptr;
            out.threshold = std::strtof(number.c_str(), &end);
            // strtof stops at the first character it cannot use, so the end must be the end of the
            // text: "0.5x" is refused. Empty text needs its own test, because there the start and
            // the end are the same place.
            if (number.empty() || end != number.c_str() + number.size())
                return (err = what + ": condition " + Quote(text) + " needs a number after the comparison", false);
            // op[1] is the sign between the two blanks.
            out.mode = op[1] == '>' ? AnimatorCondition::Mode::Greater : AnimatorCondition::Mode::Less;
            break;
        }
    }
    out.parameter = c.FindParameter(name);
    if (out.parameter < 0) return (err = what + " tests an unknown parameter " + Quote(name), false);
    auto type = c.parameters[static_cast<size_t>(out.parameter)].type;
    bool comparison = out.mode == AnimatorCondition::Mode::Greater || out.mode == AnimatorCondition::Mode::Less;
    // Both sides must agree: a float needs a comparison and the other types must not have one.
    // "speed" or "!speed" on a float fails here, and so does "grounded > 1" on a bool.
    if (comparison != (type == AnimatorParameterType::Float))
        return (err = what + ": condition " + Quote(text) +
                      (comparison ? " compares a parameter that is not a float" : " needs a comparison (float)"),
                false);
    if (out.mode == AnimatorCondition::Mode::IfNot && type == AnimatorParameterType::Trigger)
        return (err = what + ": a trigger cannot be tested for being unset (" + Quote(text) + ")", false);
    return true;
}

// Adds the parameters in the order bools, triggers, floats; their place in the list is the index
// that conditions store.
bool ParseParameters(const json& j, AnimatorController& c, std::string& err) {
    auto add = [&](const std::string& name, AnimatorParameterType type, float value) {
        // The three kinds share one set of names, so "run" cannot be both a bool and a trigger.
        // The list is searched directly because the caller indexes the controller only after this
        // function.
        for (const auto& p : c.parameters)
            if (p.name == name) return (err = "parameter " + Quote(name) + " is declared twice", false);
        c.parameters.push_back({name, type, value});
        return true;
    };
    // Bools and triggers start at 0, that is unset; only floats take a starting value from the
    // file.
    for (auto [key, type] : {std::pair{"bools", AnimatorParameterType::Bool}, {"triggers", AnimatorParameterType::Trigger}}) {
        if (!j.contains(key)) continue;
        if (!j[key].is_array()) return (err = std::string(key) + " must be a list of names", false);
        for (const auto& n : j[key]) {
            if (!n.is_string() || n.get<std::string>().empty())
                return (err = std::string(key) + " must be a list of names", false);
            if (!add(n.get<std::string>(), type, 0.0f)) return false;
        }
    }
    if (j.contains("floats")) {
        if (!j["floats"].is_object()) return (err = "floats must map names to default values", false);
        for (auto it = j["floats"].begin(); it != j["floats"].end(); ++it) {
            float value = 0;
            if (!JsonToFloat(it.value(), value)) return (err = "float " + Quote(it.key()) + " needs a number as default", false);
            if (!add(it.key(), AnimatorParameterType::Float, value)) return false;
        }
    }
    return true;
}

// Fills the states together with the clip slots they play. slots and clips run in parallel:
// clips[i] is the clip for the name slots[i], so the two must grow together.
bool ParseStates(const json& j, AnimatorController& c, const std::map<std::string, AnimationClipPtr>& local,
                 std::string& err) {
    if (!j.contains("states") || !j["states"].is_array() || j["states"].empty())
        return (err = "needs a list of states", false);
    for (const auto& s : j["states"]) {
        if (!s.is_object() || !s.contains("name") || !s["name"].is_string())
            return (err = "every state needs a name", false);
        AnimatorState st;
        st.name = s["name"].get<std::string>();
        std::string what = "state " + Quote(st.name);
        if (!KnownKeys(s, {"name", "clip", "speed", "ignoreAnyState"}, what, err)) return false;
        if (c.FindState(st.name) >= 0) return (err = what + " is declared twice", false);
        if (!s.contains("clip") || !s["clip"].is_string()) return (err = what + " needs a clip", false);
        std::string clipName = s["clip"].get<std::string>();
        if (!ReadNumber(s, "speed", st.speed, what, err) || !ReadBool(s, "ignoreAnyState", st.ignoreAnyState, what, err))
            return false;
        // Written as a negated comparison so that NaN, for which every comparison is false, is
        // refused too. Zero is allowed. The range checks on transitions and clips use the same
        // form.
        if (!(st.speed >= 0.0f)) return (err = what + ": speed must not be negative", false);
        // States that name the same clip share a slot. If "Idle" and "Wait" both play "idle", the
        // first creates slot 0 and the second reuses it, so overriding that one slot covers both.
        st.slot = c.FindSlot(clipName);
        if (st.slot < 0) {
            auto it = local.find(clipName);
            // A clip in the controller's own block hides a shared clip of the same name.
            AnimationClipPtr clip = it != local.end() ? it->second : ClipLibrary::Get().Find(clipName);
            if (!clip) return (err = what + " plays an unknown clip " + Quote(clipName), false);
            st.slot = static_cast<int>(c.slots.size());
            c.slots.push_back(clipName);
            c.clips.push_back(std::move(clip));
        }
        c.states.push_back(std::move(st));
        // Has to follow each state, not only the last: the next round looks up state and slot
        // names again to find duplicates and shared clips.
        c.Index();
    }
    return true;
}

// One entry may list several source states and then becomes one transition for each. From ["Idle",
// "Walk"] to "Hit" gives "Idle -> Hit" and "Walk -> Hit", with the same conditions and times.
bool ParseTransition(const json& t, AnimatorController& c, std::string& err) {
    if (!t.is_object()) return (err = "every transition must be an object", false);
    std::vector<std::string> froms;
    if (t.contains("from") && t["from"].is_string()) froms.push_back(t["from"].get<std::string>());
    else if (t.contains("from") && t["from"].is_array())
        for (const auto& f : t["from"])
            if (f.is_string()) froms.push_back(f.get<std::string>());
    if (froms.empty() || !t.contains("to") || !t["to"].is_string())
        return (err = "every transition needs \"from\" (a state, a list of states or \"Any State\") and \"to\"", false);
    std::string to = t["to"].get<std::string>();
    for (const auto& from : froms) {
        AnimatorTransition tr;
        // A name given in the file is used only with a single source; with several it would stand
        // for more than one transition.
        tr.name = t.contains("name") && t["name"].is_string() && froms.size() == 1 ? t["name"].get<std::string>()
                                                                                  : from + " -> " + to;
        std::string what = "transition " + Quote(tr.name);
        if (!KnownKeys(t, {"from", "to", "name", "when", "exitTime", "duration", "offset", "canTransitionToSelf"},
                       what, err))
            return false;
        // -1 marks a transition from any state, but FindState also gives a negative index for an
        // unknown name. That is why the next line tests the text again before it calls the state
        // unknown.
        tr.from = from == "Any State" ? -1 : c.FindState(from);
        if (from != "Any State" && tr.from < 0) return (err = what + " names an unknown state " + Quote(from), false);
        tr.to = c.FindState(to);
        if (tr.to < 0) return (err = what + " names an unknown state " + Quote(to), false);
        if (t.contains("when")) {
            if (!t["when"].is_array()) return (err = what + ": when must be a list of conditions", false);
            for (const auto& w : t["when"]) {
                if (!w.is_string()) return (err = what + ": every condition is a text", false);
                AnimatorCondition cond;
                if (!ParseCondition(c, w.get<std::string>(), cond, what, err)) return false;
                tr.conditions.push_back(cond);
            }
        }
        // The presence of the key decides, not its value: "exitTime": 0 is an exit time as well.
        tr.hasExitTime = t.contains("exitTime");
        if (!ReadNumber(t, "exitTime", tr.exitTime, what, err) || !ReadNumber(t, "duration", tr.duration, what, err) ||
            !ReadNumber(t, "offset", tr.offset, what, err) ||
            !ReadBool(t, "canTransitionToSelf", tr.canTransitionToSelf, what, err))
            return false;
        if (!(tr.duration >= 0.0f)) return (err = what + ": duration must not be negative", false);
        if (!(tr.exitTime >= 0.0f)) return (err = what + ": exitTime must not be negative", false);
        if (!(tr.offset >= 0.0f && tr.offset <= 1.0f)) return (err = what + ": offset must lie in 0..1", false);
        // Such a transition would have nothing to say when it starts. From any state an exit time
        // alone is not enough either, as the check below demands conditions.
        if (!tr.hasExitTime && tr.conditions.empty())
            return (err = what + " has neither conditions nor an exit time", false);
        if (tr.from < 0 && tr.conditions.empty()) return (err = what + " from any state needs conditions", false);
        // Taken before the push below, so it is the place the transition is about to get: with two
        // stored already it is 2. States hold indexes rather than pointers because the vector
        // moves its elements as it grows. Each list keeps the order of the file.
        int index = static_cast<int>(c.transitions.size());
        if (tr.from < 0) c.anyStateTransitions.push_back(index);
        else c.states[static_cast<size_t>(tr.from)].transitions.push_back(index);
        c.transitions.push_back(std::move(tr));
    }
    return true;
}

// The order of the steps matters: conditions look up parameters, states look up the local clips,
// and the default state and the transitions look up states. On an error the half-built controller
// is dropped.
std::shared_ptr<const RuntimeAnimatorController> ParseController(const json& j, std::string& err) {
    if (!j.is_object()) return (err = "must hold an object", nullptr);
    if (!j.contains("name") || !j["name"].is_string() || j["name"].get<std::string>().empty())
        return (err = "needs a name", nullptr);
    if (!KnownKeys(j, {"name", "bools", "triggers", "floats", "clips", "states", "defaultState", "transitions"},
                   "the controller", err))
        return nullptr;
    auto c = std::make_shared<AnimatorController>();
    c->name = j["name"].get<std::string>();
    if (!ParseParameters(j, *c, err)) return nullptr;
    // Makes the parameters ready for lookup by name, which ParseCondition depends on.
    c->Index();
    // These clips belong to this controller alone. They are not added to the shared library, so
    // other files cannot name them.
    std::map<std::string, AnimationClipPtr> local;
    if (j.contains("clips")) {
        if (!j["clips"].is_object()) return (err = "clips must map names to clips", nullptr);
        for (auto it = j["clips"].begin(); it != j["clips"].end(); ++it) {
            auto clip = AnimationLibrary::ParseClip(it.key(), ViewOf(it.value()), err);
            if (!clip) return nullptr;
            local.emplace(it.key(), std::move(clip));
        }
    }
    if (!ParseStates(j, *c, local, err)) return nullptr;
    if (j.contains("defaultState")) {
        if (!j["defaultState"].is_string()) return (err = "defaultState must name a state", nullptr);
        // Without a defaultState key the controller keeps the value the member starts with.
        c->defaultState = c->FindState(j["defaultState"].get<std::string>());
        if (c->defaultState < 0) return (err = "defaultState names an unknown state " + Quote(j["defaultState"].get<std::string>()), nullptr);
    }
    if (j.contains("transitions")) {
        if (!j["transitions"].is_array()) return (err = "transitions must be a list", nullptr);
        for (const auto& t : j["transitions"])
            if (!ParseTransition(t, *c, err)) return nullptr;
    }
    return c;
}

// Needs an object that has a "base" key, which Parse has made sure of: reading a missing key from
// a const json value is undefined.
std::shared_ptr<const RuntimeAnimatorController> ParseOverride(const json& j, std::string& err) {
    if (!j.contains("name") || !j["name"].is_string() || j["name"].get<std::string>().empty())
        return (err = "needs a name", nullptr);
    if (!KnownKeys(j, {"name", "base", "overrides"}, "the override controller", err)) return nullptr;
    if (!j["base"].is_string()) return (err = "base must name a controller", nullptr);
    std::string baseName = j["base"].get<std::string>();
    // Goes through the cache, so overrides of one base share a single copy. The base may itself be
    // an override, and a chain that leads back to its start is stopped in Controller.
    auto base = AnimationLibrary::Controller(baseName);
    if (!base) return (err = "its base controller " + Quote(baseName) + " cannot be loaded", nullptr);
    auto over = std::make_shared<AnimatorOverrideController>(base);
    over->name = j["name"].get<std::string>();
    if (j.contains("overrides")) {
        if (!j["overrides"].is_object()) return (err = "overrides must map clip slots to clips", nullptr);
        for (auto it = j["overrides"].begin(); it != j["overrides"].end(); ++it) {
            if (!it.value().is_string()) return (err = "override of " + Quote(it.key()) + " must name a clip", nullptr);
            // The keys are slot names, which are the clip names the base's states use, not state
            // names. {"walk": "limp"} is meant for a base in which some state plays "walk"; a key
            // without a slot is an error rather than being ignored.
            if (base->definition().FindSlot(it.key()) < 0)
                return (err = "base controller " + Quote(baseName) + " has no clip slot " + Quote(it.key()), nullptr);
            // Looks only in the shared library, so a clip from the base's own "clips" block cannot
            // be named as a replacement.
            auto clip = ClipLibrary::Get().Find(it.value().get<std::string>());
            if (!clip) return (err = "override of " + Quote(it.key()) + " names an unknown clip " +
                                     Quote(it.value().get<std::string>()),
                               nullptr);
            over->SetClip(it.key(), std::move(clip));
        }
    }
    return over;
}

// Names are plain file names inside animators/, never paths.
bool SafeName(std::string_view name) {
    // Both kinds of slash are refused on every platform. The test for two dots is a plain search,
    // so "a..b" fails as well while "a.b" passes.
    return !name.empty() && name.find('/') == std::string_view::npos && name.find('\\') == std::string_view::npos &&
           name.find("..") == std::string_view::npos;
}

}  // namespace

// Serves both the shared clip files and the "clips" block of a controller, so the same limits hold
// for both. The name comes from the key the clip stands under, not from a field inside it.
AnimationClipPtr AnimationLibrary::ParseClip(const std::string& clipName, JsonView jv, std::string& err) {
    const json& j = Lib(jv);
    std::string what = "clip " + Quote(clipName);
    if (!j.is_object()) return (err = what + " must be an object", nullptr);
    if (!KnownKeys(j, {"length", "loop", "pose", "events"}, what, err)) return nullptr;
    auto clip = std::make_shared<AnimationClip>();
    clip->name = clipName;
    // Tested here because ReadNumber would accept a missing length and leave the default of one
    // second.
    if (!j.contains("length")) return (err = what + " needs a length in seconds", nullptr);
    if (!ReadNumber(j, "length", clip->length, what, err) || !ReadBool(j, "loop", clip->loop, what, err)) return nullptr;
    // A clip shorter than a hundredth of a second would loop hundreds of times in one frame.
    if (!(clip->length >= 0.01f && clip->length <= 3600.0f))
        return (err = what + ": length must lie between 0.01 and 3600 seconds", nullptr);
    if (j.contains("pose")) {
        if (!j["pose"].is_string()) return (err = what + ": pose must be a text", nullptr);
        clip->pose = j["pose"].get<std::string>();
    }
    if (j.contains("events")) {
        if (!j["events"].is_array()) return (err = what + ": events must be a list", nullptr);
        for (const auto& e : j["events"]) {
            AnimationEvent ev;
            if (!e.is_object() || !e.contains("function") || !e["function"].is_string() ||
                e["function"].get<std::string>().empty())
                return (err = what + ": every event needs a function", nullptr);
            if (!KnownKeys(e, {"time", "function", "argument"}, what + " event", err)) return nullptr;
            ev.function = e["function"].get<std::string>();
            // The time is a fraction of the clip, not seconds: in a clip of 2 s, 0.25 lies at 0.5
            // s. Both ends of the range are allowed.
            if (!e.contains("time") || !JsonToFloat(e["time"], ev.time) || !(ev.time >= 0.0f) || !(ev.time <= 1.0f))
                return (err = what + ": event " + ev.function + " needs a time in 0..1", nullptr);
            if (e.contains("argument")) {
                if (!e["argument"].is_string()) return (err = what + ": event " + ev.function + " argument must be a text", nullptr);
                ev.argument = e["argument"].get<std::string>();
            }
            clip->events.push_back(std::move(ev));
        }
        // Keeps the sorted order that AnimationClip promises. The sort is stable, so events at the
        // same time stay in file order: times 0.5, 0.2, 0.5 become 0.2, then the first 0.5, then
        // the second.
        std::stable_sort(clip->events.begin(), clip->events.end(),
                         [](const AnimationEvent& a, const AnimationEvent& b) { return a.time < b.time; });
    }
    return clip;
}

// The "base" key alone decides between an override and a full controller. A value that is no
// object goes to ParseController, which words the error. `error` is written only on failure.
std::shared_ptr<const RuntimeAnimatorController> AnimationLibrary::Parse(JsonView jv, const std::string& label,
                                                                         std::string& error) {
    const json& j = Lib(jv);
    std::string err;
    auto c = j.is_object() && j.contains("base") ? ParseOverride(j, err) : ParseController(j, err);
    if (!c) error = label + ": " + err;
    return c;
}

// Reads the file anew on every call; only Controller caches.
std::shared_ptr<const RuntimeAnimatorController> AnimationLibrary::LoadFile(const std::string& path,
                                                                            std::string& error) {
    json j;
    std::string err;
    std::shared_ptr<const RuntimeAnimatorController> c;
    // Only this branch adds the path, because Parse already puts its label, here the same path, in
    // front of its message.
    if (!ReadFile(path, j, err)) error = path + ": " + err;
    else c = Parse(ViewOf(j), path, error);
    if (!c) Debug::Log("animator controller refused: " + error);
    return c;
}

std::shared_ptr<const RuntimeAnimatorController> AnimationLibrary::Controller(std::string_view name) {
    // Failures are remembered too, so a missing controller is reported once, not on every use.
    static std::map<std::string, std::shared_ptr<const RuntimeAnimatorController>, std::less<>> cache;
    static std::set<std::string, std::less<>> loading;
    // A hit may hold null, which means that an earlier attempt failed; the file is not tried
    // again.
    if (auto it = cache.find(name); it != cache.end()) return it->second;
    if (!SafeName(name)) {
        Debug::Log("animator controller " + Quote(name) + " refused: not a plain name");
        return nullptr;
    }
    // Names being loaded further up the call stack. If a.json has "a" as its base, Controller("a")
    // reaches ParseOverride, which calls Controller("a") again and gets null here. The outer call
    // then refuses the file and caches that result, so nothing is cached at this point.
    if (loading.count(name)) {
        Debug::Log("animator controller " + Quote(name) + " refused: it is its own base");
        return nullptr;
    }
    loading.emplace(name);
    std::string error;
    auto c = LoadFile(ContentPath("animators/" + std::string(name) + ".json"), error);
    // Erased through an iterator because std::set::erase takes no string_view key before C++23,
    // while find does with std::less<>. It must happen on failure too, or the name would count as
    // still loading.
    loading.erase(loading.find(name));
    cache.emplace(std::string(name), c);
    return c;
}

AnimationClipPtr AnimationLibrary::Clip(std::string_view name) { return ClipLibrary::Get().Find(name); }

// JSON null clears the field. A value of the wrong type leaves `v` as it was, while an unknown
// name leaves it null, as the lookup result is stored before it is tested.
bool FieldTraits<AnimationClipPtr>::Read(JsonView jv, AnimationClipPtr& v, const FieldContext&, std::string& err) {
    const nlohmann::json& j = Lib(jv);
    if (j.is_null()) {
        v = nullptr;
        return true;
    }
    if (!j.is_string()) return (err = "expected the name of an animation clip", false);
    v = AnimationLibrary::Clip(j.get<std::string>());
    if (!v) return (err = "unknown animation clip " + Quote(j.get<std::string>()), false);
    return true;
}

// Only the name is written, so Read finds the clip again only if the shared library has one of
// that name.
Json FieldTraits<AnimationClipPtr>::Write(const AnimationClipPtr& v) { return ToJson(v ? json(v->name) : json(nullptr)); }

bool FieldTraits<std::shared_ptr<const RuntimeAnimatorController>>::Read(
    JsonView jv, std::shared_ptr<const RuntimeAnimatorController>& v, const FieldContext&, std::string& err) {
    const nlohmann::json& j = Lib(jv);
    if (j.is_null()) {
        v = nullptr;
        return true;
    }
    if (!j.is_string()) return (err = "expected the name of an animator controller", false);
    // The first use of a name loads its file here; fields with the same name then share one
    // controller.
    v = AnimationLibrary::Controller(j.get<std::string>());
    if (!v) return (err = "animator controller " + Quote(j.get<std::string>()) + " cannot be loaded", false);
    return true;
}

// Writes the "name" from inside the file, while Read looks for a file of that name. For a saved
// reference to load again, a controller's name must equal its file name without ".json".
Json FieldTraits<std::shared_ptr<const RuntimeAnimatorController>>::Write(
    const std::shared_ptr<const RuntimeAnimatorController>& v) {
    return ToJson(v ? json(v->name) : json(nullptr));
}

}  // namespace ash
