/*
 * Keeps one table for the whole program that gives each of 32 layer numbers at most one name, and
 * answers lookups both ways. Lookups go through Loaded(), which parses the content's file on first
 * use. Load() fills the table from a given file instead, and Reset() empties it so that the next
 * lookup parses again. Parse() does the checking for both ways in, and LayerMask::Of() builds its
 * bits from the same name lookup.
 */
#include "engine/core/Layers.h"

#include <array>
#include <nlohmann/json.hpp>

#include "engine/core/ContentPath.h"
#include "engine/core/Debug.h"
#include "engine/core/FileRead.h"

namespace ash {

namespace {

constexpr int kLayerCount = 32;
// The table is a few hundred bytes; anything past this is not ours.
constexpr std::size_t kMaxTableBytes = 64u << 10;

struct Table {
    bool loaded = false;
    std::array<std::string, kLayerCount> names;
};

Table& TheTable() {
    static Table table;
    return table;
}

// On failure `names` may be left partly filled, so the caller must discard it: Loaded() resets it,
// and Load() parses into a local array.
bool Parse(const std::string& path, std::array<std::string, kLayerCount>& names, std::string& error) {
    std::string text;
    if (!ReadRegularFile(path, kMaxTableBytes, text, error)) return false;
    nlohmann::json j;
    try {
        j = nlohmann::json::parse(text, nullptr, true, /*ignore_comments=*/true);
    } catch (const nlohmann::json::parse_error& e) {
        error = std::string("not JSON: ") + e.what();
        return false;
    }
    if (!j.is_object()) return (error = "expected {\"name\": layer, ...}", false);
    names = {};
    for (auto it = j.begin(); it != j.end(); ++it) {
        const auto& v = it.value();
        if (it.key().empty()) return (error = "a layer needs a name", false);
        // The type test comes first because get() throws on a string or an object. A value written
        // as 5.0 is refused too, since it is held as a float.
        if (!v.is_number_integer() || v.get<long long>() < 0 || v.get<long long>() >= kLayerCount)
            return (error = "layer \"" + it.key() + "\" must be an integer from 0 to 31", false);
        auto& slot = names[static_cast<size_t>(v.get<int>())];
        // An empty slot means the number is still free, which is why empty names are refused
        // above.
        if (!slot.empty())
            return (error = "layer " + std::to_string(v.get<int>()) + " is named twice (\"" + slot + "\", \"" +
                            it.key() + "\")",
                    false);
        slot = it.key();
    }
    return true;
}

const Table& Loaded() {
    Table& t = TheTable();
    if (!t.loaded) {
        // Set before parsing, so that a missing or faulty file is tried and logged once, not on
        // every lookup.
        t.loaded = true;
        std::string error;
        const std::string path = ContentPath("layers.json");
        if (!Parse(path, t.names, error)) {
            t.names = {};
            t.names[0] = "Default";
            Debug::Log(path + ": " + error + "; only the layer \"Default\" is named");
        }
    }
    return t;
}

}  // namespace

int Layers::NameToLayer(std::string_view name) {
    const Table& t = Loaded();
    for (int i = 0; i < kLayerCount; ++i)
        if (t.names[static_cast<size_t>(i)] == name) return i;
    return -1;
}

std::string Layers::LayerToName(int layer) {
    if (layer < 0 || layer >= kLayerCount) return {};
    return Loaded().names[static_cast<size_t>(layer)];
}

int Layers::Named(std::string_view name) {
    const int layer = NameToLayer(name);
    if (layer >= 0) return layer;
    Debug::Log("layers.json names no layer \"" + std::string(name) + "\"; the default layer 0 is used");
    return 0;
}

std::vector<std::string> Layers::Names() {
    std::vector<std::string> out;
    for (const auto& n : Loaded().names)
        if (!n.empty()) out.push_back(n);
    return out;
}

bool Layers::Load(const std::string& path, std::string& error) {
    std::array<std::string, kLayerCount> names;
    if (!Parse(path, names, error)) return false;
    Table& t = TheTable();
    t.names = std::move(names);
    t.loaded = true;
    return true;
}

void Layers::Reset() { TheTable() = Table{}; }

// Names on layers 0 and 5 give 1 | 32 = 33. Layer 31 sets the sign bit, so a valid mask can be
// negative.
LayerMask LayerMask::Of(std::initializer_list<std::string_view> names) {
    int bits = 0;
    for (std::string_view n : names) {
        const int layer = Layers::NameToLayer(n);
        if (layer < 0)
            Debug::Log("layers.json names no layer \"" + std::string(n) + "\"; it is left out of the mask");
        else
            bits |= 1 << layer;
    }
    return LayerMask(bits);
}

}  // namespace ash
