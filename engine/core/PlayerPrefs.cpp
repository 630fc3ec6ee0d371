/*
 * Holds typed settings in memory and mirrors them in an SQLite file. Open() loads the whole table
 * into a map; getters and setters then touch only that map, while setters and deletions also mark
 * what has changed. Save() writes the marked changes in one transaction, and Close() calls it
 * before letting go of the file. Without an open file the map still works, but Save() returns
 * false and the next Open() clears it.
 */
#include "engine/core/PlayerPrefs.h"

#include <sqlite3.h>

#include <ctime>
#include <filesystem>
#include <map>
#include <set>
#include <system_error>
#include <variant>

#include "engine/core/Debug.h"

namespace ash {

namespace {

using Value = std::variant<int, float, std::string>;

// A key is in at most one of `dirty` and `deleted`, and a dirty key is always in `values`; Save()
// relies on both. `deleteAll` means the table is emptied before those two sets are applied.
struct Store {
    sqlite3* db = nullptr;
    std::string path;
    std::map<std::string, Value> values;
    std::set<std::string> dirty;
    std::set<std::string> deleted;
    bool deleteAll = false;
};

Store& S() {
    static Store s;
    return s;
}

bool Exec(sqlite3* db, const char* sql, std::string* err = nullptr) {
    char* msg = nullptr;
    int rc = sqlite3_exec(db, sql, nullptr, nullptr, &msg);
    if (rc != SQLITE_OK) {
        // The message may be null even on failure, so the text for the result code stands in.
        // SQLite allocated the message, hence sqlite3_free below.
        if (err) *err = msg ? msg : sqlite3_errstr(rc);
        sqlite3_free(msg);
        return false;
    }
    return true;
}

// Opens the file and checks it; on any failure returns null and says why.
sqlite3* OpenChecked(const std::string& path, std::string& why) {
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) {
        // A failed open can still give a handle, which holds the message and must be closed; the
        // text is copied out before that.
        why = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
        sqlite3_close(db);
        return nullptr;
    }
    // Waits up to 2000 ms for another connection's lock before a statement fails as busy.
    sqlite3_busy_timeout(db, 2000);
    if (!Exec(db, "PRAGMA journal_mode=WAL;", &why) || !Exec(db, "PRAGMA synchronous=FULL;", &why)) {
        sqlite3_close(db);
        return nullptr;
    }
    sqlite3_stmt* st = nullptr;
    std::string result;
    if (sqlite3_prepare_v2(db, "PRAGMA quick_check;", -1, &st, nullptr) == SQLITE_OK) {
        // The first row is enough: it reads "ok" for a sound file and describes a problem
        // otherwise.
        if (sqlite3_step(st) == SQLITE_ROW) {
            const unsigned char* t = sqlite3_column_text(st, 0);
            result = t ? reinterpret_cast<const char*>(t) : "";
        } else {
            result = sqlite3_errmsg(db);
        }
    } else {
        result = sqlite3_errmsg(db);
    }
    sqlite3_finalize(st);
    if (result != "ok") {
        why = "integrity check: " + result;
        sqlite3_close(db);
        return nullptr;
    }
    // `value` has no declared type, so SQLite keeps what was bound: the text "007" stays text. The
    // `type` column is 0 for int, 1 for float and 2 for string; Save() and LoadAll() must agree on
    // these.
    if (!Exec(db, "CREATE TABLE IF NOT EXISTS prefs (key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value);",
              &why)) {
        sqlite3_close(db);
        return nullptr;
    }
    return db;
}

// A failure part way leaves the rows read so far in `out`, so the caller must drop them.
bool LoadAll(sqlite3* db, std::map<std::string, Value>& out, std::string& why) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT key, type, value FROM prefs;", -1, &st, nullptr) != SQLITE_OK) {
        why = sqlite3_errmsg(db);
        return false;
    }
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        const unsigned char* k = sqlite3_column_text(st, 0);
        if (!k) continue;
        std::string key = reinterpret_cast<const char*>(k);
        switch (sqlite3_column_int(st, 1)) {
            case 0: out[key] = sqlite3_column_int(st, 2); break;
            // Floats are stored as doubles, which hold each finite float exactly, so narrowing
            // gives back the value that was set.
            case 1: out[key] = static_cast<float>(sqlite3_column_double(st, 2)); break;
            default: {
                const unsigned char* t = sqlite3_column_text(st, 2);
                out[key] = std::string(t ? reinterpret_cast<const char*>(t) : "");
            }
        }
    }
    sqlite3_finalize(st);
    if (rc != SQLITE_DONE) {
        why = sqlite3_errmsg(db);
        return false;
    }
    return true;
}

void MoveAside(const std::string& path, const std::string& why) {
    std::string aside = path + ".corrupt-" + std::to_string(static_cast<long long>(std::time(nullptr)));
    std::error_code ec;
    std::filesystem::rename(path, aside, ec);
    // The write-ahead log and its index go along with the database, so that the fresh file does
    // not meet the old log. They are often absent, so errors here are ignored.
    for (const char* suffix : {"-wal", "-shm"}) {
        std::error_code ignore;
        std::filesystem::rename(path + suffix, aside + suffix, ignore);
    }
    if (ec)
        Debug::Log("preference store " + path + " is damaged (" + why + ") and could not be moved aside: " +
                   ec.message() + "; starting a fresh one");
    else
        Debug::Log("preference store " + path + " is damaged (" + why + "); moved aside to " + aside +
                   ", starting a fresh one");
}

}  // namespace

bool PlayerPrefs::Open(const std::string& folder) {
    // Saves pending changes to the previous store, so it must run before the path and the marks
    // are reset.
    Close();
    Store& s = S();
    s.values.clear();
    s.dirty.clear();
    s.deleted.clear();
    s.deleteAll = false;
    s.path = folder + "/prefs.db";
    std::string why;
    sqlite3* db = OpenChecked(s.path, why);
    std::map<std::string, Value> loaded;
    if (db && !LoadAll(db, loaded, why)) {
        sqlite3_close(db);
        db = nullptr;
    }
    // Reached when the first try failed to open, check or read the file. The handle is closed by
    // then, so the file can be renamed before the one retry.
    if (!db) {
        MoveAside(s.path, why);
        loaded.clear();
        db = OpenChecked(s.path, why);
        if (!db) {
            Debug::Log("preference store " + s.path + " cannot be opened (" + why + "); settings will not be kept");
            return false;
        }
    }
    s.db = db;
    s.values = std::move(loaded);
    return true;
}

void PlayerPrefs::Close() {
    Store& s = S();
    if (!s.db) return;
    Save();
    sqlite3_close(s.db);
    s.db = nullptr;
}

// Unlike Close(), drops unsaved changes and empties the map.
void PlayerPrefs::Abandon() {
    Store& s = S();
    if (s.db) sqlite3_close(s.db);
    s.db = nullptr;
    s.values.clear();
    s.dirty.clear();
    s.deleted.clear();
    s.deleteAll = false;
}

namespace {
void Put(const std::string& key, Value v) {
    Store& s = S();
    s.values[key] = std::move(v);
    s.dirty.insert(key);
    // Setting a key again cancels its pending deletion; the INSERT OR REPLACE in Save() overwrites
    // the old row.
    s.deleted.erase(key);
}
}  // namespace

void PlayerPrefs::SetInt(const std::string& key, int value) { Put(key, value); }
void PlayerPrefs::SetFloat(const std::string& key, float value) { Put(key, value); }
void PlayerPrefs::SetString(const std::string& key, const std::string& value) { Put(key, value); }

// The stored type must match exactly, with no conversion: after SetFloat("a", 2), GetInt("a", 7)
// gives 7, although HasKey("a") is true. The other getters work the same way.
int PlayerPrefs::GetInt(const std::string& key, int defaultValue) {
    auto it = S().values.find(key);
    if (it == S().values.end()) return defaultValue;
    if (auto* v = std::get_if<int>(&it->second)) return *v;
    return defaultValue;
}

float PlayerPrefs::GetFloat(const std::string& key, float defaultValue) {
    auto it = S().values.find(key);
    if (it == S().values.end()) return defaultValue;
    if (auto* v = std::get_if<float>(&it->second)) return *v;
    return defaultValue;
}

std::string PlayerPrefs::GetString(const std::string& key, const std::string& defaultValue) {
    auto it = S().values.find(key);
    if (it == S().values.end()) return defaultValue;
    if (auto* v = std::get_if<std::string>(&it->second)) return *v;
    return defaultValue;
}

bool PlayerPrefs::HasKey(const std::string& key) { return S().values.count(key) > 0; }

void PlayerPrefs::DeleteKey(const std::string& key) {
    Store& s = S();
    if (s.values.erase(key)) s.deleted.insert(key);
    s.dirty.erase(key);
}

// Earlier marks can go because Save() empties the table first; keys set after this call are marked
// dirty again and written after that.
void PlayerPrefs::DeleteAll() {
    Store& s = S();
    s.values.clear();
    s.dirty.clear();
    s.deleted.clear();
    s.deleteAll = true;
}

bool PlayerPrefs::Save() {
    Store& s = S();
    if (!s.db) return false;
    if (s.dirty.empty() && s.deleted.empty() && !s.deleteAll) return true;
    std::string why;
    // Takes the write lock at once, so a busy file shows up here, before anything has been
    // changed.
    if (!Exec(s.db, "BEGIN IMMEDIATE;", &why)) {
        Debug::Log("preference store " + s.path + " cannot be written: " + why);
        return false;
    }
    bool ok = true;
    if (s.deleteAll) ok = Exec(s.db, "DELETE FROM prefs;", &why);
    sqlite3_stmt* del = nullptr;
    sqlite3_stmt* put = nullptr;
    ok = ok && sqlite3_prepare_v2(s.db, "DELETE FROM prefs WHERE key = ?1;", -1, &del, nullptr) == SQLITE_OK;
    ok = ok && sqlite3_prepare_v2(s.db, "INSERT OR REPLACE INTO prefs (key, type, value) VALUES (?1, ?2, ?3);", -1,
                                  &put, nullptr) == SQLITE_OK;
    // Once `ok` is false the remaining steps are skipped, so a statement that failed to prepare is
    // never used.
    for (auto it = s.deleted.begin(); ok && it != s.deleted.end(); ++it) {
        sqlite3_bind_text(del, 1, it->c_str(), -1, SQLITE_TRANSIENT);
        ok = sqlite3_step(del) == SQLITE_DONE;
        sqlite3_reset(del);
    }
    for (auto it = s.dirty.begin(); ok && it != s.dirty.end(); ++it) {
        const Value& v = s.values[*it];
        sqlite3_bind_text(put, 1, it->c_str(), -1, SQLITE_TRANSIENT);
        if (auto* i = std::get_if<int>(&v)) {
            sqlite3_bind_int(put, 2, 0);
            sqlite3_bind_int(put, 3, *i);
        } else if (auto* f = std::get_if<float>(&v)) {
            sqlite3_bind_int(put, 2, 1);
            sqlite3_bind_double(put, 3, *f);
        } else {
            sqlite3_bind_int(put, 2, 2);
            sqlite3_bind_text(put, 3, std::get<std::string>(v).c_str(), -1, SQLITE_TRANSIENT);
        }
        ok = sqlite3_step(put) == SQLITE_DONE;
        // A statement must be reset before it can be bound and run for the next key.
        sqlite3_reset(put);
    }
    // Read before the finalize and ROLLBACK calls, which could replace the connection's last
    // error.
    if (!ok) why = sqlite3_errmsg(s.db);
    sqlite3_finalize(del);
    sqlite3_finalize(put);
    if (ok && Exec(s.db, "COMMIT;", &why)) {
        // Marks are cleared only after the commit succeeds, so a failed Save() can be repeated
        // with nothing lost from memory.
        s.dirty.clear();
        s.deleted.clear();
        s.deleteAll = false;
        return true;
    }
    // Also needed after a failed COMMIT, which can leave the transaction open and make the next
    // BEGIN fail.
    Exec(s.db, "ROLLBACK;");
    Debug::Log("preference store " + s.path + " cannot be written: " + why);
    return false;
}

std::string PlayerPrefs::storePath() { return S().path; }

}  // namespace ash
