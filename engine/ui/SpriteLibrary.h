#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Overlay.h"
#include "engine/core/Reflect.h"
#include "engine/ui/RectTransform.h"

namespace ash {

// A named piece of a picture. `rect` is in the picture's pixels from its top-left corner; `border`
// (left, bottom, right, top, in pixels) is the part kept unstretched when an Image draws it sliced.
struct Sprite {
    std::string name;
    std::shared_ptr<const OverlayImage> image;
    Rect rect;
    float border[4] = {0, 0, 0, 0};
};
using SpritePtr = std::shared_ptr<const Sprite>;

// Sprites by name: shapes drawn in code, pictures made from Noto Color Emoji glyphs, and whatever
// the game registers. Names of the shapes: "White", "UISprite" (rounded rectangle, sliceable),
// "Background", "Knob" (disc), "Circle" (ring), "Checkmark", "StickBase", "StickKnob", "Bar",
// "Cross", "Arrow", "Box". "emoji:" followed by the character (UTF-8) makes an emoji picture.
// Painted pictures are kept between runs in "sprites.cache" of Application::cachePath(), read at
// the first picture asked for (see SpriteCache).
class SpriteLibrary {
public:
    // Null with a log line (once per name) when unknown.
    static SpritePtr Find(const std::string& name);
    static void Register(SpritePtr sprite);
    // A picture of one emoji character (UTF-8, may be a sequence); a drawn box when the emoji font
    // is missing. Named `name`.
    static SpritePtr Emoji(const std::string& name, const std::string& utf8);
    // Writes the pictures painted since the cache was read, when there are any (after a level's
    // first load and at exit); a cache that cannot be written costs one log line.
    static void SaveCache();
    // Forgets registered and made sprites; the next picture asked for reads the cache of the
    // cache folder as it is then (tests).
    static void Clear();

    // The picture tables the game indexes, in their fixed orders.
    // 0 the empty slot, then Fist, Wrench, Crowbar, BaseballBat, Revolver, Shotgun, Lucy (each
    // name contains the weapon name).
    static std::vector<SpritePtr> WeaponButtonSprites();
    // Head gear, clothes and shoes by item name (0–16), a spare "Unknown" picture (17), then the
    // weapons from 18 (18 = Fist, the picture shown for a dead human's weapon).
    static std::vector<SpritePtr> EquipmentSprites();
    static std::vector<SpritePtr> LightSourceSprites();        // lighter, flashlight, lantern
    static std::vector<SpritePtr> JoystickBackgroundSprites();  // walk-only, run
    static std::vector<SpritePtr> EmojiSprites();               // strong, middling, weak, bitten
};

// Content names sprites by their library name (null for none).
template <>
struct FieldTraits<SpritePtr> {
    static constexpr const char* name = "sprite";
    static bool Read(JsonView j, SpritePtr& v, const FieldContext&, std::string& err);
    static Json Write(const SpritePtr& v) { return v ? Json(v->name) : Json(); }
};

}  // namespace ash
