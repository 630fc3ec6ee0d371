#pragma once

#include <string>

namespace ash {

// The key-value preference store: ints, floats and strings by case-sensitive key. Values live in
// memory; Save() (or Close() on a clean exit) writes the changes in one transaction to an SQLite
// file in the config folder. A damaged store is moved aside with a log line and a fresh one is used.
class PlayerPrefs {
public:
    // Opens (or creates) the store in `folder`; without Open the store is memory only.
    static bool Open(const std::string& folder);
    // Saves and closes.
    static void Close();
    // Drops the in-memory values without saving (tests simulate a crash with it).
    static void Abandon();

    static void SetInt(const std::string& key, int value);
    static int GetInt(const std::string& key, int defaultValue = 0);
    static void SetFloat(const std::string& key, float value);
    static float GetFloat(const std::string& key, float defaultValue = 0.0f);
    static void SetString(const std::string& key, const std::string& value);
    static std::string GetString(const std::string& key, const std::string& defaultValue = {});
    static bool HasKey(const std::string& key);
    static void DeleteKey(const std::string& key);
    static void DeleteAll();
    // Writes all changes since the last save; false (with a log line) when the store cannot be written.
    static bool Save();

    static std::string storePath();
};

}  // namespace ash
