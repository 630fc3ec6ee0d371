// Controller files: what is refused, and how it is reported.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/anim/AnimationLibrary.h"
#include "engine/anim/AnimationSystem.h"
#include "tests/support/EngineFixture.h"
#include "engine/core/JsonLib.h"

using namespace ash;

namespace {

// A small valid controller; cases below break one thing in it.
const std::string kGood = R"({
  "name": "Door",
  "bools": ["isOpen"],
  "triggers": ["slam"],
  "floats": {"push": 0.5},
  "clips": {"shut": {"length": 1}, "swing": {"length": 0.5, "loop": true}},
  "states": [{"name": "Shut", "clip": "shut"}, {"name": "Open", "clip": "swing"}],
  "transitions": [
    {"from": "Shut", "to": "Open", "when": ["isOpen", "push > 0.2"]},
    {"from": "Open", "to": "Shut", "when": ["!isOpen"], "duration": 0.2},
    {"from": "Any State", "to": "Shut", "when": ["slam"], "duration": 0}
  ]
})";

// One edit to kGood and the words its refusal must contain. The edit replaces `from` with `to`; an
// empty `from` leaves the text as it is, and `from` equal to kGood swaps the whole document, as
// the override cases do.
struct BadFile {
    const char* label;
    std::string from, to;   // replaced in kGood
    std::string complaint;  // part of the message
};

// Plain TEST_F cases and the table-driven TEST_P share this fixture. GetParam has a value only
// inside TEST_P, so the TEST_F cases must not call it.
class LoaderTest : public ashtest::EngineTest, public ::testing::WithParamInterface<BadFile> {
protected:
    std::string Write(const std::string& text) {
        std::string path = TempDir() + "/controller.json";
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before the loader opens the path. Each call writes the same file name, so a second Write
        // in one test replaces the first text.
        std::ofstream(path) << text;
        return path;
    }
};

TEST_F(LoaderTest, ReadsAGoodFile) {
    std::string error;
    auto c = AnimationLibrary::LoadFile(Write(kGood), error);
    ASSERT_TRUE(c) << error;
    const AnimatorController& def = c->definition();
    EXPECT_EQ(c->name, "Door");
    // "Any State" appears as a transition's source but is not counted as a state, so only Shut and
    // Open remain.
    EXPECT_EQ(def.states.size(), 2u);
    // The file gives transitions no names; the loader builds them from source and target. The
    // indexes follow the order in the file, with the Any State transition kept in the same list.
    EXPECT_EQ(def.transitions[0].name, "Shut -> Open");
    EXPECT_EQ(def.transitions[2].name, "Any State -> Shut");
    // Looked up by name because bools, triggers and floats are declared in separate lists, so the
    // position of "push" among all parameters is not obvious. Exact comparison works since 0.5 has
    // an exact float form.
    EXPECT_EQ(def.parameters[size_t(def.FindParameter("push"))].defaultValue, 0.5f);
}

// Each row must fail to load, with an error that holds both the file's path and the row's
// complaint, and the complaint must also reach the log.
TEST_P(LoaderTest, RefusesWithTheFileAndTheProblem) {
    const BadFile& b = GetParam();
    std::string text = kGood;
    if (!b.from.empty()) {
        size_t at = text.find(b.from);
        // Catches a row whose text no longer occurs in kGood, say after kGood was reworded.
        // Without this stop, replace would be called with npos and throw. Only the first match is
        // edited, so `from` must be long enough to pick the right place.
        ASSERT_NE(at, std::string::npos) << b.from;
        text.replace(at, b.from.size(), b.to);
    }
    std::string path = Write(text);
    std::string error;
    EXPECT_FALSE(AnimationLibrary::LoadFile(path, error));
    EXPECT_NE(error.find(path), std::string::npos) << error;
    EXPECT_NE(error.find(b.complaint), std::string::npos) << error;
    EXPECT_TRUE(log.Contains(b.complaint)) << "the refusal is logged";
}

// Rows change one thing while the rest stays readable. NoWayToFire also cuts the comma after
// "when", so the file is still valid JSON and fails for its meaning. EndlessDuration uses 1e39, a
// fine double but beyond the float maximum of about 3.4e38. DuplicateState renames Open to Shut,
// which also leaves transitions naming a missing Open, yet the duplicate must be what is reported.
// The last lambda turns labels into test names, so labels must be unique and hold only letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Files, LoaderTest,
    ::testing::Values(
        BadFile{"UnknownStateInTransition", R"("to": "Open")", R"("to": "Ajar")",
                "transition \"Shut -> Ajar\" names an unknown state \"Ajar\""},
        BadFile{"UnknownSourceState", R"("from": "Open")", R"("from": "Opne")", "unknown state \"Opne\""},
        BadFile{"UnknownParameter", R"(["!isOpen"])", R"(["!isClosed"])", "unknown parameter \"isClosed\""},
        BadFile{"ComparedBool", R"("push > 0.2")", R"("isOpen > 0.2")", "not a float"},
        BadFile{"UnsetTrigger", R"("when": ["slam"])", R"("when": ["!slam"])", "trigger cannot be tested"},
        BadFile{"UnknownClip", R"("clip": "swing")", R"("clip": "swang")", "unknown clip \"swang\""},
        BadFile{"DuplicateState", R"({"name": "Open", "clip": "swing"})", R"({"name": "Shut", "clip": "swing"})",
                "state \"Shut\" is declared twice"},
        BadFile{"NegativeDuration", R"("duration": 0.2)", R"("duration": -1)", "duration must not be negative"},
        BadFile{"NoWayToFire", R"("when": ["!isOpen"], )", "", "neither conditions nor an exit time"},
        BadFile{"EndlessDuration", R"("duration": 0.2)", R"("duration": 1e39)", "duration must be a number"},
        BadFile{"MisspeltKey", R"("duration": 0.2)", R"("duraton": 0.2)", "unknown key \"duraton\""},
        BadFile{"ZeroLengthClip", R"({"length": 1})", R"({"length": 0})", "length must lie between"},
        BadFile{"EventOutsideClip", R"({"length": 1})", R"({"length": 1, "events": [{"time": 1.5, "function": "Hit"}]})",
                "event Hit needs a time in 0..1"},
        BadFile{"UnknownDefault", R"("name": "Door",)", R"("name": "Door", "defaultState": "Gone",)",
                "defaultState names an unknown state \"Gone\""},
        BadFile{"StatesNotAList", R"("states": [{"name": "Shut", "clip": "shut"}, {"name": "Open", "clip": "swing"}])",
                R"("states": 5)", "needs a list of states"},
        BadFile{"BoolsNotAList", R"("bools": ["isOpen"])", R"("bools": "isOpen")", "bools must be a list of names"},
        BadFile{"FromNotAName", R"("from": "Open")", R"("from": 3)", "every transition needs \"from\""},
        BadFile{"ArgumentNotText", R"({"length": 1})", R"({"length": 1, "events": [{"time": 0.5, "function": "Hit", "argument": 2}]})",
                "event Hit argument must be a text"},
        BadFile{"NotAnObject", kGood, "[1, 2]", "must hold an object"},
        BadFile{"NotJson", R"("states": [)", R"("states": [[)", "not valid JSON"},
        BadFile{"OverrideOfUnknownSlot", kGood, R"({"name": "Female", "base": "FemaleAnimController",
                "overrides": {"m_walkNew": "f_melee_walk"}})", "has no clip slot \"m_walkNew\""},
        BadFile{"OverrideWithUnknownClip", kGood, R"({"name": "Female", "base": "FemaleAnimController",
                "overrides": {"f_walkNew": "f_moonwalk"}})", "unknown clip \"f_moonwalk\""},
        BadFile{"OverrideOfMissingBase", kGood, R"({"name": "Female", "base": "NoSuchController"})",
                "base controller \"NoSuchController\" cannot be loaded"}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(LoaderTest, OverrideFileReplacesClipsUnderItsOwnName) {
    std::string error;
    auto c = AnimationLibrary::LoadFile(
        Write(R"({"name": "Female", "base": "FemaleAnimController", "overrides": {"f_idle_A": "f_melee_idle"}})"), error);
    ASSERT_TRUE(c) << error;
    EXPECT_EQ(c->name, "Female");
    // Comparing addresses, not contents, shows that the override shares the base's definition:
    // states, transitions and slots exist once, and only the clips differ.
    EXPECT_EQ(&c->definition(), &AnimationLibrary::Controller("FemaleAnimController")->definition());
    const AnimatorController& def = c->definition();
    // Slots are found by the base's clip name, and the controller then answers with its own clip
    // for that slot. Here f_idle_A gives f_melee_idle, while f_walkNew, which the file does not
    // mention, falls back to the base's clip.
    EXPECT_EQ(c->Clip(def.FindSlot("f_idle_A"))->name, "f_melee_idle");
    EXPECT_EQ(c->Clip(def.FindSlot("f_walkNew"))->name, "f_walkNew");
}

// An assets holder's clip sets and the risen zombie's controller, as content writes them.
class ClipSets : public Component {
    ASH_COMPONENT(ClipSets)
public:
    std::vector<AnimationClipPtr> femaleMeleeAnimClip;
    std::shared_ptr<const RuntimeAnimatorController> zombieController;
};
ASH_DEFINE_COMPONENT(ClipSets)
void ClipSets::Reflect(TypeInfo& t) {
    // Content uses the registered names, which need not match the members: "Z_AnimController"
    // fills zombieController.
    TypeBuilder<ClipSets>(t)
        .Field("femaleMeleeAnimClip", &ClipSets::femaleMeleeAnimClip)
        .Field("Z_AnimController", &ClipSets::zombieController);
}

// Sets both fields from JSON through the type's field table, as names that resolve to loaded
// objects, then tries values that must be refused.
TEST_F(LoaderTest, ContentFieldsNameClipsAndControllers) {
    // A bare instance without a game object is enough, because the field setters and getters work
    // directly on the component passed to them.
    ClipSets sets;
    const TypeInfo& type = TypeOf<ClipSets>();
    std::string error;
    auto clips = nlohmann::json::array({"f_melee_idle", "f_melee_walk", "f_melee_run"});
    ASSERT_TRUE(type.FindField("femaleMeleeAnimClip")->set(sets, ash::ViewOf(clips), FieldContext{}, error)) << error;
    ASSERT_EQ(sets.femaleMeleeAnimClip.size(), 3u);
    // The middle entry shows that the list keeps its order.
    EXPECT_EQ(sets.femaleMeleeAnimClip[1]->name, "f_melee_walk");
    // Reading the field gives back the names that were written, so the value survives a round
    // trip.
    EXPECT_EQ(ash::Lib(type.FindField("femaleMeleeAnimClip")->get(sets)), clips);
    ASSERT_TRUE(type.FindField("Z_AnimController")->set(sets, ash::Json("Z_AnimController"), FieldContext{}, error)) << error;
    EXPECT_EQ(sets.zombieController->name, "Z_AnimController");

    EXPECT_FALSE(type.FindField("femaleMeleeAnimClip")->set(sets, ash::ViewOf(nlohmann::json::array({"f_tango"})), FieldContext{}, error));
    EXPECT_NE(error.find("unknown animation clip \"f_tango\""), std::string::npos) << error;
    // A controller field takes a name; a number is refused rather than converted.
    EXPECT_FALSE(type.FindField("Z_AnimController")->set(sets, ash::Json(7), FieldContext{}, error));
}

TEST_F(LoaderTest, MissingOrUnsafeNamesAreRefusedOnce) {
    EXPECT_FALSE(AnimationLibrary::Controller("Nobody"));
    EXPECT_TRUE(log.Contains("Nobody.json: cannot be read"));
    // Emptied so that the next check sees only what the second lookup logs. That lookup must still
    // return nothing, but without a new message.
    log.Clear();
    EXPECT_FALSE(AnimationLibrary::Controller("Nobody"));
    EXPECT_FALSE(log.Contains("Nobody")) << "a missing controller is reported once";
    // A name with path parts gets its own complaint, different from the one for a file that cannot
    // be read.
    EXPECT_FALSE(AnimationLibrary::Controller("../animators/MaleAnimController"));
    EXPECT_TRUE(log.Contains("not a plain name"));
}

}  // namespace
