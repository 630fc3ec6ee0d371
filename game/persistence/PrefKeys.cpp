/*
 * Binds the typed key definitions to ash::PlayerPrefs, passing each key's name and default along.
 * Only Flush calls Save, so callers decide when a group of changes is written out.
 */
#include "game/persistence/PrefKeys.h"

#include "engine/core/PlayerPrefs.h"

namespace game::PrefKeys {

using ash::PlayerPrefs;

// A missing key gives the definition's default, so a stored 0 and an absent key with default 0
// look alike here; Has tells them apart.
int IntKey::Get() const { return PlayerPrefs::GetInt(std::string(name), defaultValue); }
void IntKey::Set(int value) const { PlayerPrefs::SetInt(std::string(name), value); }
bool IntKey::Has() const { return PlayerPrefs::HasKey(std::string(name)); }
void IntKey::Delete() const { PlayerPrefs::DeleteKey(std::string(name)); }

float FloatKey::Get() const { return PlayerPrefs::GetFloat(std::string(name), defaultValue); }
void FloatKey::Set(float value) const { PlayerPrefs::SetFloat(std::string(name), value); }
bool FloatKey::Has() const { return PlayerPrefs::HasKey(std::string(name)); }
void FloatKey::Delete() const { PlayerPrefs::DeleteKey(std::string(name)); }

std::string StringKey::Get() const { return PlayerPrefs::GetString(std::string(name), std::string(defaultValue)); }
void StringKey::Set(const std::string& value) const { PlayerPrefs::SetString(std::string(name), value); }
bool StringKey::Has() const { return PlayerPrefs::HasKey(std::string(name)); }
void StringKey::Delete() const { PlayerPrefs::DeleteKey(std::string(name)); }

// Index 3 gives "rnd3"; the index is not checked against any character list.
std::string RndName(int index) { return "rnd" + std::to_string(index); }
// A character without an entry counts as 0 coins.
int GetRnd(int index) { return PlayerPrefs::GetInt(RndName(index), 0); }
void SetRnd(int index, int coins) { PlayerPrefs::SetInt(RndName(index), coins); }

bool Flush() { return PlayerPrefs::Save(); }

}  // namespace game::PrefKeys
