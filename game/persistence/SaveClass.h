#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace game {

// A string item of a record array; null (nullopt) is distinct from the empty text, as in the file.
using Text = std::optional<std::string>;
// A record array; absent (nullopt) when the survivor was never saved, and then omitted from the file.
template <class T>
using Array = std::optional<std::vector<T>>;

// Survivor indices used by the per-survivor arrays (the personage enumeration's values).
inline constexpr int kJason = 0;
inline constexpr int kEmily = 1;
inline constexpr int kBill = 2;
inline constexpr std::array<std::string_view, 3> kPersonageNames = {"Jason", "Emily", "Bill"};
// The index of "Jason", "Emily" or "Bill"; -1 for any other text.
int PersonageIndex(std::string_view name);

// The player's progress: one record, kept encrypted in the save file. Field order is the order of
// the elements in the file. Equipment is stored as member names of the equipment enumerations.
class SaveClass {
public:
    SaveClass() = default;
    SaveClass(int level, int coins, int score, bool noAds, bool isAlcohol, bool FBLiked, int zombiesKilled,
              Array<Text> JasonWear, Array<Text> JasonWeapons, Array<int> JasonBullets, Array<Text> EmilyWear,
              Array<Text> EmilyWeapons, Array<int> EmilyBullets, Array<Text> BillWear, Array<Text> BillWeapons,
              Array<int> BillBullets, Array<Text> currentWeapon, Array<int> karma, Array<int> cola,
              Array<int> lightSourceNum, Array<bool> haveMagnumSilencer, Array<bool> haveShotgunSilencer);

    int level = 0;  // scene index to open on the next start, 1..110
    int coins = 0;
    int score = 0;
    bool noAds = false;
    bool isAlcohol = false;
    bool FBLiked = false;  // the social-page reward was taken
    int zombiesKilled = 0;
    Array<Text> JasonWear;     // head, clothes, shoes
    Array<Text> JasonWeapons;  // [0] melee weapon, [1] "Revolver" when carried, [2] "Shotgun" when carried
    Array<int> JasonBullets;   // [0] revolver, [1] shotgun
    Array<Text> EmilyWear;
    Array<Text> EmilyWeapons;
    Array<int> EmilyBullets;
    Array<Text> BillWear;
    Array<Text> BillWeapons;
    Array<int> BillBullets;
    // Per-survivor arrays of three, indexed kJason, kEmily, kBill.
    Array<Text> currentWeapon;
    Array<int> karma;
    Array<int> cola;
    Array<int> lightSourceNum;
    Array<bool> haveMagnumSilencer;
    Array<bool> haveShotgunSilencer;

    bool operator==(const SaveClass&) const = default;

    // The record as XML text: the declaration directly followed by the root element, no indentation.
    std::string ToXml() const;
    // Parses a record's XML text; nullopt with `error` set when it is not a well-formed record.
    static std::optional<SaveClass> FromXml(std::string_view xml, std::string* error = nullptr);
};

}  // namespace game
