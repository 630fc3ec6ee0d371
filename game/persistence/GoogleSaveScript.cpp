/*
 * Forwards the game's cloud-save, achievement and leaderboard requests to one attached service,
 * and holds them back while it is absent or not signed in. All calls share a single State. For the
 * cloud save, an open yields a descriptor that is kept in currentMetadata; Commit sends it as the
 * base of the next upload and replaces it with the descriptor the service answers with. Initialize
 * or SetServices has to attach a service before any request can get through. The state has no lock
 * and relies on the answers arriving on the main thread.
 */
#include "game/persistence/GoogleSaveScript.h"

#include "engine/core/Debug.h"
#include "game/core/GameSettings.h"
#include "game/persistence/AchievementBook.h"
#include "game/persistence/WebDavGameServices.h"

namespace game {

namespace {

struct State {
    bool initialized = false;
    std::shared_ptr<GoogleSaveScript::Services> services;
    // The base for the next upload; while it is empty, WriteSaveData has to open the saved game
    // first.
    std::optional<SavedGameMetadata> currentMetadata;
    // Start of the play time not yet added to the cloud total. A steady clock keeps changes of the
    // system time out of the measured span.
    std::chrono::steady_clock::time_point startDateTime = std::chrono::steady_clock::now();
    std::function<void(bool)> screenOpener;
};

// Built on the first call, so it is ready even for callers that run during static initialization.
State& S() {
    static State s;
    return s;
}

}  // namespace

const char* GoogleSaveScript::StatusName(int status) {
    switch (status) {
        case kSuccess: return "Success";
        case kTimeoutError: return "TimeoutError";
        case kInternalError: return "InternalError";
        case kAuthenticationError: return "AuthenticationError";
        case kConflict: return "Conflict";
        default: return "UnknownError";
    }
}

void GoogleSaveScript::Initialize(bool debug) {
    (void)debug;
    State& s = S();
    if (s.initialized) return;
    s.initialized = true;
    // Restarted here so that time before Initialize is not counted as played.
    s.startDateTime = std::chrono::steady_clock::now();
    // A service a test attached stays; otherwise the player's WebDAV share, when one is set up.
    if (!s.services) s.services = WebDavGameServices::FromConfigFolder();
}

// Only a WebDAV service that is not yet signed in starts a sign-in. The cast gives null for
// another kind of service and for none, and those cases report the present state at once.
void GoogleSaveScript::Auth(const std::function<void(bool)>& onAuth) {
    auto* dav = dynamic_cast<WebDavGameServices*>(S().services.get());
    if (dav && !dav->IsAuthenticated()) {
        // The callback is captured by copy, as the caller's reference may be gone by the time the
        // answer comes.
        dav->SignIn([onAuth](bool ok, const std::string&) {
            if (onAuth) onAuth(ok);
        });
        return;
    }
    if (onAuth) onAuth(IsAuthenticated());
}

bool GoogleSaveScript::initialized() { return S().initialized; }

void GoogleSaveScript::SetServices(std::shared_ptr<Services> services) {
    S().services = std::move(services);
    // The descriptor carries version strings of the service that issued it, so it must not serve
    // as a base for another one.
    S().currentMetadata.reset();
}

GoogleSaveScript::Services* GoogleSaveScript::services() { return S().services.get(); }

bool GoogleSaveScript::IsAuthenticated() { return S().services && S().services->IsAuthenticated(); }

// Without a sign-in the callback runs inside this call, before it returns, so callers must be
// ready for an immediate answer.
void GoogleSaveScript::OpenSaveData(const std::string& fileName, OpenCallback onDataOpen) {
    if (!IsAuthenticated()) {
        if (onDataOpen) onDataOpen(kAuthenticationError, std::nullopt);
        return;
    }
    S().services->Open(fileName, std::move(onDataOpen));
}

void GoogleSaveScript::ReadSaveData(const std::string& fileName, ReadCallback onDataRead) {
    if (!IsAuthenticated()) {
        if (onDataRead) onDataRead(kAuthenticationError, std::nullopt);
        return;
    }
    // The service may have been detached between the request and this answer, so the pointer is
    // tested again before Read. The descriptor is kept as well, which lets a later write skip the
    // open.
    OpenSaveData(fileName, [onDataRead](int status, std::optional<SavedGameMetadata> meta) {
        // A failed open gives the reader no answer.
        if (status != kSuccess || !meta || !S().services) return;
        S().currentMetadata = meta;
        S().services->Read(*meta, onDataRead);
    });
}

void GoogleSaveScript::WriteSaveData(const std::string& data) {
    if (!IsAuthenticated() || data.empty()) return;
    const auto from = S().startDateTime;
    if (S().currentMetadata) {
        Commit(data, from);
        return;
    }
    // The data is copied into the callback, which may outlive the caller's string. A failed open
    // drops this upload and leaves the descriptor unset, so a later write tries the open again.
    OpenSaveData(DEFAULT_SAVE_NAME, [data, from](int status, std::optional<SavedGameMetadata> meta) {
        ash::Debug::Log(std::string("Cloud data write status: ") + StatusName(status));
        if (status != kSuccess || !meta) return;
        S().currentMetadata = meta;
        Commit(data, from);
    });
}

void GoogleSaveScript::Commit(const std::string& data, std::chrono::steady_clock::time_point from) {
    if (!S().services || !S().currentMetadata) return;
    const auto now = std::chrono::steady_clock::now();
    const auto span = std::chrono::duration_cast<std::chrono::milliseconds>(now - from).count();
    // The update starts as a copy of the base, so the name and versions carry over, and the base
    // itself goes along unchanged for the conflict check. With 60000 ms in the base and 5000 ms
    // since `from`, the update says 65000.
    SavedGameMetadata update = *S().currentMetadata;
    update.totalPlayedTimeMs += span;
    update.lastModified = AchievementBook::LocalTime("%Y-%m-%d %H:%M:%S");
    update.description = "Saved game at " + update.lastModified;
    S().services->Commit(*S().currentMetadata, update, data, [](int status, std::optional<SavedGameMetadata> meta) {
        if (status == kConflict) {
            ash::Debug::Log("Cloud save conflict: the cloud's save was played longer and stays; this upload is dropped");
        } else if (status != kSuccess) {
            ash::Debug::Log(std::string("Cloud save commit failed: ") + StatusName(status));
        }
        // The next upload starts from what the cloud holds now; a failed one opens it again.
        if (meta) {
            S().currentMetadata = meta;
        } else {
            S().currentMetadata.reset();
        }
    });
    // Moved on without regard to the answer; a later WriteSaveData measures from this moment.
    S().startDateTime = now;
}

const std::optional<SavedGameMetadata>& GoogleSaveScript::currentMetadata() { return S().currentMetadata; }

void GoogleSaveScript::ReportProgress(const std::string& constant, double percent) {
    if (!IsAuthenticated()) return;
    // The settings translate the game's name for the achievement into the service's id. An empty
    // id means nothing is sent; the two methods below follow the same rule.
    std::string id = GameSettings::Text("gameServices", constant);
    if (id.empty()) return;
    S().services->ReportProgress(id, percent, [](bool success) {
        if (success) ash::Debug::Log("Achievement received");
    });
}

void GoogleSaveScript::IncrementAchievement(const std::string& constant, int steps) {
    if (!IsAuthenticated() || steps <= 0) return;
    std::string id = GameSettings::Text("gameServices", constant);
    if (id.empty()) return;
    S().services->IncrementAchievement(id, steps, [](bool success) {
        if (success) ash::Debug::Log("Incremental achievement reported");
    });
}

void GoogleSaveScript::ReportScore(const std::string& constant, int64_t score) {
    if (!IsAuthenticated()) return;
    std::string id = GameSettings::Text("gameServices", constant);
    if (id.empty()) return;
    S().services->ReportScore(id, score, [](bool success) {
        if (success) ash::Debug::Log("Score added to LB");
    });
}

void GoogleSaveScript::ShowAchievementsUI() {
    if (IsAuthenticated()) S().services->ShowAchievementsUI();
}

void GoogleSaveScript::ShowLeaderboardUI() {
    if (IsAuthenticated()) S().services->ShowLeaderboardUI();
}

void GoogleSaveScript::SetScreenOpener(std::function<void(bool)> opener) { S().screenOpener = std::move(opener); }

// Does not depend on a sign-in, and does nothing until an opener is set.
void GoogleSaveScript::OpenScreen(bool achievements) {
    if (S().screenOpener) S().screenOpener(achievements);
}

void GoogleSaveScript::Reset() {
    State& s = S();
    s.services.reset();
    s.currentMetadata.reset();
    // Lets the next Initialize look for a service again.
    s.initialized = false;
    s.startDateTime = std::chrono::steady_clock::now();
}

}  // namespace game
