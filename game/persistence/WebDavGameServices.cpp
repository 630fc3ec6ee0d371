/*
 * Keeps the saved game and a copy of the achievement book on a WebDAV share. The account comes
 * from a JSON file or from SetAccount; SignIn then checks the server, makes the game's folder and
 * merges the book. A saved game is two files, the payload and a JSON descriptor: Open returns
 * their metadata, which Read and Commit take as their starting point. Uploads are conditional on
 * the version last seen, and a 412 answer leads to another look at the share, a limited number of
 * times. Server work finishes in callbacks, and signedIn_ gates the saved-game calls and the
 * book's upload.
 */
#include "game/persistence/WebDavGameServices.h"

#include <cstdio>

#include "engine/core/Application.h"
#include "engine/core/AtomicFile.h"
#include "engine/core/Debug.h"
#include "engine/core/FileRead.h"
#include "engine/core/Json.h"
#include "game/persistence/AchievementBook.h"
#include "game/persistence/FileSave.h"

namespace game {

namespace {

// 16 shifted by 10 is 16384 bytes, the size limit handed to the reader of the account file.
constexpr size_t kMaxAccountBytes = 16u << 10;
constexpr int kCommitAttempts = 3;  // a write that keeps meeting another device's gives up after this
constexpr const char* kBookFile = "achievements.json";

// A save named slot has its payload in slot and its descriptor in slot.json. No separator is
// added, so kFolder has to end with one for FolderVersions to find the files by a slash and the
// name.
std::string PayloadPath(const std::string& name) { return std::string(WebDavGameServices::kFolder) + name; }
std::string DescriptorPath(const std::string& name) { return PayloadPath(name) + ".json"; }
std::string BookPath() { return std::string(WebDavGameServices::kFolder) + kBookFile; }

bool EndsWith(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// Makes an upload depend on what was last seen. An empty version stands for no file, so the upload
// may only create one; otherwise it may only replace exactly that version. A server that finds the
// condition unmet answers 412, which the callers handle.
ash::WebDav::Condition ConditionFor(const std::string& version) {
    if (version.empty()) return {ash::WebDav::Condition::IfNoneMatch, ""};
    return {ash::WebDav::Condition::IfMatch, version};
}

}  // namespace

// ---- the account

std::string WebDavGameServices::AccountFilePath() { return ash::Application::configPath() + "/cloud.json"; }

// Returns the key of the message to show, or an empty string when the address is accepted.
std::string WebDavGameServices::CheckServer(const std::string& server) {
    if (!ash::WebDav::ValidServer(server)) return "UI/CloudBadAddress";
    // A user name or password inside the address would travel and be shown with it.
    const size_t authority = server.find("://") + 3;
    const size_t end = server.find_first_of("/?#", authority);
    if (server.substr(authority, end == std::string::npos ? std::string::npos : end - authority).find('@') != std::string::npos)
        return "UI/CloudBadAddress";
    // Basic authentication sends the password as it is: only inside TLS, or to this machine.
    if (server.rfind("https://", 0) != 0 && !ash::WebDav::IsLoopback(server)) return "UI/CloudNeedsHttps";
    return "";
}

// There are three outcomes: an account; no account and an empty key, when there is no file; no
// account and a key, when the file was refused. Callers need the key to tell the last two apart.
std::optional<WebDavGameServices::Account> WebDavGameServices::ReadAccountFile(std::string& messageKey) {
    messageKey.clear();
    const std::string path = AccountFilePath();
    std::optional<ash::files::FileStatus> st = ash::files::StatusOf(path);
    if (!st) return std::nullopt;
    if (!st->regular || !st->ownedByUser) {
        ash::Debug::Log("cloud.json is refused: it is not a plain file of this user");
        messageKey = "UI/CloudFileUnsafe";
        return std::nullopt;
    }
    // The mask covers the permission bits of the group and of others: 0644 leaves 044 and is
    // refused, 0600 leaves 0 and passes.
    if ((st->mode & 077) != 0) {
        char mode[8];
        std::snprintf(mode, sizeof mode, "%04o", st->mode & 0777);
        ash::Debug::Log(std::string("cloud.json is refused: others can read it (mode ") + mode + "); chmod 600 " + path);
        messageKey = "UI/CloudFileUnsafe";
        return std::nullopt;
    }
    std::string text, error;
    if (!ash::ReadRegularFile(path, kMaxAccountBytes, text, error)) {
        ash::Debug::Log("cloud.json cannot be read: " + error);
        messageKey = "UI/CloudFileUnsafe";
        return std::nullopt;
    }
    ash::Json j = ash::Json::Parse(text);
    // A missing key, a value that is not text and a document that is not an object all give an
    // empty string, so the check on server and user below covers those cases at once.
    auto str = [&](const char* k) { return j.IsObject() && j.contains(k) && j[k].IsString() ? j[k].String() : std::string(); };
    Account a{str("server"), str("user"), str("password")};
    if (a.server.empty() || a.user.empty()) {
        ash::Debug::Log("cloud.json is not an account: it needs the texts \"server\", \"user\" and \"password\"");
        messageKey = "UI/CloudBadAddress";
        return std::nullopt;
    }
    if (std::string why = CheckServer(a.server); !why.empty()) {
        ash::Debug::Log("cloud.json is refused: the server address must be https (or http to this machine)");
        messageKey = why;
        return std::nullopt;
    }
    return a;
}

// The mode 0600 is needed for more than privacy: ReadAccountFile refuses a file with any bit set
// for the group or others.
bool WebDavGameServices::WriteAccountFile(const Account& account) {
    ash::Json j = ash::Json::Object({{"server", account.server}, {"user", account.user}, {"password", account.password}});
    std::string error;
    if (SaveSystem::FileSave::WriteFileAtomically(AccountFilePath(), j.Dump(1), 0600, error)) return true;
    ash::Debug::Log("cloud.json cannot be written: " + error);
    return false;
}

void WebDavGameServices::DeleteAccountFile() { ash::files::RemoveFile(AccountFilePath()); }

// The reason for a refused file is kept in lastMessage_, because SignIn without a client passes
// that on as its answer.
std::shared_ptr<WebDavGameServices> WebDavGameServices::FromConfigFolder() {
    std::string why;
    auto account = ReadAccountFile(why);
    auto s = std::make_shared<WebDavGameServices>(account);
    s->lastMessage_ = why;
    return s;
}

// ---- the client

WebDavGameServices::WebDavGameServices(std::optional<Account> account, ash::WebDav::Limits limits) : limits_(limits) {
    SetAccount(std::move(account));
}

WebDavGameServices::~WebDavGameServices() = default;

// Replaces the account and drops the old client, so the caller has to sign in again. With no
// account there is no client, and saved-game calls answer with an authentication error.
void WebDavGameServices::SetAccount(std::optional<Account> account) {
    signedIn_ = false;
    client_.reset();
    server_.clear();
    user_.clear();
    if (!account) return;
    server_ = account->server;
    user_ = account->user;
    client_ = std::make_unique<ash::WebDav>(ash::WebDav::Account{account->server, account->user, account->password}, limits_);
    // Has to follow the creation of the client, whose account is copied from this string; done
    // earlier, the client would get zeros for a password.
    std::fill(account->password.begin(), account->password.end(), '\0');
}

size_t WebDavGameServices::Pending() const { return client_ ? client_->Pending() : 0; }

// Logs a failed reply and translates it into a status for the callbacks. It also changes state:
// 401 or 403 signs the player out, so later saved-game calls stop at their first check until
// SignIn succeeds again. Status 0 means that no answer came.
int WebDavGameServices::Failure(const char* what, const ash::WebDavReply& reply) {
    if (reply.status == 0) {
        ash::Debug::Log(std::string("Cloud ") + what + ": the server did not answer (" + reply.error + ")");
        return GoogleSaveScript::kTimeoutError;
    }
    if (reply.status == 401 || reply.status == 403) {
        ash::Debug::Log(std::string("Cloud ") + what + ": the server refused the user name or password (" +
                        std::to_string(reply.status) + "); signed out");
        signedIn_ = false;
        return GoogleSaveScript::kAuthenticationError;
    }
    ash::Debug::Log(std::string("Cloud ") + what + ": the server answered " + std::to_string(reply.status));
    return GoogleSaveScript::kInternalError;
}

// Runs as a chain in which each request starts in the callback of the one before: a look at the
// server's root, the making of the folder, then the merge of the achievement book. The first two
// can end it with a message key; done is called once, at the end.
void WebDavGameServices::SignIn(SignInCallback done) {
    if (!client_) {
        if (done) done(false, lastMessage_);
        return;
    }
    client_->Propfind("", 0, [this, done](const ash::WebDavReply& r) {
        if (!r.Ok()) {
            Failure("sign-in failed", r);
            lastMessage_ = r.status == 0 ? "UI/CloudUnreachable"
                           : (r.status == 401 || r.status == 403) ? "UI/CloudWrongPassword"
                                                                  : "UI/CloudNotWebDav";
            signedIn_ = false;
            if (done) done(false, lastMessage_);
            return;
        }
        // The game's folder, made on the first sign-in (an existing one answers 405).
        client_->Mkcol(kFolder, [this, done](const ash::WebDavReply& m) {
            if (!m.Ok() && m.status != 405) {
                Failure("sign-in failed: the folder Ashfallow cannot be made", m);
                lastMessage_ = m.status == 0 ? "UI/CloudUnreachable" : "UI/CloudNotWebDav";
                if (done) done(false, lastMessage_);
                return;
            }
            // Must be set before PullBook, since the PushBook it starts returns at once while
            // signed out.
            signedIn_ = true;
            lastMessage_ = "UI/CloudSignedIn";
            ash::Debug::Log("Cloud signed in as " + user_ + " at " + server_);
            // The flag is read when the book has been answered, not assumed true: a 401 or 403 on
            // that request makes Failure clear it.
            PullBook([this, done] {
                if (done) done(signedIn_, lastMessage_);
            });
        });
    });
}

// The client and its account stay, so SignIn can be called again without SetAccount.
void WebDavGameServices::SignOut() {
    signedIn_ = false;
    lastMessage_.clear();
}

// ---- the saved game

void WebDavGameServices::FolderVersions(const std::string& name, std::function<void(int, const Versions&)> done) {
    // One listing of depth 1 yields the versions of the payload, the descriptor and the book
    // together. A file that is not listed keeps an empty version, which the callers take as not
    // there.
    client_->Propfind(kFolder, 1, [this, name, done](const ash::WebDavReply& r) {
        Versions v;
        // A missing folder is no error: nothing has been saved yet, so the versions stay empty.
        if (r.status == 404) {
            done(GoogleSaveScript::kSuccess, v);
            return;
        }
        if (!r.Ok()) {
            done(Failure("listing failed", r), v);
            return;
        }
        v.folder = true;
        for (const ash::WebDavEntry& e : ash::WebDav::ParseMultistatus(r.body)) {
            if (e.collection) continue;
            // The leading slash keeps a longer name from matching: for slot, an entry ending in
            // /slot counts and one ending in /myslot does not.
            if (EndsWith(e.href, "/" + name)) v.payload = e.etag;
            if (EndsWith(e.href, "/" + name + ".json")) v.descriptor = e.etag;
            if (EndsWith(e.href, std::string("/") + kBookFile)) v.book = e.etag;
        }
        done(GoogleSaveScript::kSuccess, v);
    });
}

std::string WebDavGameServices::DescriptorJson(const SavedGameMetadata& m) {
    ash::Json j = ash::Json::Object({{"name", m.name},
                                     {"totalPlayedTimeMs", m.totalPlayedTimeMs},
                                     {"description", m.description},
                                     {"lastModified", m.lastModified},
                                     {"payloadVersion", m.version}});
    return j.Dump(1);
}

// Takes over only fields that are present and of the right type; the others keep what m already
// holds. Negative played time counts as 0, and the texts are cut to 200 and 64 bytes. The name and
// the versions are left alone, since the caller has set them.
bool WebDavGameServices::ParseDescriptor(const std::string& text, SavedGameMetadata& m) {
    ash::Json j = ash::Json::Parse(text);
    if (!j.IsObject()) return false;
    if (j.contains("totalPlayedTimeMs") && j["totalPlayedTimeMs"].IsInteger())
        m.totalPlayedTimeMs = std::max<int64_t>(0, j["totalPlayedTimeMs"].Int());
    if (j.contains("description") && j["description"].IsString()) m.description = j["description"].String().substr(0, 200);
    if (j.contains("lastModified") && j["lastModified"].IsString()) m.lastModified = j["lastModified"].String().substr(0, 64);
    return true;
}

// Gathers what is known about a save without fetching its payload: versions from the listing,
// played time and texts from the descriptor. A save that does not exist is still a success, with
// exists false, and its metadata can serve as the base of a first Commit.
void WebDavGameServices::Open(const std::string& name, GoogleSaveScript::OpenCallback done) {
    if (!signedIn_ || !client_) {
        if (done) done(GoogleSaveScript::kAuthenticationError, std::nullopt);
        return;
    }
    FolderVersions(name, [this, name, done](int status, const Versions& v) {
        if (status != GoogleSaveScript::kSuccess) {
            if (done) done(status, std::nullopt);
            return;
        }
        SavedGameMetadata m;
        m.name = name;
        m.version = v.payload;
        m.descriptorVersion = v.descriptor;
        m.exists = !v.payload.empty();
        // Without a descriptor there is nothing more to fetch, and the remaining fields keep their
        // defaults.
        if (v.descriptor.empty()) {
            if (done) done(GoogleSaveScript::kSuccess, m);
            return;
        }
        client_->Get(DescriptorPath(name), [this, m, done](const ash::WebDavReply& r) mutable {
            if (!r.Ok()) {
                if (done) done(Failure("descriptor read failed", r), std::nullopt);
                return;
            }
            // A descriptor that is not ours counts as one with no played time; it is rewritten
            // at the next upload.
            if (!ParseDescriptor(r.body, m)) ash::Debug::Log("Cloud descriptor is not readable; its played time counts as 0");
            // The version that came with the content just read is preferred to the one from the
            // earlier listing, as the file may have changed in between.
            if (!r.etag.empty()) m.descriptorVersion = r.etag;
            if (done) done(GoogleSaveScript::kSuccess, m);
        });
    });
}

// Success with an empty text means that there is no save; a failure gives no text at all. Callers
// must keep the two apart.
void WebDavGameServices::Read(const SavedGameMetadata& metadata, GoogleSaveScript::ReadCallback done) {
    if (!signedIn_ || !client_) {
        if (done) done(GoogleSaveScript::kAuthenticationError, std::nullopt);
        return;
    }
    if (!metadata.exists) {
        if (done) done(GoogleSaveScript::kSuccess, std::string());
        return;
    }
    client_->Get(PayloadPath(metadata.name), [this, done](const ash::WebDavReply& r) {
        // The payload can disappear between Open and this request, so this counts as no save, just
        // like exists being false.
        if (r.status == 404) {
            if (done) done(GoogleSaveScript::kSuccess, std::string());
        } else if (!r.Ok()) {
            if (done) done(Failure("read failed", r), std::nullopt);
        } else if (done) {
            done(GoogleSaveScript::kSuccess, r.body);
        }
    });
}

// base is the state the caller last saw, update describes the new save, whose played time decides
// a conflict. The bytes go into a shared pointer, so that retries and nested callbacks use one
// buffer instead of copying it.
void WebDavGameServices::Commit(const SavedGameMetadata& base, const SavedGameMetadata& update, std::string bytes,
                                GoogleSaveScript::OpenCallback done) {
    if (!signedIn_ || !client_) {
        if (done) done(GoogleSaveScript::kAuthenticationError, std::nullopt);
        return;
    }
    CommitAttempt(base, update, std::make_shared<std::string>(std::move(bytes)), 0, std::move(done));
}

// 1. The versions now on the share. 2. When the bytes changed since `base` was read, another
// device wrote: its descriptor decides, and the longer played time stays. 3. The bytes, on the
// condition that they are still the version just seen. 4. The descriptor beside them.
void WebDavGameServices::CommitAttempt(SavedGameMetadata base, SavedGameMetadata update, std::shared_ptr<std::string> bytes,
                                       int attempt, GoogleSaveScript::OpenCallback done) {
    // Attempts 0, 1 and 2 reach the share; a third 412 calls this with 3 and ends here.
    if (attempt >= kCommitAttempts) {
        ash::Debug::Log("Cloud save: the share kept changing under the upload; it is tried again at the next upload");
        if (done) done(GoogleSaveScript::kInternalError, std::nullopt);
        return;
    }
    FolderVersions(update.name, [=, this](int status, const Versions& v) {
        if (status != GoogleSaveScript::kSuccess) {
            if (done) done(status, std::nullopt);
            return;
        }
        // Everything is captured by value because the replies arrive after this function has
        // returned. The payload goes up before the descriptor, so the descriptor is written only
        // for bytes that were accepted.
        auto put = [=, this](const std::string& expected, const std::string& descriptorVersion) {
            client_->Put(PayloadPath(update.name), *bytes, "text/plain; charset=utf-8", ConditionFor(expected),
                         [=, this](const ash::WebDavReply& r) {
                             if (r.status == 412) {
                                 // Someone wrote between our look and our write: look again.
                                 SavedGameMetadata stale = base;
                                 // Overwrites the base version so that the next attempt takes the
                                 // path that compares played times instead of uploading at once.
                                 stale.version = "\"changed\"";
                                 CommitAttempt(stale, update, bytes, attempt + 1, done);
                                 return;
                             }
                             if (!r.Ok()) {
                                 if (done) done(Failure("upload failed", r), std::nullopt);
                                 return;
                             }
                             SavedGameMetadata committed = update;
                             committed.exists = true;
                             committed.version = r.etag;
                             WriteDescriptor(committed, descriptorVersion, 0, done);
                         });
        };
        // Two empty versions are equal too: that is the first upload, which then goes out on the
        // condition that no file exists.
        if (v.payload == base.version) {
            put(v.payload, v.descriptor);
            return;
        }
        // Another device's save: read its descriptor and keep whichever was played longer.
        client_->Get(DescriptorPath(update.name), [=, this](const ash::WebDavReply& r) {
            SavedGameMetadata theirs;
            theirs.name = update.name;
            theirs.version = v.payload;
            // Left empty when the descriptor could not be read; the descriptor upload is then
            // allowed only to create the file.
            theirs.descriptorVersion = r.Ok() ? (r.etag.empty() ? v.descriptor : r.etag) : std::string();
            theirs.exists = !v.payload.empty();
            if (r.Ok()) ParseDescriptor(r.body, theirs);
            // Only a strictly longer played time wins for the share: with 5000 on both sides this
            // device uploads, with 5001 there the caller gets kConflict and the other save's
            // metadata, and nothing is written. A payload that has vanished from the share cannot
            // win.
            if (theirs.exists && theirs.totalPlayedTimeMs > update.totalPlayedTimeMs) {
                if (done) done(GoogleSaveScript::kConflict, theirs);
                return;
            }
            ash::Debug::Log("Cloud save conflict: this device's save was played longer and replaces the cloud's");
            put(v.payload, theirs.descriptorVersion);
        });
    });
}

// The second half of a commit, run when the payload is already on the share. expected is the
// descriptor's version seen earlier, and success is reported only once the descriptor is written
// as well.
void WebDavGameServices::WriteDescriptor(SavedGameMetadata meta, std::string expected, int attempt,
                                         GoogleSaveScript::OpenCallback done) {
    auto finish = [=, this](SavedGameMetadata m) {
        // The next Commit compares its base with the payload's version, so the metadata handed
        // back should carry one.
        if (!m.version.empty()) {
            if (done) done(GoogleSaveScript::kSuccess, m);
            return;
        }
        // A server that gives no version with its answer is asked for it.
        FolderVersions(m.name, [=](int status, const Versions& v) mutable {
            if (status != GoogleSaveScript::kSuccess) {
                if (done) done(status, std::nullopt);
                return;
            }
            m.version = v.payload;
            m.descriptorVersion = v.descriptor;
            if (done) done(GoogleSaveScript::kSuccess, m);
        });
    };
    client_->Put(DescriptorPath(meta.name), DescriptorJson(meta), "application/json", ConditionFor(expected),
                 [=, this](const ash::WebDavReply& r) mutable {
                     // With a limit of 3, attempts 0 and 1 look up the new version and write
                     // again; a 412 on attempt 2 falls through to the failure below.
                     if (r.status == 412 && attempt + 1 < kCommitAttempts) {
                         // The bytes are ours now, so the descriptor beside them is too.
                         FolderVersions(meta.name, [=, this](int status, const Versions& v) {
                             if (status != GoogleSaveScript::kSuccess) {
                                 if (done) done(status, std::nullopt);
                                 return;
                             }
                             WriteDescriptor(meta, v.descriptor, attempt + 1, done);
                         });
                         return;
                     }
                     if (!r.Ok()) {
                         if (done) done(Failure("descriptor upload failed", r), std::nullopt);
                         return;
                     }
                     meta.descriptorVersion = r.etag;
                     finish(meta);
                 });
}

// ---- achievements and scores: the local book answers, the share gets a copy

void WebDavGameServices::ReportProgress(const std::string& id, double percent, std::function<void(bool)> done) {
    // The book is loaded anew for each report, changed and saved, so the local file carries the
    // state between calls.
    AchievementBook book = AchievementBook::Load();
    // Save runs only when the book accepted the report, and ok needs both.
    bool ok = book.ReportProgress(id, percent) && book.Save();
    // The caller gets the local result before the share is contacted, so an upload that fails
    // later does not change the answer. PushBook does nothing while signed out.
    if (done) done(ok);
    if (ok) PushBook(0);
}

// Takes the same path as ReportProgress, but adds steps instead of setting a percentage.
void WebDavGameServices::IncrementAchievement(const std::string& id, int steps, std::function<void(bool)> done) {
    AchievementBook book = AchievementBook::Load();
    bool ok = book.Increment(id, steps) && book.Save();
    if (done) done(ok);
    if (ok) PushBook(0);
}

// The book takes the score without an id, so the leaderboard named by the caller makes no
// difference.
void WebDavGameServices::ReportScore(const std::string& id, int64_t score, std::function<void(bool)> done) {
    (void)id;
    AchievementBook book = AchievementBook::Load();
    bool ok = book.AddScore(score) && book.Save();
    if (done) done(ok);
    if (ok) PushBook(0);
}

void WebDavGameServices::ShowAchievementsUI() { GoogleSaveScript::OpenScreen(true); }

void WebDavGameServices::ShowLeaderboardUI() { GoogleSaveScript::OpenScreen(false); }

// Brings the share's book into the local one, then starts an upload of the result. then runs
// whatever the read gave, even on failure, and does not wait for that upload.
void WebDavGameServices::PullBook(std::function<void()> then) {
    client_->Get(BookPath(), [this, then](const ash::WebDavReply& r) {
        if (r.Ok()) {
            AchievementBook theirs;
            if (theirs.FromJson(r.body)) {
                AchievementBook mine = AchievementBook::Load();
                mine.Merge(theirs);
                mine.Save();
            }
        } else if (r.status != 404) {
            Failure("achievements read failed", r);
        }
        // Also done after a 404, which is how the share gets its first book.
        PushBook(0);
        if (then) then();
    });
}

// The share's book merged with ours, written on the condition that it did not change meanwhile.
void WebDavGameServices::PushBook(int attempt) {
    // The signed-in check is repeated on every attempt, because an earlier reply may have signed
    // the player out. Giving up loses nothing locally: the book is on disk, and a later push sends
    // it.
    if (!signedIn_ || !client_ || attempt >= kCommitAttempts) return;
    client_->Get(BookPath(), [this, attempt](const ash::WebDavReply& r) {
        // A 404 goes on, since a missing book is to be created; another failure stops here, before
        // anything is written over a book that could not be read.
        if (!r.Ok() && r.status != 404) {
            Failure("achievements read failed", r);
            return;
        }
        AchievementBook mine = AchievementBook::Load();
        if (r.Ok()) {
            AchievementBook theirs;
            if (theirs.FromJson(r.body)) mine.Merge(theirs);
        }
        const std::string text = mine.ToJson();
        // When the merge gives exactly the text already on the share, there is nothing to upload.
        if (r.Ok() && r.body == text) return;
        client_->Put(BookPath(), text, "application/json", ConditionFor(r.Ok() ? r.etag : std::string()),
                     [this, attempt](const ash::WebDavReply& w) {
                         // Another device wrote in between, so the next attempt reads and merges
                         // its book before writing again.
                         if (w.status == 412) return PushBook(attempt + 1);
                         if (!w.Ok()) Failure("achievements upload failed", w);
                     });
    });
}

}  // namespace game
