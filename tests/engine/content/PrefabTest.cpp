/*
 * Builds object trees from JSON prefabs and scene files and checks the live objects that result.
 * The fixture writes two prefabs, Crate and Coin, into a temporary folder and points Content at
 * it, so each test starts from the same pair and may add files of its own. Trees are then built by
 * prefab name, from JSON in memory or from a scene file, and inspected through transform paths and
 * the Crate component. A fault comes back in a ContentError, whose single line must tell where it
 * lies and what it is.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <string>

#include "engine/content/Content.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Transform.h"
#include "tests/engine/content/ContentTestTypes.h"
#include "tests/support/EngineFixture.h"
#include "engine/core/JsonLib.h"

namespace {

using contenttest::Crate;
using nlohmann::json;

// A crate with a lid on a hinge; the crate names its lid and the template it spawns.
constexpr const char* kCratePrefab = R"({
  "name": "Crate", "tag": "furniture", "layer": 3,
  "transform": {"position": [1, 0, 2], "rotation": [0, 90, 0]},
  "components": [{"type": "Crate", "mass": 12.5, "label": "box", "lid": "Hinge/Lid", "fields": {"type": 4, "count": 7},
                  "spawnTemplate": {"prefab": "Coin"}, "codes": [4, 5], "tint": "#ff0000"}],
  "children": [
    {"name": "Hinge", "transform": {"position": [0, 1, 0]}, "children": [
      {"name": "Lid", "components": [{"type": "Crate", "mass": 0.5}]}]},
    {"name": "Base", "active": false}
  ]
})";

// Derives from EngineTest for the engine, the temporary folder and the log, and adds the test
// types and prefabs.
class PrefabTest : public ashtest::EngineTest {
protected:
    // The component types are registered before any tree is built, because content that names an
    // unregistered type is refused. The folder and its two files exist before Content is told
    // about them.
    void SetUp() override {
        EngineTest::SetUp();
        contenttest::RegisterTypes();
        ash::InstallContent();
        dir = TempDir() + "/prefabs";
        std::filesystem::create_directories(dir);
        Write("Crate", kCratePrefab);
        Write("Coin", R"({"name": "Coin", "tag": "equipment", "components": [{"type": "Crate", "count": 1}]})");
        ash::Content::Get().SetPrefabFolder(dir);
    }
    // The file name is the prefab's name: Coin.json is what {"prefab": "Coin"} refers to. Writing
    // the same name again replaces the file.
    void Write(const std::string& name, const std::string& text) {
        std::ofstream(dir + "/" + name + ".json") << text;
    }
    // Counts the root objects of the active scene, so comparing two calls shows whether a failed
    // load left a tree behind.
    size_t Roots() { return ash::SceneManager::GetActiveScene().GetRootGameObjects().size(); }

    std::string dir;
};

TEST_F(PrefabTest, PrefabBuildsItsTreeWithAuthoredValuesAndDefaults) {
    ash::ContentError err;
    ash::GameObject* crate = ash::Content::Get().InstantiatePrefab("Crate", nullptr, err);
    ASSERT_TRUE(crate) << err.Line();
    EXPECT_EQ(crate->name, "Crate");
    EXPECT_EQ(crate->tag, "furniture");
    EXPECT_EQ(crate->layer, 3);
    EXPECT_FLOAT_EQ(crate->transform()->position().z, 2.0f);
    EXPECT_NEAR(crate->transform()->eulerAngles().y, 90.0f, 1e-3);
    auto* c = crate->GetComponent<Crate>();
    ASSERT_TRUE(c);
    // Awake has already run when the call returns.
    EXPECT_TRUE(c->awoken);
    EXPECT_FLOAT_EQ(c->mass, 12.5f);
    EXPECT_EQ(c->label, "box");
    // The path starts below the crate and does not include its own name, just like the "lid"
    // reference in the prefab.
    ash::Transform* lid = crate->transform()->Find("Hinge/Lid");
    ASSERT_TRUE(lid);
    EXPECT_EQ(c->kind, 4);  // a field named like the entry's "type", given under "fields"
    EXPECT_EQ(c->count, 7);
    EXPECT_EQ(lid->gameObject()->GetComponent<Crate>()->count, 3);  // not named: the class default
    EXPECT_EQ(c->codes, (std::vector<int>{4, 5}));
    // The class default is white, with green at 1, so a 0 shows that the text "#ff0000" was read.
    EXPECT_FLOAT_EQ(c->tint.g, 0.0f);
    // The reference names the lid of this very crate; the template is outside the scene.
    EXPECT_EQ(c->lid.Get(), lid->gameObject());
    // The crate prefab names Coin only as something to spawn later, so the field must hold the
    // template and not an object in the scene.
    ASSERT_TRUE(c->spawnTemplate);
    EXPECT_TRUE(c->spawnTemplate->isTemplate());
    EXPECT_EQ(c->spawnTemplate->name, "Coin");
    // Base is inactive, and Find must reach it all the same.
    EXPECT_FALSE(crate->transform()->Find("Base")->gameObject()->activeSelf());
    EXPECT_FLOAT_EQ(lid->gameObject()->GetComponent<Crate>()->mass, 0.5f);
}

TEST_F(PrefabTest, TemplateInstantiatedTwiceGivesIndependentCopies) {
    ash::ContentError err;
    // Content keeps the template and hands out the same object on each request, so a test that
    // changed it would change what later copies start from.
    ash::GameObject* tmpl = ash::Content::Get().Template("Crate", err);
    ASSERT_TRUE(tmpl) << err.Line();
    EXPECT_EQ(ash::Content::Get().Template("Crate", err), tmpl);  // built once
    ash::GameObject* a = ash::Instantiate(*tmpl);
    ash::GameObject* b = ash::Instantiate(*tmpl);
    ASSERT_NE(a, b);
    // One copy is changed in two places, a component's value and a child's position. The other
    // copy must keep both, and the template its mass.
    a->GetComponent<Crate>()->mass = 99.0f;
    a->transform()->Find("Hinge")->SetLocalPosition({5, 5, 5});
    EXPECT_FLOAT_EQ(b->GetComponent<Crate>()->mass, 12.5f);
    EXPECT_FLOAT_EQ(tmpl->GetComponent<Crate>()->mass, 12.5f);
    EXPECT_FLOAT_EQ(b->transform()->Find("Hinge")->localPosition().x, 0.0f);
    // Each copy's reference points at its own lid.
    EXPECT_EQ(a->GetComponent<Crate>()->lid.Get(), a->transform()->Find("Hinge/Lid")->gameObject());
    EXPECT_EQ(b->GetComponent<Crate>()->lid.Get(), b->transform()->Find("Hinge/Lid")->gameObject());
    // The mark of a template must not pass to its copies, which are ordinary scene objects.
    EXPECT_FALSE(a->isTemplate());
}

TEST_F(PrefabTest, OverrideChangesOnlyWhatItNames) {
    // An override is merged into the prefab's tree: components are matched by type and children by
    // name. Hinge and Lid exist and are changed in place, Base is taken out by "remove", and Label
    // matches nothing, so it is added.
    json ref = json::parse(R"({
      "prefab": "Crate", "name": "HeavyCrate",
      "components": [{"type": "Crate", "mass": 40, "fields": {"count": 9}}],
      "children": [{"name": "Hinge", "children": [{"name": "Lid", "tag": "door"}]},
                   {"name": "Base", "remove": true},
                   {"name": "Label"}]
    })");
    ash::ContentError err;
    // The tree is passed in memory and this test writes no scene.json.
    ash::GameObject* heavy = ash::Content::Get().Instantiate(ash::ViewOf(ref), "scene.json", nullptr, err);
    ASSERT_TRUE(heavy) << err.Line();
    // Built after the override, so that any change which leaked from it into the prefab would show
    // in this second crate.
    ash::GameObject* plain = ash::Content::Get().InstantiatePrefab("Crate", nullptr, err);
    ASSERT_TRUE(plain);

    auto* hc = heavy->GetComponent<Crate>();
    EXPECT_EQ(heavy->name, "HeavyCrate");
    EXPECT_FLOAT_EQ(hc->mass, 40.0f);
    EXPECT_EQ(hc->label, "box");  // from the prefab
    EXPECT_EQ(hc->count, 9);
    EXPECT_EQ(hc->kind, 4);  // the prefab's other "fields" entry stays
    EXPECT_EQ(heavy->tag, "furniture");
    // The entry for Crate changes the component that the prefab brought along; a second one beside
    // it would make the size 2.
    EXPECT_EQ(heavy->GetComponents<Crate>().size(), 1u);
    ash::Transform* lid = heavy->transform()->Find("Hinge/Lid");
    ASSERT_TRUE(lid);
    EXPECT_EQ(lid->gameObject()->tag, "door");
    EXPECT_FLOAT_EQ(lid->gameObject()->GetComponent<Crate>()->mass, 0.5f);
    // The reference comes from the prefab and must lead to the lid in the merged tree, the one
    // that now has the tag "door".
    EXPECT_EQ(hc->lid.Get(), lid->gameObject());
    EXPECT_EQ(heavy->transform()->Find("Base"), nullptr);
    EXPECT_NE(heavy->transform()->Find("Label"), nullptr);
    // The prefab itself is untouched.
    EXPECT_FLOAT_EQ(plain->GetComponent<Crate>()->mass, 12.5f);
    EXPECT_NE(plain->transform()->Find("Base"), nullptr);
    // An object that names no tag gets "Untagged", so the override's "door" did not reach the
    // prefab.
    EXPECT_EQ(plain->transform()->Find("Hinge/Lid")->gameObject()->tag, "Untagged");
}

TEST_F(PrefabTest, SceneFileRootsReferToEachOther) {
    std::string path = TempDir() + "/scene.json";
    // A path with a leading slash starts at the scene's roots. Manager stands before Stuff in the
    // file, so its references can only be resolved once the later roots exist too.
    std::ofstream(path) << R"({"roots": [
      {"name": "Manager", "components": [{"type": "Crate", "lid": "/Stuff/Box", "route": ["/Stuff", "/Stuff/Box"]}]},
      {"name": "Stuff", "children": [{"prefab": "Crate", "name": "Box"}]}
    ]})";
    ash::ContentError err;
    ASSERT_TRUE(ash::Content::Get().LoadSceneFile(path, err)) << err.Line();
    auto* m = ash::GameObject::Find("Manager")->GetComponent<Crate>();
    EXPECT_EQ(m->lid.Get(), ash::GameObject::Find("Stuff/Box"));
    ASSERT_EQ(m->route.size(), 2u);
    EXPECT_EQ(m->route[0].Get(), ash::GameObject::Find("Stuff"));
    // Inside the prefab instance, "Hinge/Lid" still means the instance's own lid.
    EXPECT_EQ(ash::GameObject::Find("Stuff/Box")->GetComponent<Crate>()->lid.Get(),
              ash::GameObject::Find("Stuff/Box/Hinge/Lid"));
}

// Children nested `n` deep under "A".
const char* NestedChildren(int n) {
    // The table of bad trees stores the returned pointer long before its test runs, so the text
    // has to outlive the call. The map is static, and inserting another depth does not move the
    // strings it already holds.
    static std::map<int, std::string> made;
    std::string& s = made[n];
    // Each depth is built once; building it again could invalidate pointers handed out earlier.
    if (s.empty()) {
        s = "{\"name\": \"A\"";
        // For n = 2 the result is {"name": "A", "children": [{"name": "c", "children": [{"name":
        // "c"}]}]}. Each level opens a list and an object, so the text nests 2n + 1 brackets deep.
        for (int i = 0; i < n; ++i) s += ", \"children\": [{\"name\": \"c\"";
        for (int i = 0; i < n; ++i) s += "}]";
        s += "}";
    }
    return s.c_str();
}

TEST_F(PrefabTest, BracketsInTextsAndCommentsDoNotCountAsNesting) {
    std::string path = TempDir() + "/brackets.json";
    // Each run of 100 brackets would break the limit of 64 if it were counted. The real nesting is
    // 4 brackets around the inner tree and 51 within it, 55 in all. The escaped quote at the end
    // of the long name checks that the text is not taken to end there.
    std::ofstream(path) << "{\"roots\": [ // " << std::string(100, '[') << "\n/* " << std::string(100, '{')
                        << " */ {\"name\": \"" << std::string(100, '[') << "\\\"\", \"children\": [" << NestedChildren(25)
                        << "]}]}";
    ash::ContentError err;
    EXPECT_TRUE(ash::Content::Get().LoadSceneFile(path, err)) << err.Line();
}

struct BadTree {
    // Becomes the name of the test case, so it must be unique and hold only letters, digits and
    // underscores.
    const char* label;
    // May be broken JSON, since it is pasted into the scene file as text and is not parsed by the
    // test.
    const char* node;          // an object tree in a scene file
    const char* extraPrefab;   // written as Extra.json when not null
    const char* expectWhere;   // the object path (or line) the message names
    // A fragment of the message; the line must contain it and the place as well, in whatever
    // order.
    const char* expectProblem;
};

// PrefabTest already brings GoogleTest's Test base, so only the parameter interface is added;
// TestWithParam would bring in a second Test.
class BadTreeTest : public PrefabTest, public ::testing::WithParamInterface<BadTree> {};

TEST_P(BadTreeTest, IsRefusedWithOneLineAndLeavesNothing) {
    const BadTree& c = GetParam();
    if (c.extraPrefab) Write("Extra", c.extraPrefab);
    std::string path = TempDir() + "/bad.json";
    std::ofstream(path) << "{\"roots\": [\n" << c.node << "\n]}";
    size_t before = Roots();
    ash::ContentError err;
    EXPECT_FALSE(ash::Content::Get().LoadSceneFile(path, err));
    std::string line = err.Line();
    EXPECT_NE(line.find(c.expectWhere), std::string::npos) << line;
    EXPECT_NE(line.find(c.expectProblem), std::string::npos) << line;
    EXPECT_EQ(line.find('\n'), std::string::npos);
    // A load is all or nothing: a fault deep in a child must not leave its parents in the scene.
    EXPECT_EQ(Roots(), before);
}

// The big numbers are picked to catch silent conversion. 4294967299 is 2^32 + 3, so cut to 32 bits
// it would turn into 3, a valid layer and a valid count. 1e400 is too large for a double and fails
// in the parser, while 1e300 fits a double but not a float and fails at the field.
// NestedChildren(40) nests 81 brackets deep inside the 2 of the file, 83 against a limit of 64.
// The prefab that contains itself must end with an error and not recurse for ever.
INSTANTIATE_TEST_SUITE_P(
    Faults, BadTreeTest,
    ::testing::Values(
        BadTree{"unknown_type", R"({"name": "A", "children": [{"name": "B", "components": [{"type": "Rocket"}]}]})",
                nullptr, "A/B", "unknown component type \"Rocket\""},
        BadTree{"unknown_field", R"({"name": "A", "components": [{"type": "Crate", "weight": 3}]})", nullptr, "bad.json: A",
                "Crate has no field \"weight\""},
        BadTree{"type_mismatch", R"({"name": "A", "components": [{"type": "Crate", "count": "many"}]})", nullptr, "A",
                "Crate.count: expected an integer"},
        BadTree{"unknown_prefab", R"({"name": "A", "children": [{"prefab": "Nothing"}]})", nullptr, "bad.json",
                "unknown prefab \"Nothing\""},
        BadTree{"bad_reference", R"({"name": "A", "components": [{"type": "Crate", "lid": "No/Such"}]})", nullptr, "A",
                "no object at \"No/Such\""},
        BadTree{"bad_json_in_scene", "{\"name\": \"A\",, }", nullptr, "line 2", "bad JSON"},
        BadTree{"bad_json_in_prefab", R"({"prefab": "Extra"})", "{\n\"name\": \"X\"\n\"tag\": 1}", "Extra.json: line 3",
                "bad JSON"},
        BadTree{"fault_inside_prefab", R"({"prefab": "Extra"})", R"({"name": "X", "components": [{"type": "Crate", "mas": 1}]})",
                "Extra.json: X", "has no field \"mas\""},
        BadTree{"prefab_cycle", R"({"prefab": "Extra"})", R"({"name": "X", "children": [{"prefab": "Extra"}]})", "Extra.json",
                "nest too deep"},
        BadTree{"bad_layer", R"({"name": "A", "layer": 40})", nullptr, "A", "layer"},
        BadTree{"unknown_layer_name", R"({"name": "A", "layer": "Attic"})", nullptr, "bad.json: A",
                "unknown layer \"Attic\""},
        BadTree{"unknown_name_in_a_mask", R"({"name": "A", "components": [{"type": "Crate", "hits": ["Default", "Attic"]}]})",
                nullptr, "bad.json: A", "Crate.hits: unknown layer \"Attic\""},
        BadTree{"mask_of_no_names", R"({"name": "A", "components": [{"type": "Crate", "hits": [1, 2]}]})", nullptr, "A",
                "Crate.hits: expected a list of layer names"},
        BadTree{"unknown_enum_name", R"({"name": "A", "components": [{"type": "Crate", "mood": "grumpy"}]})", nullptr,
                "bad.json: A", "Crate.mood: unknown name \"grumpy\" (one of calm, angry)"},
        BadTree{"enum_number_of_no_member", R"({"name": "A", "components": [{"type": "Crate", "mood": 7}]})", nullptr,
                "A", "Crate.mood: no member has the value 7"},
        // Numbers the target cannot hold are refused, not truncated or converted with undefined
        // behaviour; nesting past the limit is refused before anything recurses through it.
        BadTree{"number_beyond_a_double", R"({"name": "A", "transform": {"position": [1e400, 0, 0]}})", nullptr, "bad.json",
                "number overflow"},
        BadTree{"position_beyond_a_float", R"({"name": "A", "transform": {"position": [1e300, 0, 0]}})", nullptr, "A",
                "must be a list of 3 numbers"},
        BadTree{"layer_past_an_int", R"({"name": "A", "layer": 4294967299})", nullptr, "A", "layer"},
        BadTree{"float_field_beyond_a_float", R"({"name": "A", "components": [{"type": "Crate", "mass": -1e300}]})", nullptr,
                "A", "Crate.mass: the number is out of range"},
        BadTree{"int_field_past_an_int", R"({"name": "A", "components": [{"type": "Crate", "count": 4294967299}]})", nullptr,
                "A", "Crate.count: the integer is out of range"},
        BadTree{"children_nested_too_deep", NestedChildren(40), nullptr, "bad.json", "nest deeper than 64"}),
    [](const auto& info) { return std::string(info.param.label); });

}  // namespace
