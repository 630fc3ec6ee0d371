/*
 * Checks the game's text tables and the code that chooses a language and looks texts up in it. One
 * group runs for each language and holds its table against English, against a list of keys on disk
 * and against the keys gathered from the sources, prefabs and levels. The helpers at the top
 * gather those from the real folders, so a key or name added there is tested without a change
 * here. The remaining tests switch the current language, change the stored "language" preference
 * or load small tables from a temporary folder. Language and preference outlive a single test, so
 * their fixture resets both before and after each one.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/ContentPath.h"
#include "engine/core/GameObject.h"
#include "engine/core/PlayerPrefs.h"
#include "engine/ui/Text.h"
#include "engine/ui/UI.h"
#include "game/humans/HumanScript.h"
#include "game/ui/Localization.h"
#include "tests/support/EngineFixture.h"

namespace fs = std::filesystem;
using game::Localization;
using game::Txt;

namespace {

using Table = std::map<std::string, std::string>;

// Loads a language on its first request and keeps it for later tests in the same process. std::map
// does not move its elements, so a returned reference stays valid when further languages are
// added. A language that fails to load is kept as an empty table, and callers then report missing
// keys.
const Table& TableOf(const std::string& language) {
    static std::map<std::string, Table> cache;
    auto it = cache.find(language);
    if (it == cache.end()) {
        auto t = Localization::LoadLanguage(language);
        it = cache.emplace(language, t ? *t : Table{}).first;
    }
    return it->second;
}

// Counts matches that do not overlap, since the search goes on behind the whole match: "{0}{0}"
// holds "{0}" twice, but "aaa" holds "aa" only once. `what` must not be empty, or the position
// would never advance.
size_t Count(const std::string& s, std::string_view what) {
    size_t n = 0;
    for (size_t at = s.find(what); at != std::string::npos; at = s.find(what, at + what.size())) ++n;
    return n;
}

// The content folder has to lie directly in the source tree, beside game and tests. Its path must
// not end in a slash, because parent_path() would then strip only the slash and stay in the
// content folder.
fs::path SourceRoot() { return fs::path(ash::ContentRoot()).parent_path(); }

// The listed keys: key → formatted. text_keys.txt holds the menus' and the first floors' keys,
// text_keys/*.txt those of further floors, one file beside each floor's own texts.
std::map<std::string, bool> ListedKeys() {
    std::vector<fs::path> lists{SourceRoot() / "tests/game/ui/text_keys.txt"};
    // directory_iterator throws on a folder that does not exist, so the extra lists are optional
    // only because of this check.
    if (fs::is_directory(SourceRoot() / "tests/game/ui/text_keys"))
        for (const auto& e : fs::directory_iterator(SourceRoot() / "tests/game/ui/text_keys"))
            if (e.path().extension() == ".txt") lists.push_back(e.path());
    std::map<std::string, bool> keys;
    for (const auto& list : lists) {
        std::ifstream in(list);
        std::string line;
        while (std::getline(in, line)) {
            if (line.empty() || line[0] == '#') continue;
            // The marker is four characters long, its space included: "UI/EpisodeNum {0}" becomes
            // the key "UI/EpisodeNum" with true. Asking for more than four characters keeps a line
            // holding just the marker from becoming an empty key.
            bool formatted = line.size() > 4 && line.compare(line.size() - 4, 4, " {0}") == 0;
            keys[formatted ? line.substr(0, line.size() - 4) : line] = formatted;
        }
    }
    return keys;
}

// Keys the game's sources spell out in full, e.g. "Speech/NoKey".
std::set<std::string> KeysInSources() {
    // Matches a complete quoted key with exactly one slash; group 1 leaves the quotes out. At
    // least one character must follow the slash, so a bare prefix such as "Equip/", to which code
    // appends a name, is not taken for a key.
    static const std::regex literal(R"re("((?:UI|Speech|Equip|Info|Help|Dialog[0-9]+)/[^"\\/]+)")re");
    std::set<std::string> keys;
    // Only the game folder is scanned, so keys that the tests invent, such as "UI/NoSuchText", are
    // not demanded of the tables.
    for (const auto& e : fs::recursive_directory_iterator(SourceRoot() / "game")) {
        if (!e.is_regular_file() || (e.path().extension() != ".cpp" && e.path().extension() != ".h")) continue;
        std::ifstream in(e.path());
        std::stringstream ss;
        ss << in.rdbuf();
        // The regex iterators below point into this string, so it has to live until the loop has
        // ended.
        std::string src = ss.str();
        for (std::sregex_iterator it(src.begin(), src.end(), literal), end; it != end; ++it) keys.insert((*it)[1]);
    }
    return keys;
}

// Values of one field anywhere in the content's prefabs and levels; with `type`, only in the
// components of that type.
std::set<std::string> ContentValues(const std::string& field, const std::string& type = "") {
    std::set<std::string> out;
    // A std::function, because a lambda held in auto could not call itself by name here.
    std::function<void(const nlohmann::json&)> walk = [&](const nlohmann::json& j) {
        if (j.is_object()) {
            // The type is asked of the object that directly holds the field, and nested objects
            // are judged by their own type. With "LocalizedText", {"type": "LocalizedText", "key":
            // "UI/LostTitle"} yields its key, while a "key" in an object of another type is passed
            // over.
            const bool ofType = type.empty() || (j.contains("type") && j["type"] == type);
            for (auto it = j.begin(); it != j.end(); ++it) {
                if (ofType && it.key() == field && it.value().is_string() && !it.value().get<std::string>().empty())
                    out.insert(it.value().get<std::string>());
                walk(it.value());
            }
        } else if (j.is_array()) {
            for (const auto& v : j) walk(v);
        }
    };
    for (const char* dir : {"prefabs", "levels"})
        for (const auto& e : fs::recursive_directory_iterator(ash::ContentPath(dir))) {
            if (e.path().extension() != ".json") continue;
            std::ifstream in(e.path());
            // With exceptions turned off, a malformed file comes back as a discarded value and is
            // skipped, so the other files are still searched.
            nlohmann::json j = nlohmann::json::parse(in, nullptr, false);
            if (!j.is_discarded()) walk(j);
        }
    return out;
}

// Keys built at run time from the item and character names.
std::set<std::string> BuiltKeys() {
    std::set<std::string> keys;
    // An item needs two texts, its name and its description: "SWATHelmet" asks for
    // "Equip/SWATHelmet" and "Equip/SWATHelmetText".
    auto item = [&](std::string_view name) {
        keys.insert("Equip/" + std::string(name));
        keys.insert("Equip/" + std::string(name) + "Text");
    };
    using H = game::HumanScript;
    // These four loops find the end of an enum by the first value whose name is empty. The
    // enumerators must therefore run from 0 without a gap and each have a name; a hole would end
    // the loop early and leave the items behind it untested.
    for (int i = 0; !game::ToName(static_cast<H::Head>(i)).empty(); ++i) item(game::ToName(static_cast<H::Head>(i)));
    for (int i = 0; !game::ToName(static_cast<H::Clothes>(i)).empty(); ++i) item(game::ToName(static_cast<H::Clothes>(i)));
    for (int i = 0; !game::ToName(static_cast<H::Shoes>(i)).empty(); ++i) item(game::ToName(static_cast<H::Shoes>(i)));
    for (int i = 0; !game::ToName(static_cast<H::Weapon>(i)).empty(); ++i) item(game::ToName(static_cast<H::Weapon>(i)));
    for (const std::string& n : ContentValues("equipmentName")) item(n);
    for (const std::string& n : ContentValues("zombieName")) {
        keys.insert("Info/" + n);
        keys.insert("Info/" + n + "Text");
    }
    keys.insert("Info/Zombie");  // a zombie's name when its scene gives none
    keys.insert("Info/ZombieText");
    for (const std::string& n : ContentValues("humanName")) keys.insert("Info/" + n);
    // The interface's fixed texts, each named by its key in the canvas.
    for (const std::string& k : ContentValues("key", "LocalizedText")) keys.insert(k);
    // The three survivors and the people the story levels stage.
    for (const char* n : {"Jason", "Emily", "Bill", "Doctor", "Nurse", "Visitor", "Plumber", "Worker", "SWAT", "Nun", "Person"})
        keys.insert(std::string("Info/") + n);
    return keys;
}

// The parameter is the name of a language, one of those Localization::Languages() gives.
class Translations : public ::testing::TestWithParam<std::string> {};

TEST_P(Translations, TableReadsAndHoldsTheSameKeysAsEnglish) {
    ash::LogCapture log;
    // Loaded afresh and not taken from TableOf, because a cached table would write no log lines
    // and the check for keys given twice reads the log of this very load.
    auto table = Localization::LoadLanguage(GetParam());
    ASSERT_TRUE(table.has_value()) << (log.lines().empty() ? "" : log.lines().front());
    std::set<std::string> here, english;
    for (const auto& [k, v] : *table) here.insert(k);
    for (const auto& [k, v] : TableOf("English")) english.insert(k);
    EXPECT_EQ(here, english);
    // Two floors' files giving one key would show one floor the other's text.
    EXPECT_FALSE(log.Contains("again")) << log.lines().front();
}

TEST_P(Translations, EveryListedKeyHasTextAndFormattedOnesHaveOnePlaceholder) {
    const Table& table = TableOf(GetParam());
    auto listed = ListedKeys();
    // A list file that cannot be opened yields no keys, and the loop below would then pass without
    // testing a thing.
    ASSERT_GT(listed.size(), 100u) << "the key list did not load";
    for (const auto& [key, formatted] : listed) {
        auto it = table.find(key);
        ASSERT_NE(it, table.end()) << GetParam() << " lacks " << key;
        EXPECT_FALSE(it->second.empty()) << GetParam() << " " << key;
        EXPECT_EQ(Count(it->second, Localization::kPlaceholder), formatted ? 1u : 0u) << GetParam() << " " << key << ": " << it->second;
    }
    // No text outside the formatted ones carries a stray placeholder, which would show as "{0}".
    for (const auto& [key, text] : table) {
        // The count is asked first, so listed[key] runs only for keys already there and inserts
        // nothing. Formatted keys were checked above; any other text may not hold even a single
        // "{".
        if (!listed.count(key) || !listed[key]) {
            EXPECT_EQ(Count(text, "{"), 0u) << GetParam() << " " << key << ": " << text;
        }
    }
}

TEST_P(Translations, EveryKeyTheCodeAndContentUseHasText) {
    const Table& table = TableOf(GetParam());
    std::set<std::string> keys = KeysInSources();
    // Two keys known to be in use prove that the scans worked: this one for the sources,
    // "UI/LostTitle" below for the content. An empty scan would otherwise pass unnoticed.
    EXPECT_TRUE(keys.count("Speech/NoKey")) << "the source scan found nothing";
    for (const std::string& k : BuiltKeys()) keys.insert(k);
    EXPECT_TRUE(keys.count("UI/LostTitle")) << "the canvas scan found nothing";
    for (const std::string& key : keys) {
        auto it = table.find(key);
        // A check that does not stop the test, so one run names all the missing keys of a
        // language.
        EXPECT_TRUE(it != table.end() && !it->second.empty()) << GetParam() << " lacks " << key;
    }
}

// The language becomes part of the test's name, so it has to be unique and made of letters, digits
// or underscores, as GoogleTest demands.
INSTANTIATE_TEST_SUITE_P(AllLanguages, Translations, ::testing::ValuesIn(Localization::Languages()),
                         [](const auto& info) { return info.param; });

class LocalizationTest : public ashtest::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        ash::InstallUI();
        ash::PlayerPrefs::DeleteKey("language");
        // The false keeps the switch out of the preferences. The StartLanguage cases that begin
        // with nothing stored depend on it.
        Localization::SetLanguage("English", false);
    }
    void TearDown() override {
        Localization::SetLanguage("English", false);
        ash::PlayerPrefs::DeleteKey("language");
        EngineTest::TearDown();
    }
};

// Txt looks the key up in the language current at the call and gives plain text. The caption
// filled in Russian therefore stays Russian through a frame in Japanese, while a new call already
// answers in Japanese.
TEST_F(LocalizationTest, TextSetThroughTxtKeepsTheLanguageOfItsMoment) {
    auto* caption = ash::GameObject::Create("Caption")->AddComponent<ash::Text>();
    Localization::SetLanguage("Russian");
    caption->text = Txt("Speech/NoKey");
    Localization::SetLanguage("Japanese");
    Frames(1);
    EXPECT_EQ(caption->text, "Нужен ключ!");
    EXPECT_EQ(Txt("Speech/NoKey"), "鍵が必要だ！");
    EXPECT_EQ(Localization::CurrentLanguage(), "Japanese");
}

// The number goes in as it is, sign included: -1 gives "Episode -1 abgeschlossen!". Its place is
// each language's own choice, as the Korean case with 40 in mid-sentence shows.
struct FormatCase {
    const char* language;
    const char* key;
    int value;
    const char* expected;
};

class FormattedTexts : public LocalizationTest, public ::testing::WithParamInterface<FormatCase> {};

TEST_P(FormattedTexts, TheNumberTakesThePlaceholder) {
    const FormatCase& c = GetParam();
    Localization::SetLanguage(c.language, false);
    EXPECT_EQ(Txt(c.key, c.value), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, FormattedTexts,
                         ::testing::Values(FormatCase{"English", "UI/EpisodeNum", 2, "Episode 2"},
                                           FormatCase{"Japanese", "UI/EpisodeNum", 3, "エピソード3"},
                                           FormatCase{"Russian", "UI/YouReceivedCoins", 150, "Вы получили монеты: 150!"},
                                           FormatCase{"Korean", "UI/HaveGoogleSave", 40, "레벨 40의 클라우드 저장 데이터가 있습니다. 불러올까요?"},
                                           FormatCase{"German", "UI/EpisodeComplete", -1, "Episode -1 abgeschlossen!"}));

TEST_F(LocalizationTest, MissingKeyShowsNothingAndIsLoggedOncePerLanguage) {
    EXPECT_EQ(Txt("UI/NoSuchText"), "");
    EXPECT_EQ(Txt("UI/NoSuchText", 5), "");
    EXPECT_EQ(Txt("UI/NoSuchText"), "");
    Localization::SetLanguage("French", false);
    EXPECT_EQ(Txt("UI/NoSuchText"), "");
    // The three lookups in English, with and without a number, log one line together, and the
    // lookup in French logs its own: 1 + 1 = 2.
    size_t lines = 0;
    for (const auto& l : log.lines()) lines += l.find("\"UI/NoSuchText\"") != std::string::npos;
    EXPECT_EQ(lines, 2u);
    EXPECT_TRUE(log.Contains("no French text for \"UI/NoSuchText\""));
}

// A refused name leaves both the current language and the stored preference as they were, so the
// next start does not meet a name it cannot load.
TEST_F(LocalizationTest, UnknownLanguageIsRefusedAndTheCurrentOneStays) {
    Localization::SetLanguage("Korean");
    EXPECT_FALSE(Localization::SetLanguage("Klingon"));
    EXPECT_EQ(Localization::CurrentLanguage(), "Korean");
    EXPECT_EQ(ash::PlayerPrefs::GetString("language"), "Korean");
    EXPECT_TRUE(log.Contains("unknown language \"Klingon\""));
}

struct StartCase {
    const char* stored;       // nullptr: nothing stored
    const char* commandLine;  // "": no --language
    const char* expected;
    const char* storedAfter;  // nullptr: still nothing stored
};

class StartLanguage : public LocalizationTest, public ::testing::WithParamInterface<StartCase> {};

// The command line is tried first, then the stored language, then English. An unknown name falls
// through to the next: "Elvish" with "Russian" stored gives Russian. A stored "Gibberish" gives
// English but is not overwritten.
TEST_P(StartLanguage, CommandLineWinsAndIsRemembered) {
    const StartCase& c = GetParam();
    if (c.stored) ash::PlayerPrefs::SetString("language", c.stored);
    Localization::ChooseStartLanguage(c.commandLine);
    EXPECT_EQ(Localization::CurrentLanguage(), c.expected);
    if (c.storedAfter)
        EXPECT_EQ(ash::PlayerPrefs::GetString("language"), c.storedAfter);
    else
        EXPECT_FALSE(ash::PlayerPrefs::HasKey("language"));
}

INSTANTIATE_TEST_SUITE_P(Cases, StartLanguage,
                         ::testing::Values(StartCase{nullptr, "", "English", nullptr},
                                           StartCase{"Spanish", "", "Spanish", "Spanish"},
                                           StartCase{"Spanish", "German", "German", "German"},
                                           StartCase{nullptr, "Portuguese", "Portuguese", "Portuguese"},
                                           StartCase{"Russian", "Elvish", "Russian", "Russian"},
                                           StartCase{"Gibberish", "", "English", "Gibberish"}));

// A null body means that no file is written, which makes the case of the missing table. The name
// also serves as the test's suffix.
struct BadTable {
    const char* name;
    const char* body;
    const char* logged;
};

class BrokenTables : public LocalizationTest, public ::testing::WithParamInterface<BadTable> {};

// A language's folder adds the texts of further floors; a key given again keeps its first text and
// a broken extra file is left out without taking the language's main table with it.
TEST_F(LocalizationTest, ALanguagesFolderAddsItsFilesInNameOrder) {
    const fs::path root = TempDir() + "/text";
    fs::create_directories(root / "English");
    std::ofstream(root / "English.json") << R"({"UI/A": "main"})";
    // 020.json is written before 010.json, so the order of creation differs from the order of
    // names. "Dialog20/B" must come out as "earlier", from 010.json, which is read first.
    std::ofstream(root / "English" / "020.json") << R"({"Dialog20/B": "second", "UI/A": "again"})";
    std::ofstream(root / "English" / "010.json") << R"({"Dialog10/C": "first", "Dialog20/B": "earlier"})";
    // The value is a number and not a text, so this whole file is left out and its key must be
    // absent below.
    std::ofstream(root / "English" / "030.json") << R"({"Dialog30/D": 3})";
    auto table = Localization::LoadLanguage("English", root.string());
    ASSERT_TRUE(table.has_value());
    EXPECT_EQ((*table)["UI/A"], "main");
    EXPECT_EQ((*table)["Dialog10/C"], "first");
    EXPECT_EQ((*table)["Dialog20/B"], "earlier");
    EXPECT_FALSE(table->count("Dialog30/D"));
    EXPECT_TRUE(log.Contains("gives \"UI/A\" again"));
    // The folder holds no French.json, and without a main table a language does not load at all.
    EXPECT_FALSE(Localization::LoadLanguage("French", root.string()).has_value());
}

TEST_P(BrokenTables, AreRefusedWithALogLine) {
    std::string path = TempDir() + "/table.json";
    if (GetParam().body) std::ofstream(path) << GetParam().body;
    EXPECT_FALSE(Localization::LoadTable(path).has_value());
    EXPECT_TRUE(log.Contains(GetParam().logged)) << GetParam().name;
}

INSTANTIATE_TEST_SUITE_P(Cases, BrokenTables,
                         ::testing::Values(BadTable{"missing", nullptr, "cannot open"},
                                           BadTable{"truncated", "{\"UI/BUY\": \"BU", "is not a JSON object"},
                                           BadTable{"array", "[\"UI/BUY\"]", "is not a JSON object"},
                                           BadTable{"number", "{\"UI/BUY\": 3}", "\"UI/BUY\" is not a text"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
