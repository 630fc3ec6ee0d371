/*
 * Checks the sprite library from the side of its callers: the order and names in its tables, which
 * are used by index and by search, whether the pictures show anything, and how a sprite is read
 * from and written to content by name. The tests share no state of their own, only the library and
 * two small helpers.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>

#include "engine/core/Debug.h"
#include "engine/ui/SpriteLibrary.h"
#include "engine/core/JsonLib.h"

using namespace ash;

namespace {

// The unsigned char matters: tolower is undefined for negative values other than EOF, which a
// plain char can hold.
std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

// The pixels are RGBA, so alpha is every fourth byte from index 3. One pixel more than half opaque
// is enough; a null sprite or one without an image counts as not visible.
bool Visible(const SpritePtr& s) {
    if (!s || !s->image || s->image->width <= 0) return false;
    for (size_t i = 3; i < s->image->rgba.size(); i += 4)
        if (s->image->rgba[i] > 128) return true;
    return false;
}

TEST(SpriteTables, OrdersMatchWhatTheGameIndexes) {
    auto weapons = SpriteLibrary::WeaponButtonSprites();
    const char* names[] = {"Fist", "Wrench", "Crowbar", "BaseballBat", "Revolver", "Shotgun", "Lucy"};
    // The sizes are asserted, not just expected, because the lines after them index into the
    // tables. Entry 0 has no name checked here, so Fist is looked for at 1 and Lucy at 7.
    ASSERT_EQ(weapons.size(), 8u);
    for (int i = 0; i < 7; ++i) {
        EXPECT_NE(weapons[static_cast<size_t>(i + 1)]->name.find(names[i]), std::string::npos) << i;
        // The first picture from index 1 containing the name is this one.
        for (int j = 1; j <= i; ++j) EXPECT_EQ(weapons[static_cast<size_t>(j)]->name.find(names[i]), std::string::npos);
    }
    auto equipment = SpriteLibrary::EquipmentSprites();
    ASSERT_EQ(equipment.size(), 25u);
    EXPECT_EQ(equipment[18]->name, "Fist");
    EXPECT_EQ(equipment[24]->name, "Lucy");
    // Every item name the game looks up finds its own picture first.
    for (const char* item : {"Nothing", "SWATHelmet", "Underpants", "LeatherJacketJeans", "Moccasins", "HighHeels", "Shotgun"}) {
        // The search ignores case but the check after it does not, so an earlier entry differing
        // only in case would fail.
        auto it = std::find_if(equipment.begin(), equipment.end(), [&](const SpritePtr& s) { return Lower(s->name) == Lower(item); });
        ASSERT_NE(it, equipment.end()) << item;
        EXPECT_EQ((*it)->name, item);
    }
    EXPECT_EQ(SpriteLibrary::LightSourceSprites()[1]->name, "Flashlight");
    EXPECT_EQ(SpriteLibrary::JoystickBackgroundSprites()[0]->name, "JoystickWalk");
    EXPECT_EQ(SpriteLibrary::EmojiSprites()[3]->name, "EmojiBitten");
}

TEST(SpriteTables, EveryPictureHasVisiblePixels) {
    std::vector<SpritePtr> all;
    for (auto table : {SpriteLibrary::WeaponButtonSprites(), SpriteLibrary::EquipmentSprites(), SpriteLibrary::LightSourceSprites(),
                       SpriteLibrary::JoystickBackgroundSprites(), SpriteLibrary::EmojiSprites()})
        all.insert(all.end(), table.begin(), table.end());
    for (const char* shape : {"White", "UISprite", "Knob", "Circle", "Checkmark", "StickBase", "StickKnob", "Bar", "Cross", "Plus", "Arrow"})
        all.push_back(SpriteLibrary::Find(shape));
    // A name that isn't found stays in the list as null and is reported as missing instead of
    // being dereferenced.
    for (const SpritePtr& s : all) EXPECT_TRUE(Visible(s)) << (s ? s->name : "(missing)");
}

TEST(SpriteTables, ContentNamesSpritesAndUnknownNamesAreErrors) {
    LogCapture log;
    SpritePtr s;
    std::string err;
    ASSERT_TRUE(FieldTraits<SpritePtr>::Read(ash::Json("Knob"), s, {}, err));
    EXPECT_EQ(s->name, "Knob");
    EXPECT_EQ(FieldTraits<SpritePtr>::Write(s), "Knob");
    EXPECT_FALSE(FieldTraits<SpritePtr>::Read(ash::Json("NoSuchPicture"), s, {}, err));
    EXPECT_NE(err.find("NoSuchPicture"), std::string::npos);
    // JSON null is a valid value, unlike an unknown name: reading succeeds and leaves the pointer
    // empty.
    EXPECT_TRUE(FieldTraits<SpritePtr>::Read(ash::Json(), s, {}, err));
    EXPECT_FALSE(s);
    EXPECT_TRUE(Visible(SpriteLibrary::Find("emoji:\u2764\uFE0F")));
}

}  // namespace
