#include "game/persistence/SaveStore.h"

#include <array>
#include <filesystem>

#include "engine/core/Application.h"
#include "engine/core/Debug.h"
#include "engine/core/FileRead.h"
#include "game/persistence/SavePassPhrase.h"

namespace game {

namespace {

using SaveSystem::Cryptography;

struct SurvivorArrays {
    Array<Text> SaveClass::*wear;
    Array<Text> SaveClass::*weapons;
    Array<int> SaveClass::*bullets;
};

constexpr std::array<SurvivorArrays, 3> kSurvivorArrays = {{
    {&SaveClass::JasonWear, &SaveClass::JasonWeapons, &SaveClass::JasonBullets},
    {&SaveClass::EmilyWear, &SaveClass::EmilyWeapons, &SaveClass::EmilyBullets},
    {&SaveClass::BillWear, &SaveClass::BillWeapons, &SaveClass::BillBullets},
}};

// A per-survivor array from the stored record when it has one (padded to three entries, so a
// shortened file cannot make an index fail), otherwise the fresh one.
template <class T>
void TakeOver(Array<T>& fresh, const Array<T>& stored) {
    if (!stored) return;
    std::vector<T> taken = *stored;
    for (size_t i = taken.size(); i < fresh->size(); ++i) taken.push_back((*fresh)[i]);
    fresh = std::move(taken);
}

// Entry `i` of an array the record may lack or hold short.
template <class T>
std::optional<T> At(const Array<T>& a, int i) {
    if (!a || i < 0 || static_cast<size_t>(i) >= a->size()) return std::nullopt;
    return (*a)[static_cast<size_t>(i)];
}

// A null item leaves the survivor's own value.
void TakeText(const Array<Text>& a, int i, Text& out) {
    if (auto t = At(a, i); t && *t) out = *t;
}

// Whether the file at `path` is a save this store can read, without logging: a file another
// build or a damaged disk left behind must be kept aside before it is replaced.
bool IsReadableSave(const std::string& path, const SaveSystem::FileSave& file, const Cryptography& crypto) {
    std::string content, error;
    if (!ash::ReadRegularFile(path, SaveSystem::FileSave::kMaxFileBytes, content, error)) return false;
    auto text = file.Decode(content);
    if (!text) return false;
    auto xml = crypto.DecryptString(*text);
    return xml && SaveClass::FromXml(*xml).has_value();
}

}  // namespace

SaveStore::SaveStore() : cryptography_(SaveSystem::SavePassPhrase()) {}

SaveStore::SaveStore(std::string filePath, std::string passPhrase)
    : path_(std::move(filePath)), cryptography_(std::move(passPhrase)) {}

std::string SaveStore::FilePath() const {
    // Read at each call: the data folder may be chosen (--data-dir) after the store is made.
    return path_ ? *path_ : ash::Application::persistentDataPath() + "/save.xml";
}

std::optional<SaveClass> SaveStore::ReadRecord(const std::string& path) const {
    auto text = file_.ReadFromFile(path);
    if (!text) return std::nullopt;
    return cryptography_.Decrypt(*text);
}

std::optional<SaveClass> SaveStore::SaveGameFile() const {
    const std::string path = FilePath();
    if (auto record = ReadRecord(path)) return record;
    // A save that is there but cannot be read falls back on the one it replaced. A missing save
    // does not: deleting it starts a new game.
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) return std::nullopt;
    const std::string bak = path + ".bak";
    if (!std::filesystem::exists(bak, ec)) return std::nullopt;
    auto record = ReadRecord(bak);
    if (record)
        ash::Debug::Log("The save " + path + " cannot be read; the previous save " + bak +
                        " was read instead (the unreadable one is kept aside at the next save)");
    else
        ash::Debug::Log("The previous save " + bak + " cannot be read either: starting without a save");
    return record;
}

void SaveStore::SetFailureHandler(std::function<void(const std::string&)> handler) {
    FailureHandler() = std::move(handler);
}

std::function<void(const std::string&)>& SaveStore::FailureHandler() {
    static std::function<void(const std::string&)> handler;
    return handler;
}

bool SaveStore::SaveGameWithSaveClass(const SaveClass& save) const {
    const std::string path = FilePath();
    auto failed = [&path](const std::string& why) {
        ash::Debug::Log("Progress could not be saved to " + path + ": " + why);
        ++FailureCount();
        LastWriteFailed() = true;
        if (FailureHandler()) FailureHandler()(why);
        return false;
    };
    std::string text = cryptography_.Encrypt(save);
    // An empty text could never be read back; writing it would only destroy the save there is.
    if (text.empty()) return failed("the record could not be encrypted");
    std::error_code ec;
    if (std::filesystem::exists(path, ec) && !IsReadableSave(path, file_, cryptography_))
        SaveSystem::FileSave::KeepAside(path);
    if (!file_.WriteToFile(path, text)) return failed("the file could not be written (see the lines above)");
    LastWriteFailed() = false;
    return true;
}

SaveClass SaveStore::BuildRecord(std::string_view personage, const SaveProgress& progress,
                                 const PersonageEquipment& ps, const std::optional<SaveClass>& old) {
    SaveClass r(progress.level, progress.coins, progress.score, progress.noAds, progress.isAlcohol, progress.FBLiked,
                progress.zombiesKilled, {}, {}, {}, {}, {}, {}, {}, {}, {}, std::vector<Text>(3, std::string()),
                std::vector<int>(3, 0), std::vector<int>(3, 0), std::vector<int>(3, 0), std::vector<bool>(3, false),
                std::vector<bool>(3, false));
    if (old) {
        for (const SurvivorArrays& s : kSurvivorArrays) {
            r.*s.wear = (*old).*s.wear;
            r.*s.weapons = (*old).*s.weapons;
            r.*s.bullets = (*old).*s.bullets;
        }
        TakeOver(r.currentWeapon, old->currentWeapon);
        TakeOver(r.karma, old->karma);
        TakeOver(r.cola, old->cola);
        TakeOver(r.lightSourceNum, old->lightSourceNum);
        TakeOver(r.haveMagnumSilencer, old->haveMagnumSilencer);
        TakeOver(r.haveShotgunSilencer, old->haveShotgunSilencer);
    }
    int i = PersonageIndex(personage);
    if (i < 0) return r;
    const SurvivorArrays& s = kSurvivorArrays[static_cast<size_t>(i)];
    r.*s.wear = std::vector<Text>{ps.head, ps.clothes, ps.shoes};
    r.*s.bullets = ps.bullets;
    r.*s.weapons = ps.weapons;
    auto at = static_cast<size_t>(i);
    (*r.currentWeapon)[at] = ps.weapon;
    (*r.karma)[at] = ps.karma;
    (*r.cola)[at] = ps.cola;
    (*r.lightSourceNum)[at] = ps.lightSourceNum;
    (*r.haveMagnumSilencer)[at] = ps.haveMagnumSilencer;
    // Bill's shotgun silencer is never saved from the player: his entry stays as stored.
    if (i != kBill) (*r.haveShotgunSilencer)[at] = ps.haveShotgunSilencer;
    return r;
}

bool SaveStore::SaveGame(std::string_view personage, const SaveProgress& progress,
                         const PersonageEquipment& ps) const {
    ash::Debug::Log("SaveGame " + std::string(personage));
    return SaveGameWithSaveClass(BuildRecord(personage, progress, ps, SaveGameFile()));
}

void SaveStore::DeleteSave() const {
    ash::Debug::Log("Savegame deleted");
    std::error_code ec;
    std::filesystem::remove(FilePath(), ec);
}

void SaveStore::SetPersonageEquipment(const SaveClass& save, int personage, PersonageEquipment& ps) {
    if (personage < 0 || personage >= static_cast<int>(kPersonageNames.size())) return;
    ash::Debug::Log("Loadgame " + std::string(kPersonageNames[static_cast<size_t>(personage)]));
    const SurvivorArrays& s = kSurvivorArrays[static_cast<size_t>(personage)];
    const Array<Text>& wear = save.*s.wear;
    // Jason is always equipped from the record; Emily and Bill only once they have been saved.
    if (personage == kJason || wear) {
        TakeText(wear, 0, ps.head);
        TakeText(wear, 1, ps.clothes);
        TakeText(wear, 2, ps.shoes);
        if (const auto& weapons = save.*s.weapons) ps.weapons = *weapons;
        TakeText(save.currentWeapon, personage, ps.weapon);
        if (const auto& bullets = save.*s.bullets) ps.bullets = *bullets;
        if (auto v = At(save.karma, personage)) ps.karma = *v;
        if (auto v = At(save.cola, personage)) ps.cola = *v;
        // Bill always starts with light source 1, whatever was stored.
        if (personage == kBill) ps.lightSourceNum = 1;
    }
    if (personage != kBill)
        if (auto v = At(save.lightSourceNum, personage)) ps.lightSourceNum = *v;
    if (auto v = At(save.haveMagnumSilencer, personage)) ps.haveMagnumSilencer = *v;
    // Bill's shotgun silencer is not restored from the record.
    if (personage != kBill)
        if (auto v = At(save.haveShotgunSilencer, personage)) ps.haveShotgunSilencer = *v;
}

int SaveStore::LevelToOpen() const {
    auto record = SaveGameFile();
    if (!record) return kFirstLevel;
    if (record->level < kFirstLevel || record->level > kLastLevel) {
        // Scene 0 is this loader; opening it (or a scene that does not exist) would never start a level.
        ash::Debug::Log("The saved level " + std::to_string(record->level) + " does not exist; opening level 1");
        return kFirstLevel;
    }
    return record->level;
}

}  // namespace game
