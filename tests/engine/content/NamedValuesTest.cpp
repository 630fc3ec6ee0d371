// Values content writes by name: an object's layer and a layer mask by the names of the layer
// table, an enumeration by its members' names; the numbers older files hold still read the same.
// And copies through the field table, which take a field as soon as the table lists it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/content/Content.h"
#include "engine/core/GameObject.h"
#include "engine/core/JsonLib.h"
#include "engine/core/Layers.h"
#include "engine/core/Reflect.h"
#include "tests/engine/content/ContentTestTypes.h"
#include "tests/support/EngineFixture.h"

namespace {

using contenttest::Crate;
using contenttest::Mood;
using nlohmann::json;

class NamedValuesTest : public ashtest::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        contenttest::RegisterTypes();
        ash::InstallContent();
        const std::string table = TempDir() + "/layers.json";
        std::ofstream(table) << R"(// the test's own table
            {"Default": 0, "Walls": 3, "Bodies": 12, "Top": 31})";
        std::string error;
        ASSERT_TRUE(ash::Layers::Load(table, error)) << error;
    }
    void TearDown() override {
        ash::Layers::Reset();
        EngineTest::TearDown();
    }
    Crate* Build(const json& node, ash::ContentError& err) {
        ash::GameObject* g = ash::Content::Get().Instantiate(ash::ViewOf(node), "named.json", nullptr, err);
        return g ? g->GetComponent<Crate>() : nullptr;
    }
};

TEST_F(NamedValuesTest, NamesAndTheOldNumbersGiveTheSameLayersMasksAndMembers) {
    ash::ContentError err;
    Crate* named = Build(json::parse(R"({"name": "A", "layer": "Bodies",
        "components": [{"type": "Crate", "hits": ["Walls", "Bodies", "Top"], "mood": "angry"}]})"), err);
    ASSERT_TRUE(named) << err.Line();
    Crate* numbered = Build(json::parse(R"({"name": "B", "layer": 12,
        "components": [{"type": "Crate", "hits": -2147479544, "mood": 1}]})"), err);
    ASSERT_TRUE(numbered) << err.Line();
    for (Crate* c : {named, numbered}) {
        EXPECT_EQ(c->gameObject()->layer, 12);
        EXPECT_EQ(static_cast<unsigned>(c->hits.value), (1u << 3) | (1u << 12) | (1u << 31));
        EXPECT_EQ(c->mood, Mood::angry);
    }
    // Written back by name, so a dump of the fields reads as the content does.
    const ash::TypeInfo& type = named->type();
    EXPECT_EQ(ash::Lib(type.FindField("hits")->get(*named)), json({"Walls", "Bodies", "Top"}));
    EXPECT_EQ(ash::Lib(type.FindField("mood")->get(*named)), json("angry"));
    EXPECT_EQ(ash::LayerMask::Of({"Walls", "Default"}).value, (1 << 3) | 1);
    EXPECT_EQ(ash::Layers::LayerToName(31), "Top");
    EXPECT_EQ(ash::Layers::NameToLayer("Attic"), -1);
}

TEST_F(NamedValuesTest, ATableThatNamesALayerTwiceOrPastThirtyOneIsRefusedAndTheOldOneKept) {
    for (const char* bad : {R"({"Walls": 3, "Bricks": 3})", R"({"Sky": 32})", R"(["Walls"])"}) {
        const std::string path = TempDir() + "/bad_layers.json";
        std::ofstream(path) << bad;
        std::string error;
        EXPECT_FALSE(ash::Layers::Load(path, error)) << bad;
        EXPECT_FALSE(error.empty()) << bad;
        EXPECT_EQ(ash::Layers::NameToLayer("Walls"), 3) << bad;
    }
}

// A copy walks the field table: what the table lists is copied (a field registered after the
// copy was written included), what the caller names and references are left alone.
TEST_F(NamedValuesTest, CopyFieldsTakesEveryListedFieldButTheNamedOnesAndReferences) {
    ash::ContentError err;
    Crate* from = Build(json::parse(R"({"name": "From", "children": [{"name": "Lid"}],
        "components": [{"type": "Crate", "mass": 9, "count": 4, "label": "big", "hits": ["Walls"], "mood": "angry",
                        "lid": "Lid"}]})"), err);
    ASSERT_TRUE(from) << err.Line();
    auto* to = ash::GameObject::Create("To")->AddComponent<Crate>();
    ASSERT_TRUE(ash::CopyFields(*from, *to, {"count"}));
    EXPECT_FLOAT_EQ(to->mass, 9.0f);
    EXPECT_EQ(to->label, "big");
    EXPECT_EQ(to->hits.value, 1 << 3);
    EXPECT_EQ(to->mood, Mood::angry);
    EXPECT_EQ(to->count, 3) << "named as not to be copied";
    EXPECT_FALSE(to->lid) << "a reference into the other tree was copied";

    // A field the type's table gains later is copied by the same call.
    auto& type = const_cast<ash::TypeInfo&>(from->type());
    const size_t before = type.fields.size();
    ash::TypeBuilder<Crate>(type).Field("awoken", &Crate::awoken);
    from->awoken = true;
    to->awoken = false;
    ash::CopyFields(*from, *to);
    EXPECT_TRUE(to->awoken);
    type.fields.resize(before);

    auto* other = ash::GameObject::Create("Other")->AddComponent<contenttest::Patroller>();
    EXPECT_FALSE(ash::CopyFields(*from, *other)) << "fields of one type copied into another";
}

}  // namespace
