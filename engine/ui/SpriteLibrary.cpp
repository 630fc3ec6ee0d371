/*
 * Turns a name into a shared sprite. A lookup tries the sprites already made or registered, then
 * the shapes painted in code, then the emoji table, and last the "emoji:" prefix. New pictures go
 * through a disk cache keyed by recipe, so one recipe's pixels can serve several sprites of
 * different names. The state lives in one Library object behind a recursive lock, which the public
 * lookups take and the helpers expect to be held. The table functions at the end build fixed-order
 * lists on top of the same lookup.
 */
#include "engine/ui/SpriteLibrary.h"
#include "engine/core/JsonLib.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <mutex>
#include <set>

#include "engine/core/Application.h"
#include "engine/core/Debug.h"
#include "engine/ui/FontLibrary.h"
#include "engine/ui/SpriteCache.h"

namespace ash {

namespace {

using Shade = std::function<float(float x, float y)>;  // coverage 0..1 at a pixel centre

// The picture starts as transparent black, four bytes a pixel. The cast comes first so that the
// whole product is computed in size_t rather than int.
std::shared_ptr<OverlayImage> Blank(int w, int h) {
    auto img = std::make_shared<OverlayImage>();
    img->width = w;
    img->height = h;
    img->version = 1;
    img->rgba.assign(static_cast<size_t>(w) * h * 4, 0);
    return img;
}

// Paints `c` over the picture with the coverage of `shade` (4 × 4 samples a pixel for smooth edges).
void Paint(OverlayImage& img, const Color& c, const Shade& shade) {
    // Colours are stored straight, not multiplied by alpha, so each layer is blended "over" the
    // one below and then divided by the resulting alpha. Calls therefore stack in order: a later
    // Paint covers an earlier one.
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x) {
            float cov = 0;
            // Samples sit at 0.125, 0.375, 0.625 and 0.875 of the pixel on both axes. A shape that
            // holds 10 of the 16 gives a coverage of 0.625, which is how shades that return only 0
            // or 1 still get soft edges.
            for (int sy = 0; sy < 4; ++sy)
                for (int sx = 0; sx < 4; ++sx) cov += shade(x + (sx + 0.5f) / 4, y + (sy + 0.5f) / 4);
            cov /= 16;
            if (cov <= 0) continue;
            uint8_t* p = &img.rgba[(static_cast<size_t>(y) * img.width + x) * 4];
            // The old alpha is read before anything is written back. Half-opaque paint over a
            // half-opaque pixel gives 0.5 + 0.5 * 0.5 = 0.75.
            float sa = c.a * cov, da = p[3] / 255.0f;
            float oa = sa + da * (1 - sa);
            // A colour with zero alpha on an empty pixel would make the division below 0 / 0.
            if (oa <= 0) continue;
            float src[3] = {c.r, c.g, c.b};
            for (int k = 0; k < 3; ++k)
                p[k] = static_cast<uint8_t>(std::clamp((src[k] * sa + p[k] / 255.0f * da * (1 - sa)) / oa, 0.0f, 1.0f) * 255 + 0.5f);
            p[3] = static_cast<uint8_t>(std::clamp(oa, 0.0f, 1.0f) * 255 + 0.5f);
        }
}

// dx and dy measure how far the point lies outside the box inset by r, and are zero in the middle,
// so only corners are really tested against the circle. With a 64 box and r = 22, point (2, 2)
// gives 20 and 20: 800 exceeds 484, so it is outside; (10, 10) gives 288 and is inside.
float RoundedBox(float x, float y, float w, float h, float r) {
    float dx = std::max({r - x, x - (w - r), 0.0f}), dy = std::max({r - y, y - (h - r), 0.0f});
    return dx * dx + dy * dy <= r * r ? 1.0f : 0.0f;
}

// Rings are made by subtracting a smaller disc of the same centre. The larger one must come first,
// so that the difference stays 0 or 1.
float Disc(float x, float y, float cx, float cy, float r) {
    float dx = x - cx, dy = y - cy;
    return dx * dx + dy * dy <= r * r ? 1.0f : 0.0f;
}

// Finds the nearest point of the line from a to b and compares the distance with halfWidth.
// Clamping t to 0..1 gives the stroke round ends. The two ends must differ, as the squared length
// is the divisor.
float Segment(float x, float y, float ax, float ay, float bx, float by, float halfWidth) {
    float vx = bx - ax, vy = by - ay, wx = x - ax, wy = y - ay;
    float t = std::clamp((wx * vx + wy * vy) / (vx * vx + vy * vy), 0.0f, 1.0f);
    float dx = wx - vx * t, dy = wy - vy * t;
    return dx * dx + dy * dy <= halfWidth * halfWidth ? 1.0f : 0.0f;
}

// The sprite covers the whole picture and has the same border on all four sides. `img` must not be
// null: its size is read here, before the pointer is moved into the sprite.
SpritePtr Make(const std::string& name, std::shared_ptr<const OverlayImage> img, float border = 0) {
    auto s = std::make_shared<Sprite>();
    s->name = name;
    s->rect = {0, 0, static_cast<float>(img->width), static_cast<float>(img->height)};
    for (float& b : s->border) b = border;
    s->image = std::move(img);
    return s;
}

// `fontFile` is the emoji font's file when the picture came from it, else empty.
std::shared_ptr<OverlayImage> EmojiPicture(const std::string& utf8, int px, std::string& fontFile) {
    FontLibrary& fonts = FontLibrary::Get();
    auto img = fonts.RenderEmoji(utf8, px);
    // The empty name is the caller's sign that the picture is only the fallback box.
    fontFile = img ? fonts.EmojiFontFile() : std::string();
    if (img) return img;
    // No emoji font: a framed box keeps the layout and shows something is missing.
    img = Blank(px, px);
    // At 128 pixels the margin is 12.8 and the frame 10.24 thick, so the left side runs from x =
    // 12.8 to about 23.
    Paint(*img, Color(1, 1, 1, 0.9f), [px](float x, float y) {
        float m = px * 0.1f, t = px * 0.08f;
        bool outer = x >= m && y >= m && x <= px - m && y <= px - m;
        bool inner = x >= m + t && y >= m + t && x <= px - m - t && y <= px - m - t;
        return outer && !inner ? 1.0f : 0.0f;
    });
    return img;
}

// Layers a tinted disc, a white rim from radius 114 to 124 and the marks. A fresh picture is
// returned on each call, so the caller may paint more on it.
std::shared_ptr<OverlayImage> StickBase(const Color& tint) {
    const int n = 256;
    auto img = Blank(n, n);
    Paint(*img, Color(tint.r, tint.g, tint.b, 0.35f), [](float x, float y) { return Disc(x, y, 128, 128, 124); });
    Paint(*img, Color(1, 1, 1, 0.85f), [](float x, float y) { return Disc(x, y, 128, 128, 124) - Disc(x, y, 128, 128, 114); });
    // Four small marks pointing outwards.
    Paint(*img, Color(1, 1, 1, 0.7f), [](float x, float y) {
        // A triangle with its tip 20 pixels from the edge that widens inwards: at 36 its half
        // width is 16 * 0.9 = 14.4. Swapping or mirroring the coordinates gives the other three
        // sides.
        auto mark = [](float along, float across) { return along > 20 && along < 36 && std::fabs(across - 128) < (along - 20) * 0.9f; };
        return (mark(y, x) || mark(256 - y, x) || mark(x, y) || mark(256 - x, y)) ? 1.0f : 0.0f;
    });
    return img;
}

// Paints the shape anew on each call; keeping it is left to Shape. Names match exactly, and null
// lets Find go on to the emoji.
SpritePtr Builtin(const std::string& name) {
    if (name == "White") {
        auto img = Blank(4, 4);
        std::fill(img->rgba.begin(), img->rgba.end(), 255);
        return Make(name, img);
    }
    if (name == "UISprite" || name == "Background" || name == "InputFieldBackground") {
        auto img = Blank(64, 64);
        Paint(*img, Color::white(), [](float x, float y) { return RoundedBox(x, y, 64, 64, 22); });
        // The border of 24 is wider than the corner radius of 22, so the whole curve lies in the
        // part that is not stretched. "Bar" does the same with 12 over 10.
        return Make(name, img, 24);
    }
    if (name == "Bar") {
        auto img = Blank(32, 32);
        Paint(*img, Color::white(), [](float x, float y) { return RoundedBox(x, y, 32, 32, 10); });
        return Make(name, img, 12);
    }
    if (name == "Knob") {
        auto img = Blank(64, 64);
        Paint(*img, Color::white(), [](float x, float y) { return Disc(x, y, 32, 32, 31); });
        return Make(name, img);
    }
    if (name == "Circle") {
        auto img = Blank(128, 128);
        Paint(*img, Color::white(), [](float x, float y) { return Disc(x, y, 64, 64, 62) - Disc(x, y, 64, 64, 54); });
        return Make(name, img);
    }
    if (name == "EmptySlot") {
        auto img = Blank(128, 128);
        Paint(*img, Color(1, 1, 1, 0.25f), [](float x, float y) { return Disc(x, y, 64, 64, 58); });
        // The rim starts at radius 56 while the disc below reaches 58; the overlap leaves no gap
        // between them.
        Paint(*img, Color(1, 1, 1, 0.8f), [](float x, float y) { return Disc(x, y, 64, 64, 62) - Disc(x, y, 64, 64, 56); });
        return Make(name, img);
    }
    if (name == "Checkmark") {
        auto img = Blank(64, 64);
        Paint(*img, Color::white(), [](float x, float y) {
            // The strokes share the point (26, 48). Taking the larger value instead of the sum
            // keeps coverage at 1 where they overlap.
            return std::max(Segment(x, y, 12, 34, 26, 48, 5), Segment(x, y, 26, 48, 52, 16, 5));
        });
        return Make(name, img);
    }
    if (name == "Cross") {
        auto img = Blank(64, 64);
        Paint(*img, Color::white(), [](float x, float y) {
            return std::max(Segment(x, y, 14, 14, 50, 50, 5), Segment(x, y, 50, 14, 14, 50, 5));
        });
        return Make(name, img);
    }
    if (name == "Plus") {
        auto img = Blank(64, 64);
        Paint(*img, Color::white(), [](float x, float y) {
            return std::max(Segment(x, y, 32, 10, 32, 54, 6), Segment(x, y, 10, 32, 54, 32, 6));
        });
        return Make(name, img);
    }
    if (name == "Arrow") {  // pointing up
        auto img = Blank(64, 64);
        // The tip is at y = 8 and the base at y = 56, where the half width is 48 * 0.55 = 26.4, so
        // it spans x = 5.6 to 58.4.
        Paint(*img, Color::white(), [](float x, float y) { return (y > 8 && y < 56 && std::fabs(x - 32) < (y - 8) * 0.55f) ? 1.0f : 0.0f; });
        return Make(name, img);
    }
    if (name == "Box") {
        auto img = Blank(32, 32);
        Paint(*img, Color::white(), [](float x, float y) {
            // A hollow frame 4 pixels thick; the border of 6 keeps it from being stretched in
            // thickness. Must falls back to this shape.
            bool inner = x > 4 && y > 4 && x < 28 && y < 28;
            return inner ? 0.0f : 1.0f;
        });
        return Make(name, img, 6);
    }
    if (name == "StickBase") return Make(name, StickBase(Color(0.2f, 0.2f, 0.25f)));
    if (name == "StickKnob") {
        auto img = Blank(128, 128);
        Paint(*img, Color(0.95f, 0.95f, 0.95f, 0.95f), [](float x, float y) { return Disc(x, y, 64, 64, 62); });
        // The inner disc is centred 6 pixels lower than the outer one, but still ends inside it
        // (70 + 44 = 114 against 64 + 62 = 126).
        Paint(*img, Color(0.75f, 0.78f, 0.82f, 1), [](float x, float y) { return Disc(x, y, 64, 70, 44); });
        return Make(name, img);
    }
    // Walk-only is a calm blue; run is orange with a second ring.
    if (name == "JoystickWalk") return Make(name, StickBase(Color(0.2f, 0.3f, 0.6f)));
    if (name == "JoystickRun") {
        auto img = StickBase(Color(0.85f, 0.45f, 0.1f));
        Paint(*img, Color(1, 0.6f, 0.15f, 0.9f), [](float x, float y) { return Disc(x, y, 128, 128, 108) - Disc(x, y, 128, 128, 102); });
        return Make(name, img);
    }
    return nullptr;
}

// Emoji pictures of the tables: name → character.
const std::map<std::string, std::string>& EmojiNames() {
    // Built once, at the first call. Shapes are tried before this table, so an entry that shares a
    // shape's name would not be reached through Find.
    static const std::map<std::string, std::string> names = {
        // head gear
        {"Nothing", "\U0001F6AB"}, {"BaseballCap", "\U0001F9E2"}, {"ClassicHat", "\U0001F3A9"}, {"PoliceHat", "\U0001F46E"},
        {"SafetyHelmet", "\u26D1"}, {"SWATHelmet", "\U0001FA96"},
        // clothes
        {"Underpants", "\U0001FA72"}, {"DoctorClothes", "\U0001F97C"}, {"NurseClothes", "\U0001FA7A"}, {"PoliceUniform", "\U0001F694"},
        {"LeatherJacketJeans", "\U0001F456"}, {"SWATUniform", "\U0001F9BA"},
        // shoes
        {"FlipFlops", "\U0001FA74"}, {"DressShoes", "\U0001F45E"}, {"HighHeels", "\U0001F460"}, {"Sneakers", "\U0001F45F"},
        {"Moccasins", "\U0001F97F"}, {"Unknown", "\u2753"},
        // weapons
        {"Fist", "\U0001F44A"}, {"Wrench", "\U0001F527"}, {"Crowbar", "\U0001FA9B"}, {"BaseballBat", "\U0001F3CF"},
        {"Revolver", "\U0001F52B"}, {"Shotgun", "\U0001F4A5"}, {"Lucy", "\U0001FA93"},
        // light sources
        {"Lighter", "\U0001F525"}, {"Flashlight", "\U0001F526"}, {"Lantern", "\U0001F3EE"},
        // moods over humans
        {"EmojiStrong", "\U0001F600"}, {"EmojiMiddling", "\U0001F610"}, {"EmojiWeak", "\U0001F630"}, {"EmojiBitten", "\U0001F9DF"},
        // shop
        {"Alcohol", "\U0001F37E"}, {"NoAds", "\U0001F6AB"}, {"Ammo", "\U0001F4E6"}, {"Silencer", "\U0001F507"}, {"Coin", "\U0001FA99"},
    };
    return names;
}

// The order sets indexes in both WeaponButtonSprites and EquipmentSprites. Each name also needs an
// entry in EmojiNames or a sprite registered for it, else its slot shows the box.
const char* kWeapons[] = {"Fist", "Wrench", "Crowbar", "BaseballBat", "Revolver", "Shotgun", "Lucy"};

// The size is part of the recipe, so after a change the pictures kept at the old size no longer
// match and are made again.
constexpr int kEmojiPixels = 128;

struct Library {
    // Recursive because Find calls Emoji while it already holds the lock.
    std::recursive_mutex mutex;
    std::map<std::string, SpritePtr> sprites;
    // Names already logged as unknown.
    std::set<std::string> reported;
    SpriteCache cache;
    bool cacheOpened = false;
    bool saveFailureLogged = false;
};
Library& Lib() {
    static Library lib;
    return lib;
}

// The cache is read from the user's cache folder at the first picture asked for. Called with the
// library's lock held.
SpriteCache& Cache(Library& lib) {
    if (!lib.cacheOpened) {
        // Set before reading, so the file is opened once whatever comes of it, until Clear resets
        // the flag.
        lib.cacheOpened = true;
        const std::string& dir = Application::cachePath();
        // Without a cache folder the path stays empty and pictures last for this run only.
        lib.cache.Open(dir.empty() ? std::string() : dir + "/sprites.cache");
    }
    return lib.cache;
}

// A drawn shape by name from the cache, else painted (and kept for the next run); null when no
// shape has the name.
SpritePtr Shape(Library& lib, const std::string& name) {
    const std::string recipe = "shape:" + name;
    if (const SpriteCache::Picture* p = Cache(lib).Find(recipe)) {
        auto s = std::make_shared<Sprite>();
        s->name = name;
        s->rect = {0, 0, static_cast<float>(p->image->width), static_cast<float>(p->image->height)};
        // All four sides are copied one by one, as the kept picture may have a different border on
        // each.
        std::copy(p->border.begin(), p->border.end(), s->border);
        s->image = p->image;
        return s;
    }
    SpritePtr s = Builtin(name);
    if (s) {
        SpriteCache::Picture p;
        p.image = s->image;
        std::copy(std::begin(s->border), std::end(s->border), p.border.begin());
        // Cache(lib) above has already opened the cache; putting a picture in before that would
        // skip the read.
        lib.cache.Put(recipe, std::move(p));
    }
    return s;
}

// Gives the tables a sprite for every entry, so an unknown name does not shift the indexes after
// it.
SpritePtr Must(const std::string& name) {
    SpritePtr s = SpriteLibrary::Find(name);
    return s ? s : SpriteLibrary::Find("Box");
}

}  // namespace

SpritePtr SpriteLibrary::Find(const std::string& name) {
    Library& lib = Lib();
    std::lock_guard lock(lib.mutex);
    auto it = lib.sprites.find(name);
    // Comes before shapes and emoji, so a registered sprite replaces a built-in one of the same
    // name.
    if (it != lib.sprites.end()) return it->second;
    SpritePtr s = Shape(lib, name);
    if (!s) {
        const auto& names = EmojiNames();
        auto e = names.find(name);
        std::string suffix = "Button";
        // "FistButton" has no entry of its own; cutting the last six letters finds "Fist". The
        // sprite still carries the full name, which callers may compare. The size test keeps a
        // bare "Button" from becoming an empty name.
        if (e == names.end() && name.size() > suffix.size() && name.ends_with(suffix))
            e = names.find(name.substr(0, name.size() - suffix.size()));
        if (e != names.end()) s = Emoji(name, e->second);
        else if (name.rfind("emoji:", 0) == 0) s = Emoji(name, name.substr(6));
    }
    if (!s) {
        // insert tells whether the name is new, which limits the log to one line a name. The
        // failure itself is not stored as a sprite, so a name registered later is found.
        if (lib.reported.insert(name).second) Debug::Log("UI: no sprite named \"" + name + "\"");
        return nullptr;
    }
    lib.sprites[name] = s;
    return s;
}

void SpriteLibrary::Register(SpritePtr sprite) {
    if (!sprite) return;
    std::lock_guard lock(Lib().mutex);
    // The name is read before the assignment empties the pointer, since std::move by itself moves
    // nothing. Sprites handed out earlier under this name stay as they were.
    Lib().sprites[sprite->name] = std::move(sprite);
}

// Does not enter the sprite in the library's table; Find does that. Direct calls with the same
// character make a new sprite each time, sharing the pixels once the picture is kept.
SpritePtr SpriteLibrary::Emoji(const std::string& name, const std::string& utf8) {
    Library& lib = Lib();
    std::lock_guard lock(lib.mutex);
    const std::string recipe = "emoji:" + std::to_string(kEmojiPixels) + ":" + utf8;
    if (const SpriteCache::Picture* p = Cache(lib).Find(recipe)) return Make(name, p->image);
    std::string font;
    SpritePtr s = Make(name, EmojiPicture(utf8, kEmojiPixels, font));
    // The box drawn for a missing emoji font is not kept: a font installed later shows at once.
    if (!font.empty()) lib.cache.Put(recipe, SpriteCache::Picture{s->image, {}}, font);
    return s;
}

void SpriteLibrary::SaveCache() {
    Library& lib = Lib();
    std::lock_guard lock(lib.mutex);
    std::string why;
    // Cache may open the file here if no picture was asked for yet. After one logged failure later
    // ones are silent until Clear, though the write is still tried.
    if (!Cache(lib).Save(why) && !lib.saveFailureLogged) {
        lib.saveFailureLogged = true;
        Debug::Log("sprites: the cache " + lib.cache.path() + " cannot be written (" + why +
                   "); the pictures are painted at every start");
    }
}

// Sprites held elsewhere live on through their shared pointers, but the next Find of the same name
// makes a different object.
void SpriteLibrary::Clear() {
    Library& lib = Lib();
    std::lock_guard lock(lib.mutex);
    lib.sprites.clear();
    lib.reported.clear();
    lib.cacheOpened = false;
    lib.saveFailureLogged = false;
}

std::vector<SpritePtr> SpriteLibrary::WeaponButtonSprites() {
    std::vector<SpritePtr> out{Must("EmptySlot")};
    // A weapon's index is its place in kWeapons plus one: Revolver, at 4, lands at 5.
    for (const char* w : kWeapons) out.push_back(Must(std::string(w) + "Button"));
    return out;
}

std::vector<SpritePtr> SpriteLibrary::EquipmentSprites() {
    static const char* items[] = {"Nothing",     "BaseballCap",   "ClassicHat",   "PoliceHat",     "SafetyHelmet",
                                  "SWATHelmet",  "Underpants",    "DoctorClothes", "NurseClothes", "PoliceUniform",
                                  "LeatherJacketJeans", "SWATUniform", "FlipFlops", "DressShoes",  "HighHeels",
                                  "Sneakers",    "Moccasins",     "Unknown"};
    std::vector<SpritePtr> out;
    // The 18 items fill 0 to 17, so the weapons run from 18 to 24. An item added here moves every
    // weapon index.
    for (const char* i : items) out.push_back(Must(i));
    for (const char* w : kWeapons) out.push_back(Must(w));
    return out;
}

std::vector<SpritePtr> SpriteLibrary::LightSourceSprites() { return {Must("Lighter"), Must("Flashlight"), Must("Lantern")}; }

std::vector<SpritePtr> SpriteLibrary::JoystickBackgroundSprites() { return {Must("JoystickWalk"), Must("JoystickRun")}; }

std::vector<SpritePtr> SpriteLibrary::EmojiSprites() {
    return {Must("EmojiStrong"), Must("EmojiMiddling"), Must("EmojiWeak"), Must("EmojiBitten")};
}

bool FieldTraits<SpritePtr>::Read(JsonView jv, SpritePtr& v, const FieldContext&, std::string& err) {
    const nlohmann::json& j = Lib(jv);
    // Null is a valid value and clears the field; Write gives null back for it.
    if (j.is_null()) return (v = nullptr, true);
    if (!j.is_string()) return (err = "expected a sprite name", false);
    // An unknown name leaves `v` null as well as failing, while the wrong-type error above leaves
    // it untouched.
    v = SpriteLibrary::Find(j.get<std::string>());
    if (!v) return (err = "no sprite named \"" + j.get<std::string>() + "\"", false);
    return true;
}

}  // namespace ash
