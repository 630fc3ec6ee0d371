/*
 * Looks up numbers and texts by section and key in two JSON files, asking the config folder's file
 * before the content's. Both are parsed together on the first question into one process-wide
 * cache, which later questions read. A value of the wrong type counts as absent, so the search
 * moves on to the next source. Reload empties the cache, and the next question reads the files
 * again.
 */
#include "game/core/GameSettings.h"

#include <fstream>
#include <optional>
#include <set>


#include "engine/core/Application.h"
#include "engine/core/ContentPath.h"
#include "engine/core/Debug.h"
#include "engine/core/Json.h"

namespace game {

namespace {

struct Loaded {
    ash::Json built, local;
    std::set<std::string> reported;
};

std::optional<Loaded>& Cache() {
    static std::optional<Loaded> cache;
    return cache;
}

// Failure gives an empty object, so lookups simply find nothing. `required` only decides whether a
// file that cannot be opened is logged; malformed content is logged either way.
ash::Json ReadObject(const std::string& path, bool required) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        if (required) ash::Debug::Log("Settings: cannot open " + path);
        return ash::Json::Object();
    }
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ash::Json j = ash::Json::Parse(text);
    if (j.IsDiscarded() || !j.IsObject()) {
        ash::Debug::Log("Settings: " + path + " is not a JSON object; not used");
        return ash::Json::Object();
    }
    return j;
}

// The pointer leads into the cached document, so it must not be kept past a Reload.
const std::string* TextIn(ash::JsonView j, std::string_view section, std::string_view key) {
    ash::JsonView v = j.Find(section).Find(key);
    return v.IsString() ? &v.String() : nullptr;
}

}  // namespace

namespace {
Loaded& Settings() {
    if (!Cache()) {
        Loaded l;
        l.built = ReadObject(ash::ContentPath("settings.json"), true);
        if (!ash::Application::configPath().empty())
            l.local = ReadObject(ash::Application::configPath() + "/settings.json", false);
        Cache() = std::move(l);
    }
    return *Cache();
}

std::optional<double> NumberIn(ash::JsonView j, std::string_view section, std::string_view key) {
    ash::JsonView v = j.Find(section).Find(key);
    return v.IsNumber() ? std::optional<double>(v.Number()) : std::nullopt;
}
}  // namespace

double GameSettings::Number(std::string_view section, std::string_view key, double fallback) {
    if (auto v = NumberIn(Settings().local, section, key)) return *v;
    if (auto v = NumberIn(Settings().built, section, key)) return *v;
    return fallback;
}

std::string GameSettings::Text(std::string_view section, std::string_view key) {
    // Called for its loading: the Cache() dereferences below need a filled optional.
    Settings();
    if (const std::string* v = TextIn(Cache()->local, section, key)) return *v;
    if (const std::string* v = TextIn(Cache()->built, section, key)) return *v;
    std::string name = std::string(section) + "." + std::string(key);
    if (Cache()->reported.insert(name).second) ash::Debug::Log("Settings: no text for " + name);
    return {};
}

void GameSettings::Reload() { Cache().reset(); }

}  // namespace game
