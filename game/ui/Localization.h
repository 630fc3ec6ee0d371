#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace game {

// Translated texts by key in the current language. Each language has one table,
// content/text/<Language>.json: a flat JSON object from key to text. A text that is formatted
// holds the placeholder "{0}" once, where the integer goes.
//
// A key without a translation yields an empty text (the screen shows nothing rather than a raw
// key), and the miss is logged once per key and language so a gap in a table is found in the log.
class Localization {
public:
    // The languages in the order of the settings menu's language buttons.
    static const std::vector<std::string>& Languages();
    static constexpr std::string_view kPlaceholder = "{0}";
    static constexpr std::string_view kDefaultLanguage = "English";

    static const std::string& CurrentLanguage();
    // Grows by one at every change of language: texts shown from a table compare it with the one
    // they were written at and write themselves again.
    static int Revision();
    // Switches the language; texts looked up afterwards follow it. An unknown name is refused with
    // a log line and the language stays. `remember` keeps the choice in the preference store.
    static bool SetLanguage(const std::string& name, bool remember = true);
    // The language at start-up: the command line's choice when given (and remembered), else the
    // stored one, else English.
    static void ChooseStartLanguage(const std::string& commandLine);

    // The text of `key` in the current language, or "" (logged once) when there is none.
    static std::string Get(const std::string& key);
    // The text of `key` with its placeholder replaced by `value`.
    static std::string Format(const std::string& key, int value);
    static bool Has(const std::string& key);

    // One translation table read from a file; nothing (with a log line) when the file is missing,
    // not JSON, not an object, or holds a value that is not a string.
    static std::optional<std::map<std::string, std::string>> LoadTable(const std::string& path);
    static std::string TablePath(const std::string& language);
    // A language's whole table: its main file ("text/English.json") and then every file of its
    // folder ("text/English/*.json", in name order), so that each floor's texts can live in a
    // file of their own. A key given twice keeps its first text (logged). Nothing when the main
    // file cannot be read; a broken extra file is logged and left out.
    // `folder` is where the tables are; the content's "text" folder when empty.
    static std::optional<std::map<std::string, std::string>> LoadLanguage(const std::string& language,
                                                                          const std::string& folder = "");

private:
    static const std::map<std::string, std::string>& Table();
};

// The game's lookups, as the characters and menus call them.
std::string Txt(const std::string& key);
std::string Txt(const std::string& key, int value);

}  // namespace game
