#include "game/core/GameSettings.h"

#include <fstream>
#include <optional>
#include <set>

#include <nlohmann/json.hpp>

#include "engine/core/Application.h"
#include "engine/core/ContentPath.h"
#include "engine/core/Debug.h"

namespace game {

namespace {

struct Loaded {
    nlohmann::json built, local;
    std::set<std::string> reported;
};

std::optional<Loaded>& Cache() {
    static std::optional<Loaded> cache;
    return cache;
}

nlohmann::json ReadObject(const std::string& path, bool required) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        if (required) ash::Debug::Log("Settings: cannot open " + path);
        return nlohmann::json::object();
    }
    nlohmann::json j = nlohmann::json::parse(in, nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        ash::Debug::Log("Settings: " + path + " is not a JSON object; not used");
        return nlohmann::json::object();
    }
    return j;
}

const std::string* TextIn(const nlohmann::json& j, std::string_view section, std::string_view key) {
    auto s = j.find(std::string(section));
    if (s == j.end() || !s->is_object()) return nullptr;
    auto v = s->find(std::string(key));
    if (v == s->end() || !v->is_string()) return nullptr;
    return v->get_ptr<const std::string*>();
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

const nlohmann::json* NumberIn(const nlohmann::json& j, std::string_view section, std::string_view key) {
    auto s = j.find(std::string(section));
    if (s == j.end() || !s->is_object()) return nullptr;
    auto v = s->find(std::string(key));
    return v != s->end() && v->is_number() ? &*v : nullptr;
}
}  // namespace

double GameSettings::Number(std::string_view section, std::string_view key, double fallback) {
    if (const auto* v = NumberIn(Settings().local, section, key)) return v->get<double>();
    if (const auto* v = NumberIn(Settings().built, section, key)) return v->get<double>();
    return fallback;
}

std::string GameSettings::Text(std::string_view section, std::string_view key) {
    Settings();
    if (const std::string* v = TextIn(Cache()->local, section, key)) return *v;
    if (const std::string* v = TextIn(Cache()->built, section, key)) return *v;
    std::string name = std::string(section) + "." + std::string(key);
    if (Cache()->reported.insert(name).second) ash::Debug::Log("Settings: no text for " + name);
    return {};
}

void GameSettings::Reload() { Cache().reset(); }

}  // namespace game
