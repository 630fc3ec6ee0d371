#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/persistence/Cryptography.h"
#include "game/persistence/FileSave.h"
#include "game/persistence/SaveClass.h"

namespace game {

// The values of the whole run that a record carries, held by the game manager.
struct SaveProgress {
    int level = 1;
    int coins = 0;
    int score = 0;
    bool noAds = false;
    bool isAlcohol = false;
    bool FBLiked = false;
    int zombiesKilled = 0;
};

// One survivor's saved values as his player component holds them; equipment by member name.
struct PersonageEquipment {
    Text head;
    Text clothes;
    Text shoes;
    std::vector<Text> weapons;  // [0] melee, [1] "Revolver" when carried, [2] "Shotgun" when carried
    std::vector<int> bullets;   // [0] revolver, [1] shotgun
    Text weapon;                // the weapon in hand
    int karma = 0;
    int cola = 0;
    int lightSourceNum = 0;
    bool haveMagnumSilencer = false;
    bool haveShotgunSilencer = false;

    bool operator==(const PersonageEquipment&) const = default;
};

// The record side of the game manager's and the loader's save operations: the save file at
// "<persistent data folder>/save.xml", encrypted with the build's pass phrase. A save that cannot
// be read counts as no save; before a write replaces it, it is kept aside (FileSave::KeepAside).
class SaveStore {
public:
    static constexpr int kFirstLevel = 1;
    static constexpr int kLastLevel = 110;

    // The save file of the persistent data folder, with the build's pass phrase.
    SaveStore();
    // Another file or pass phrase (tests, tools).
    SaveStore(std::string filePath, std::string passPhrase);

    std::string FilePath() const;
    const SaveSystem::Cryptography& cryptography() const { return cryptography_; }

    // The stored record; nullopt when the file is missing or unreadable (the latter with a log line).
    // When the file is there but cannot be read, the previous save ("<file>.bak") is read in its
    // place, with a log line.
    std::optional<SaveClass> SaveGameFile() const;
    // Encrypts and writes `save` unchanged. False, with a log line, when nothing was written; an
    // encryption failure leaves the stored file as it was. Every failure also goes to the handler.
    bool SaveGameWithSaveClass(const SaveClass& save) const;
    // Who tells the player that progress was not saved (the interface); called with the reason.
    static void SetFailureHandler(std::function<void(const std::string& why)> handler);
    // Writes that failed since the program started, and whether the latest write did.
    static int failures() { return FailureCount(); }
    static bool lastWriteFailed() { return LastWriteFailed(); }
    // Writes a record whose entries for `personage` ("Jason", "Emily" or "Bill") come from `ps`
    // and whose other survivors' entries come from the stored record; the run values from `progress`.
    bool SaveGame(std::string_view personage, const SaveProgress& progress, const PersonageEquipment& ps) const;
    // The record SaveGame writes, from the stored record `old` (none when there is no save).
    static SaveClass BuildRecord(std::string_view personage, const SaveProgress& progress,
                                 const PersonageEquipment& ps, const std::optional<SaveClass>& old);
    // Logs "Savegame deleted" and deletes the save file.
    void DeleteSave() const;
    // Equips survivor `personage` (kJason, kEmily, kBill) from `save`: only what the record holds
    // for him is changed. The caller then rebuilds the models and stats.
    static void SetPersonageEquipment(const SaveClass& save, int personage, PersonageEquipment& ps);
    // The scene the loader opens: the stored record's level, or level 1 without a readable save.
    int LevelToOpen() const;

private:
    std::optional<SaveClass> ReadRecord(const std::string& path) const;
    static std::function<void(const std::string&)>& FailureHandler();
    static int& FailureCount() {
        static int count = 0;
        return count;
    }
    static bool& LastWriteFailed() {
        static bool failed = false;
        return failed;
    }

    std::optional<std::string> path_;
    SaveSystem::Cryptography cryptography_;
    SaveSystem::FileSave file_{SaveSystem::FileFormat::Xml};
};

}  // namespace game
