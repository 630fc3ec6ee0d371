#pragma once

#include <string>
#include <string_view>

namespace game {

// The build's settings that the code only passes on (web addresses, identifiers): content's
// settings.json, each value replaceable by the same entry of a settings.json in the config folder.
// Read once, on the first question.
class GameSettings {
public:
    // The text at `section`/`key` ("links", "quillmarkStorePage"), or "" (with a log line, once)
    // when neither file holds a text there.
    static std::string Text(std::string_view section, std::string_view key);
    // The number at `section`/`key`, or `fallback` when neither file holds a number there.
    static double Number(std::string_view section, std::string_view key, double fallback);
    // Forgets what was read (tests that write their own override).
    static void Reload();
};

}  // namespace game
