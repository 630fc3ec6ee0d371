/*
 * Looks up interface texts by key in a chosen language, from JSON tables read on first use and
 * kept for the rest of the run. SetLanguage changes the current name in the shared State and
 * raises its revision, which shown labels compare to learn that they are out of date. A lookup
 * goes through Table, which calls LoadLanguage the first time a language is needed; that merges
 * the main file with the language's folder by way of LoadTable. ChooseStartLanguage picks the
 * first language through the same SetLanguage, and until then the default language applies.
 */
#include "game/ui/Localization.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <utility>
#include <vector>


#include "engine/core/ContentPath.h"
#include "engine/core/Debug.h"
#include "engine/core/Json.h"
#include "game/persistence/PrefKeys.h"

namespace game {

namespace {

// The chosen language survives restarts in the preference store.
constexpr const PrefKeys::StringKey& kLanguageKey = PrefKeys::language;

struct State {
    std::string language{Localization::kDefaultLanguage};
    // Tables read so far, by language; a language whose file could not be used maps to an empty table.
    std::map<std::string, std::map<std::string, std::string>> tables;
    std::set<std::pair<std::string, std::string>> reportedMisses;  // (language, key)
    int revision = 0;
};

// Built on the first call, so the state is ready even for a lookup made while other statics are
// being initialised.
State& S() {
    static State s;
    return s;
}

// The comparison is exact, so "english" or a name with a trailing space is unknown.
bool Known(const std::string& name) {
    const auto& l = Localization::Languages();
    return std::find(l.begin(), l.end(), name) != l.end();
}

}  // namespace

const std::vector<std::string>& Localization::Languages() {
    static const std::vector<std::string> names{"English", "Russian", "Spanish", "Korean", "Portuguese", "French", "Japanese", "German"};
    return names;
}

const std::string& Localization::CurrentLanguage() { return S().language; }

int Localization::Revision() { return S().revision; }

bool Localization::SetLanguage(const std::string& name, bool remember) {
    if (!Known(name)) {
        ash::Debug::Log("Localization: unknown language \"" + name + "\"; staying with " + S().language);
        return false;
    }
    // Compared before the name is overwritten: choosing the current language again leaves the
    // revision alone, so labels are not rewritten for nothing. The choice is still stored below
    // when it is to be remembered.
    if (S().language != name) ++S().revision;
    S().language = name;
    if (remember) kLanguageKey.Set(name);
    return true;
}

void Localization::ChooseStartLanguage(const std::string& commandLine) {
    if (!commandLine.empty()) {
        if (Known(commandLine)) {
            SetLanguage(commandLine, true);
            return;
        }
        ash::Debug::Log("Localization: unknown language \"" + commandLine + "\" asked for; languages are English, Russian, "
                        "Spanish, Korean, Portuguese, French, Japanese, German");
    }
    std::string stored = kLanguageKey.Get();
    if (!Known(stored)) {
        ash::Debug::Log("Localization: the stored language \"" + stored + "\" is unknown; using English");
        stored = std::string(kDefaultLanguage);
    }
    SetLanguage(stored, false);
}

std::string Localization::TablePath(const std::string& language) { return ash::ContentPath("text/" + language + ".json"); }

std::optional<std::map<std::string, std::string>> Localization::LoadTable(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        ash::Debug::LogError("Localization: cannot open " + path);
        return std::nullopt;
    }
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ash::Json j = ash::Json::Parse(text);
    if (j.IsDiscarded() || !j.IsObject()) {
        ash::Debug::LogError("Localization: " + path + " is not a JSON object of texts");
        return std::nullopt;
    }
    std::map<std::string, std::string> table;
    for (const auto& it : j.Items()) {
        // One bad value gives up the whole file, including the entries already collected, so a
        // caller never gets half a table.
        if (!it.value().IsString()) {
            ash::Debug::LogError("Localization: " + path + ": the value of \"" + it.key() + "\" is not a text");
            return std::nullopt;
        }
        table.emplace(it.key(), it.value().String());
    }
    return table;
}

std::optional<std::map<std::string, std::string>> Localization::LoadLanguage(const std::string& language,
                                                                           const std::string& tables) {
    const std::filesystem::path root = tables.empty() ? std::filesystem::path(ash::ContentPath("text")) : std::filesystem::path(tables);
    auto table = LoadTable((root / (language + ".json")).string());
    if (!table) return std::nullopt;
    std::error_code ec;
    const std::filesystem::path folder = root / language;
    // With the error code a missing folder gives false instead of an exception, and the main file
    // alone is then the whole table.
    if (!std::filesystem::is_directory(folder, ec)) return table;
    std::vector<std::filesystem::path> extras;
    for (const auto& e : std::filesystem::directory_iterator(folder, ec))
        if (e.is_regular_file(ec) && e.path().extension() == ".json") extras.push_back(e.path());
    // Directory order is unspecified; sorting makes the same file win a repeated key on every
    // machine.
    std::sort(extras.begin(), extras.end());
    for (const auto& path : extras) {
        auto extra = LoadTable(path.string());
        if (!extra) continue;
        // The main file's entries are already in the table, so they win over the extras. After a
        // refused emplace the text may have been moved from, so only the key is logged.
        for (auto& [key, text] : *extra)
            if (!table->emplace(key, std::move(text)).second)
                ash::Debug::LogError("Localization: " + path.string() + " gives \"" + key + "\" again; the first text stands");
    }
    return table;
}

// The reference stays valid while other languages are added, because inserting into a std::map
// does not move its entries.
const std::map<std::string, std::string>& Localization::Table() {
    State& s = S();
    auto it = s.tables.find(s.language);
    if (it == s.tables.end()) {
        auto loaded = LoadLanguage(s.language);
        if (!loaded && s.language != kDefaultLanguage) {
            // A broken table must not leave the whole interface blank: English stands in.
            ash::Debug::Log("Localization: showing English texts in place of " + s.language);
            loaded = LoadLanguage(std::string(kDefaultLanguage));
        }
        // The result is stored under the language asked for, even when it is English standing in
        // or empty, so a broken file is not read again at each lookup. If Korean fails, the
        // "Korean" entry holds the English texts.
        it = s.tables.emplace(s.language, loaded ? std::move(*loaded) : std::map<std::string, std::string>{}).first;
    }
    return it->second;
}

bool Localization::Has(const std::string& key) { return Table().count(key) > 0; }

// A key present with an empty text counts as found and logs nothing. For a missing key, the set's
// insert succeeds only the first time for that language, which limits the log to one line.
std::string Localization::Get(const std::string& key) {
    const auto& table = Table();
    auto it = table.find(key);
    if (it != table.end()) return it->second;
    if (S().reportedMisses.emplace(S().language, key).second)
        ash::Debug::Log("Localization: no " + S().language + " text for \"" + key + "\"");
    return {};
}

// Replaces the first placeholder only: "Floor {0}" with 3 becomes "Floor 3". A text without a
// placeholder comes back unchanged, and so does the empty text of a missing key.
std::string Localization::Format(const std::string& key, int value) {
    std::string text = Get(key);
    size_t at = text.find(kPlaceholder);
    if (at != std::string::npos) text.replace(at, kPlaceholder.size(), std::to_string(value));
    return text;
}

std::string Txt(const std::string& key) { return Localization::Get(key); }
std::string Txt(const std::string& key, int value) { return Localization::Format(key, value); }

}  // namespace game
