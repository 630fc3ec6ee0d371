/*
 * Loads the level kit and the level files from JSON and turns them into checked structures, and
 * maps level cells to world positions. The Read functions take a path, fetch the content and pass
 * it to the matching Parse function, which can also be called directly. A kit has to be parsed
 * before a level, because the level starts from a copy of the kit's legend. Parsing stops at the
 * first problem, describes it in the ContentError and returns false; the output may then be half
 * filled and should be dropped.
 */
#include "game/core/LevelFile.h"

#include <set>

#include "engine/core/FileRead.h"
#include "engine/core/Json.h"

namespace game {

using namespace ash;

namespace {

// Gives back false in every case, so a parser can record the problem and leave in one statement:
// return Fail(...). The previous content of err is replaced.
bool Fail(ContentError& err, const std::string& file, std::string where, std::string problem) {
    err = ContentError{file, std::move(where), std::move(problem)};
    return false;
}

// A light mode by name; the digits older files wrote ("0", "1", "2") are read too.
bool ReadLightMode(const std::string& s, LightMode& out) {
    // The range test comes before the cast, so only 0, 1 and 2 can become a LightMode this way:
    // "1" gives '1' - '0' = 1. Longer texts and other characters go to the lookup by name.
    if (s.size() == 1 && s[0] >= '0' && s[0] <= '2') {
        out = static_cast<LightMode>(s[0] - '0');
        return true;
    }
    return EnumFromName(s, out);
}

constexpr const char* kDegreesProblem = "\"rotation\" must be degrees, from -360 to 360";

// The number is stored before its range is tested, so after false out may hold a refused value
// such as 400. Both ends count as valid.
bool ReadDegrees(ash::JsonView v, float& out) {
    return JsonToFloat(v, out) && out >= -360.0f && out <= 360.0f;
}

// Leaves k as it was when the name is unknown. Names must match exactly, including case. A new
// kind needs an entry here and a place in the list of kinds that ParseLegend prints.
bool KindFromName(const std::string& s, CellKind& k) {
    static const std::map<std::string, CellKind> kinds = {
        {"floor", CellKind::kFloor},         {"wall", CellKind::kWall},       {"door", CellKind::kDoor},
        {"exit", CellKind::kExit},           {"elevator", CellKind::kElevator}, {"furniture", CellKind::kFurniture},
        {"survivor", CellKind::kSurvivor},   {"mark", CellKind::kMark},
        {"switch", CellKind::kSwitch}};
    auto it = kinds.find(s);
    if (it == kinds.end()) return false;
    k = it->second;
    return true;
}

// Adds the entries of j to whatever legend already holds, which is how a level's own legend lies
// over the kit's. After a failure the entries read before the bad one remain in the map.
bool ParseLegend(ash::JsonView j, const std::string& file, std::map<char, LegendEntry>& legend,
                 ContentError& err) {
    if (!j.IsObject()) return Fail(err, file, "legend", "the legend must be {\"#\": {...}, ...}");
    for (auto it = j.begin(); it != j.end(); ++it) {
        std::string where = "legend \"" + it.key() + "\"";
        // Map rows are looked up byte by byte, so a key must be exactly one byte; an accented
        // letter takes two or more in UTF-8 and is refused. The cast keeps bytes above 0x7f from
        // comparing as negative numbers where char is signed. A space (0x20) is a valid key.
        if (it.key().size() != 1 || static_cast<unsigned char>(it.key()[0]) < 0x20 ||
            static_cast<unsigned char>(it.key()[0]) > 0x7e)
            return Fail(err, file, where, "a legend key must be one printable ASCII character");
        const auto& e = it.value();
        if (!e.IsObject() || !e.contains("kind") || !e["kind"].IsString())
            return Fail(err, file, where, "needs a \"kind\"");
        // Each entry starts from the defaults of LegendEntry, not from an earlier entry for the
        // same character.
        LegendEntry entry;
        if (!KindFromName(e["kind"].String(), entry.kind))
            return Fail(err, file, where, "unknown kind \"" + e["kind"].String() +
                                              "\" (floor, wall, door, exit, elevator, furniture, survivor, mark, switch)");
        // Walking over what is written, rather than asking for the known names, lets a misspelt
        // entry end in an error instead of being silently ignored.
        for (auto f = e.begin(); f != e.end(); ++f) {
            const std::string& k = f.key();
            const auto& v = f.value();
            if (k == "kind") continue;
            if (k == "prefab" || k == "name") {
                if (!v.IsString() || v.String().empty()) return Fail(err, file, where, "\"" + k + "\" must be a text");
                (k == "prefab" ? entry.prefab : entry.name) = v.String();
            } else if (k == "locked") {
                if (!v.IsBool()) return Fail(err, file, where, "\"locked\" must be true or false");
                entry.locked = v.Bool();
            } else if (k == "strength" || k == "height") {
                // The reference picks the field to fill, so strength and height share one check.
                // Zero is accepted, negative numbers are not.
                float& value = k == "strength" ? entry.strength : entry.height;
                if (!JsonToFloat(v, value) || value < 0) return Fail(err, file, where, "\"" + k + "\" must be a number >= 0");
            } else if (k == "rotation") {
                if (!ReadDegrees(v, entry.rotation)) return Fail(err, file, where, kDegreesProblem);
            } else {
                return Fail(err, file, where, "unknown entry \"" + k + "\"");
            }
        }
        // These checks wait until all entries are read, since the entries can come in any order.
        // Floors and marks may do without a prefab; every other kind must name one.
        bool needsPrefab = entry.kind != CellKind::kFloor && entry.kind != CellKind::kMark;
        if (needsPrefab && entry.prefab.empty()) return Fail(err, file, where, "needs a \"prefab\"");
        // A mark is found again by its name, so one without a name could not be referred to.
        if ((entry.kind == CellKind::kSurvivor || entry.kind == CellKind::kMark) && entry.name.empty())
            return Fail(err, file, where, "needs a \"name\"");
        // The exit counts as a door here. "locked": false is accepted for any kind, because only
        // the resulting value is tested.
        if (entry.locked && entry.kind != CellKind::kDoor && entry.kind != CellKind::kExit)
            return Fail(err, file, where, "only doors can be locked");
        // Replaces the whole entry. If the kit gives '#' a prefab and a height and the level
        // redefines '#' with another prefab only, the height goes back to the default 2.5.
        legend[it.key()[0]] = entry;
    }
    return true;
}

// A missing key is a success and leaves out untouched, so the default already in the field stays.
// Only a value that is present but no number is an error.
bool ReadNumber(ash::JsonView j, const char* key, float& out, const std::string& file, const std::string& where,
                ContentError& err) {
    if (!j.contains(key)) return true;
    if (!JsonToFloat(j[key], out)) return Fail(err, file, where, std::string("\"") + key + "\" must be a number");
    return true;
}

bool ReadText(const std::string& path, std::string& text, ContentError& err) {
    std::string error;
    // The size limit goes into the read itself, so an oversized file is refused before there is
    // any parsing. The comparison below depends on the exact wording of the reader's "file not
    // found" message.
    if (!ReadRegularFile(path, kMaxLevelFileBytes, text, error))
        return Fail(err, path, "", error == "file not found" ? "file not found or not readable" : error);
    return true;
}

}  // namespace

// An unknown name gives an empty text, not an error, and is not added to the map.
std::string LevelKit::Place(const std::string& what) const {
    auto it = places.find(what);
    return it == places.end() ? std::string() : it->second;
}

bool ReadLevelKit(const std::string& path, LevelKit& kit, ContentError& err) {
    ash::Json j;
    if (!ReadJsonFile(path, j, err)) return false;
    return ParseLevelKit(j, path, kit, err);
}

// Starts from a fresh kit, so nothing of an earlier load survives and each entry left out keeps
// its default from LevelKit. Top-level entries that are not asked for here are passed over,
// whereas ParseLevel refuses unknown ones.
bool ParseLevelKit(ash::JsonView j, const std::string& file, LevelKit& kit, ContentError& err) {
    kit = LevelKit{};
    kit.file = file;
    if (!j.IsObject()) return Fail(err, file, "(root)", "the level kit must be {...}");
    // The chain stops at the first failure, so err describes that one and is not overwritten by a
    // later read.
    if (!ReadNumber(j, "cellSize", kit.cellSize, file, "(root)", err) ||
        !ReadNumber(j, "agentRadius", kit.agentRadius, file, "(root)", err) ||
        !ReadNumber(j, "pickupHeight", kit.pickupHeight, file, "(root)", err) ||
        !ReadNumber(j, "doorWidth", kit.doorWidth, file, "(root)", err))
        return false;
    // CellToWorld multiplies by cellSize: zero would put all cells on one point and a negative
    // size would mirror the map.
    if (kit.cellSize <= 0 || kit.doorWidth <= 0) return Fail(err, file, "(root)", "cellSize and doorWidth must be > 0");
    if (j.contains("buildNavMesh")) {
        if (!j["buildNavMesh"].IsBool()) return Fail(err, file, "buildNavMesh", "must be true or false");
        kit.buildNavMesh = j["buildNavMesh"].Bool();
    }
    if (j.contains("keyPrefab")) {
        if (!j["keyPrefab"].IsString()) return Fail(err, file, "keyPrefab", "must be a text");
        kit.keyPrefab = j["keyPrefab"].String();
    }
    if (j.contains("camera")) {
        const auto& c = j["camera"];
        if (!c.IsObject()) return Fail(err, file, "camera", "must be {...}");
        if (!ReadNumber(c, "fov", kit.cameraFov, file, "camera", err) ||
            !ReadNumber(c, "pitch", kit.cameraPitch, file, "camera", err) ||
            !ReadNumber(c, "aspect", kit.cameraAspect, file, "camera", err) ||
            !ReadNumber(c, "margin", kit.cameraMargin, file, "camera", err) ||
            !ReadNumber(c, "maxHeight", kit.cameraMaxHeight, file, "camera", err))
            return false;
        // The view reaches half the field of view above and below the pitch, and both edges must
        // point at the floor. The defaults give 65 - 20 = 45 and 65 + 20 = 85 degrees, which pass;
        // a pitch of 20 with the same field of view gives an upper edge of 0, the horizon, and is
        // refused. Values missing from "camera" take part with their defaults.
        if (kit.cameraFov <= 1.0f || kit.cameraFov >= 170.0f || kit.cameraAspect <= 0.0f ||
            kit.cameraPitch - kit.cameraFov / 2 <= 1.0f || kit.cameraPitch + kit.cameraFov / 2 >= 179.0f)
            return Fail(err, file, "camera", "the whole view must look down at the floor, below the horizon");
    }
    if (j.contains("legend") && !ParseLegend(j["legend"], file, kit.legend, err)) return false;
    if (j.contains("roots")) {
        if (!j["roots"].IsArray()) return Fail(err, file, "roots", "must be a list of objects");
        kit.roots.assign(j["roots"].begin(), j["roots"].end());
    }
    if (j.contains("lightModes")) {
        if (!j["lightModes"].IsObject()) return Fail(err, file, "lightModes", "must be {\"dark\": [...]}");
        // A mode can be written by name or by digit. If both spellings of one mode occur, the one
        // visited later replaces the other's list, because assign does not append.
        for (auto it = j["lightModes"].begin(); it != j["lightModes"].end(); ++it) {
            LightMode mode = LightMode::lit;
            if (!ReadLightMode(it.key(), mode))
                return Fail(err, file, "lightModes", "light modes are \"lit\", \"dark\" and \"lightBackOn\"");
            if (!it.value().IsArray()) return Fail(err, file, "lightModes", "each mode lists overrides of roots");
            kit.lightModes[mode].assign(it.value().begin(), it.value().end());
        }
    }
    // Both entries are plain tables from name to text, so one loop checks them and the key decides
    // which map is filled.
    for (const char* k : {"places", "bindings"}) {
        if (!j.contains(k)) continue;
        if (!j[k].IsObject()) return Fail(err, file, k, "must be {\"name\": \"text\", ...}");
        for (auto it = j[k].begin(); it != j[k].end(); ++it) {
            if (!it.value().IsString()) return Fail(err, file, std::string(k) + " \"" + it.key() + "\"", "must be a text");
            (std::string(k) == "places" ? kit.places : kit.bindings)[it.key()] = it.value().String();
        }
    }
    if (j.contains("survivors")) {
        if (!j["survivors"].IsArray()) return Fail(err, file, "survivors", "must be a list of names");
        // The order of the list is kept, since it decides which survivor comes first.
        for (const auto& s : j["survivors"]) {
            if (!s.IsString()) return Fail(err, file, "survivors", "must be a list of names");
            kit.survivorOrder.push_back(s.String());
        }
    }
    return true;
}

// Takes a column and row counted from 0 and reports them counted from 1: CellWhere(4, 2) starts
// with "map row 3" and ends with "column 5". The line number is an extra, left out when the row
// can't be found in the text.
std::string LevelData::CellWhere(int col, int row) const {
    std::string s = "map row " + std::to_string(row + 1);
    // The row's line in the file: rows are written one per line after "map".
    size_t at = text.find("\"map\"");
    // The row test protects the indexing of map below. While the map is empty the method still
    // gives a row and column, only without the line.
    if (at != std::string::npos && row < height()) {
        // Finds the quoted rows one after the other, each search starting just past the previous
        // hit. Looking for the wanted row directly would stop at the first row with the same
        // content, and maps often repeat rows. A row written with JSON escapes differs from its
        // parsed text and may not be found.
        for (int r = 0; r <= row && at != std::string::npos; ++r) {
            at = text.find("\"" + map[static_cast<size_t>(r)] + "\"", at + 1);
        }
        if (at != std::string::npos) {
            int line = 1;
            for (size_t i = 0; i < at; ++i)
                if (text[i] == '\n') ++line;
            s += " (line " + std::to_string(line) + ")";
        }
    }
    return s + ", column " + std::to_string(col + 1);
}

bool ReadLevelFile(const std::string& path, const LevelKit& kit, LevelData& level, ContentError& err) {
    std::string text;
    if (!ReadText(path, text, err)) return false;
    return ParseLevel(std::move(text), path, kit, level, err);
}

// The order of the steps matters: the legend must be complete before the map is checked, and the
// map must be read before the entities, whose places may name marks found on it. The text is moved
// into level and kept there because CellWhere searches it. Limits are tested before the data they
// cover is copied.
bool ParseLevel(std::string text, const std::string& file, const LevelKit& kit, LevelData& level, ContentError& err) {
    level = LevelData{};
    level.file = file;
    // Repeated from ReadText because text can also arrive here without passing through a file. It
    // must come before the move, which leaves text without its content.
    if (text.size() > kMaxLevelFileBytes)
        return Fail(err, file, "", "too large (" + std::to_string(text.size()) + " bytes, at most " +
                                       std::to_string(kMaxLevelFileBytes) + ")");
    level.text = std::move(text);
    ash::Json j;
    if (!ParseJsonText(level.text, file, j, err)) return false;
    if (!j.IsObject()) return Fail(err, file, "(root)", "a level must be {...}");

    // All entries a level may have at the top; anything else is refused so that a typing error is
    // noticed. "comment" is accepted but never read. A new entry must be added here as well as
    // parsed below.
    static const std::set<std::string> known = {"level", "lightMode", "twoPlayers", "legend", "map", "zombies",
                                                "humans", "pickups", "scene", "story", "comment",
                                                "ownScene"};
    for (auto it = j.begin(); it != j.end(); ++it)
        if (!known.count(it.key())) return Fail(err, file, "(root)", "unknown entry \"" + it.key() + "\"");

    long long number = 0;
    // Without this entry level.level stays 0, which a file cannot set itself because the range
    // starts at 1.
    if (j.contains("level")) {
        if (!JsonToInteger(j["level"], 1, kMaxLevelNumber, number))
            return Fail(err, file, "level", "must be a level number from 1 to " + std::to_string(kMaxLevelNumber));
        level.level = static_cast<int>(number);
    }
    if (j.contains("lightMode")) {
        const ash::JsonView m = j["lightMode"];
        bool ok = false;
        if (m.IsString()) {
            ok = ReadLightMode(m.String(), level.lightMode);
        } else if (JsonToInteger(m, 0, 2, number)) {  // the numbers of older files
            level.lightMode = static_cast<LightMode>(number);
            ok = true;
        }
        if (!ok) return Fail(err, file, "lightMode", "must be \"lit\", \"dark\" or \"lightBackOn\" (light back on)");
    }
    if (j.contains("twoPlayers")) {
        if (!j["twoPlayers"].IsBool()) return Fail(err, file, "twoPlayers", "must be true or false");
        level.twoPlayers = j["twoPlayers"].Bool();
    }
    if (j.contains("ownScene")) {
        if (!j["ownScene"].IsBool()) return Fail(err, file, "ownScene", "must be true or false");
        level.ownScene = j["ownScene"].Bool();
    }
    // Besides "ownScene" itself, only "level", "comment" and "story" can remain in such a file,
    // and the story must hold at least one object. Writing "ownScene": false changes nothing.
    if (level.ownScene) {
        // Nothing of the kit is built, so nothing that is placed through it can be written.
        for (const char* k : {"legend", "map", "zombies", "humans", "pickups", "scene", "lightMode", "twoPlayers"})
            if (j.contains(k))
                return Fail(err, file, k, "a level that is its own scene (\"ownScene\") has no \"" + std::string(k) + "\"");
        if (!j.contains("story") || !j["story"].IsArray() || j["story"].empty())
            return Fail(err, file, "story", "a level that is its own scene (\"ownScene\") is built from its \"story\" objects");
    }
    // Copied first so that ParseLegend can put the level's entries over it; the kit itself stays
    // unchanged for the next level.
    level.legend = kit.legend;
    if (j.contains("legend") && !ParseLegend(j["legend"], file, level.legend, err)) return false;

    if (!level.ownScene && (!j.contains("map") || !j["map"].IsArray() || j["map"].empty()))
        return Fail(err, file, "map", "a level needs a \"map\": a list of rows");
    // A level with its own scene carries on with zero rows, so width and height are 0 and the map
    // loops below do nothing. The empty array has a name so that it lives as long as the view of
    // it.
    const ash::Json noMap = ash::Json::Array();
    ash::JsonView mapRows = level.ownScene ? ash::JsonView(noMap) : ash::JsonView(j["map"]);
    if (mapRows.size() > static_cast<size_t>(kMaxMapSide))
        return Fail(err, file, "map", "has " + std::to_string(mapRows.size()) + " rows, at most " +
                                          std::to_string(kMaxMapSide) + " are allowed");
    for (const auto& row : mapRows) {
        if (!row.IsString()) return Fail(err, file, "map", "every row must be a text");
        if (row.String().size() > static_cast<size_t>(kMaxMapSide))
            return Fail(err, file, "map", "a row has " + std::to_string(row.String().size()) +
                                              " cells, at most " + std::to_string(kMaxMapSide) + " are allowed");
        level.map.push_back(row.String());
    }
    // All rows must be as long as the first, because width() looks only at that one and At()
    // indexes without a check. This runs after the rows are all stored, as CellWhere needs them to
    // find the line.
    for (int r = 0; r < level.height(); ++r)
        if (static_cast<int>(level.map[static_cast<size_t>(r)].size()) != level.width())
            return Fail(err, file, level.CellWhere(0, r),
                        "row has " + std::to_string(level.map[static_cast<size_t>(r)].size()) +
                            " cells, the first has " + std::to_string(level.width()));
    for (int r = 0; r < level.height(); ++r)
        for (int c = 0; c < level.width(); ++c) {
            char ch = level.At(c, r);
            // Once this loop has passed, Cell() finds an entry for every position on the map, and
            // its legend.at() does not throw.
            auto it = level.legend.find(ch);
            if (it == level.legend.end())
                return Fail(err, file, level.CellWhere(c, r), std::string("unknown map character '") + ch + "'");
            // emplace keeps an existing entry, so if a mark's name occurs several times, the first
            // one counts, going row by row from the top and from left to right.
            if (it->second.kind == CellKind::kMark) level.marks.emplace(it->second.name, Vector2{float(c), float(r)});
        }

    // Turns a mark name or a [column, row] pair into a cell. It reads level.marks and the map
    // size, so it can only be used after the map loop above.
    auto readCell = [&](ash::JsonView v, const std::string& where, Vector2& out) {
        if (v.IsString()) {
            auto m = level.marks.find(v.String());
            if (m == level.marks.end()) return Fail(err, file, where, "no mark \"" + v.String() + "\" on the map");
            out = m->second;
            return true;
        }
        if (!v.IsArray() || v.size() != 2 || !v[0].IsNumber() || !v[1].IsNumber())
            return Fail(err, file, where, "a place is [column, row] or the name of a mark");
        // Fractions are allowed, and whole numbers are cell centres, so the range ends at the last
        // centre: on a map 24 cells wide, 23 is the largest column and 23.5 is outside.
        if (!JsonToFloat(v[0], out.x) || !JsonToFloat(v[1], out.y) || out.x < 0 || out.y < 0 ||
            out.x > level.width() - 1 || out.y > level.height() - 1)
            return Fail(err, file, where, v.Dump() + " is outside the map");
        return true;
    };

    // Counts across the three lists, not for each: with a limit of 256, 200 zombies and 57 humans
    // fail at "humans". A list is counted before its entries are read.
    size_t entities = 0;
    for (const char* list : {"zombies", "humans", "pickups"}) {
        if (!j.contains(list)) continue;
        if (!j[list].IsArray()) return Fail(err, file, list, "must be a list");
        entities += j[list].size();
        if (entities > static_cast<size_t>(kMaxLevelEntities))
            return Fail(err, file, list, "zombies, humans and pickups number more than " +
                                             std::to_string(kMaxLevelEntities) + " together");
        int index = 0;
        for (const auto& e : j[list]) {
            std::string where = std::string(list) + "[" + std::to_string(index) + "]";
            if (!e.IsObject() || !e.contains("kind") || !e["kind"].IsString())
                return Fail(err, file, where, "needs a \"kind\" (the prefab it is made from)");
            LevelEntity ent;
            ent.list = list;
            // The place text above was built before this increment, so message and entity carry
            // the same number; the second zombie is "zombies[1]" and has index 1.
            ent.index = index++;
            ent.kind = e["kind"].String();
            // Made an object at once, so it is an empty object and not a null value when the level
            // overrides nothing.
            ent.overrides = ash::Json::Object();
            for (auto f = e.begin(); f != e.end(); ++f) {
                const std::string& k = f.key();
                const auto& v = f.value();
                if (k == "kind") continue;
                if (k == "name") {
                    if (!v.IsString() || v.String().empty()) return Fail(err, file, where, "\"name\" must be a text");
                    ent.name = v.String();
                } else if (k == "at") {
                    if (!readCell(v, where + ".at", ent.cell)) return false;
                } else if (k == "rotation") {
                    if (!ReadDegrees(v, ent.rotation)) return Fail(err, file, where, kDegreesProblem);
                } else if (k == "waypoints") {
                    if (!v.IsArray()) return Fail(err, file, where, "\"waypoints\" must be a list of places");
                    if (v.size() > static_cast<size_t>(kMaxWaypoints))
                        return Fail(err, file, where, "more than " + std::to_string(kMaxWaypoints) + " waypoints");
                    for (size_t w = 0; w < v.size(); ++w) {
                        Vector2 p;
                        if (!readCell(v[w], where + ".waypoints[" + std::to_string(w) + "]", p)) return false;
                        ent.waypoints.push_back(p);
                    }
                } else if (k == "equipment") {
                    if (!v.IsObject()) return Fail(err, file, where, "\"equipment\" must be {\"slot\": \"name\"}");
                    // Only the outer shape is checked here; slots and equipment names are stored
                    // as written.
                    ent.equipment = v;
                } else if (k == "components" || k == "children" || k == "tag" || k == "layer" || k == "active") {
                    // Kept under the same key and not looked into, so mistakes inside these values
                    // are not reported here.
                    ent.overrides[k].Set(v);
                } else {
                    return Fail(err, file, where, "unknown entry \"" + k + "\"");
                }
            }
            // Tested on the source object, because a missing place would otherwise look like a
            // default cell.
            if (!e.contains("at")) return Fail(err, file, where, "needs \"at\": [column, row] or a mark name");
            level.entities.push_back(std::move(ent));
        }
    }
    // Scene overrides and story objects share one limit, counted in the same way as the entities
    // above.
    size_t roots = 0;
    for (const char* list : {"scene", "story"}) {
        if (!j.contains(list)) continue;
        if (!j[list].IsArray()) return Fail(err, file, list, "must be a list of objects");
        roots += j[list].size();
        if (roots > static_cast<size_t>(kMaxLevelRoots))
            return Fail(err, file, list, "scene and story objects number more than " + std::to_string(kMaxLevelRoots));
        for (const auto& n : j[list]) {
            // A scene entry is matched to a root of the kit by its name, so it would be of no use
            // without one.
            if (!n.IsObject() || !n.contains("name") || !n["name"].IsString())
                return Fail(err, file, list, "every object needs a \"name\"");
            (std::string(list) == "scene" ? level.sceneOverrides : level.story).push_back(n);
        }
    }
    return true;
}

// Adding 0.5 leads to the cell's centre. Rows count from the far edge while z grows away from the
// camera, so the row is subtracted from the height. With 40 rows and cells of 0.5, cell (0, 39)
// lies at x 0.25, z 0.25, and cell (0, 0) at z 39.5 * 0.5 = 19.75.
Vector3 CellToWorld(const LevelData& level, const LevelKit& kit, Vector2 cell, float y) {
    float s = kit.cellSize;
    return Vector3{(cell.x + 0.5f) * s, y, (static_cast<float>(level.height()) - cell.y - 0.5f) * s};
}

}  // namespace game
