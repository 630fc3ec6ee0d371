#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace ash {

// The names of the 32 object layers (GameObject::layer), read once from the content's
// "layers.json" ({"Default": 0, "UI": 5, ...}). Content writes layers and masks by these names;
// code looks a layer up by name once and keeps the number.
class Layers {
public:
    // The layer called `name`, or -1 when the table names none.
    static int NameToLayer(std::string_view name);
    // The name of `layer`, or "" when it has none.
    static std::string LayerToName(int layer);
    // The layer called `name` for code that must put an object somewhere: an unknown name logs a
    // line and gives the default layer 0.
    static int Named(std::string_view name);
    // Every name of the table, in layer order (for messages).
    static std::vector<std::string> Names();

    // Reads the table from `path` in place of the one read so far; false with `error` filled (and
    // the old table kept) when the file is missing or not a table of names to layers 0..31.
    static bool Load(const std::string& path, std::string& error);
    // Reads the content's table again on next use.
    static void Reset();
};

// A bit mask over layers (bit n stands for layer n), as the physics queries take it. In content it
// is a list of layer names: "zombieMask": ["Zombie", "ZombieTorso"].
struct LayerMask {
    int value = 0;

    constexpr LayerMask() = default;
    constexpr LayerMask(int bits) : value(bits) {}  // NOLINT: a mask is used where an int is
    constexpr operator int() const { return value; }  // NOLINT

    // The mask of the named layers; an unknown name logs a line and adds nothing.
    static LayerMask Of(std::initializer_list<std::string_view> names);
};

}  // namespace ash
