#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace game {

// The descriptor of a cloud saved game, as the services keep it beside the saved bytes.
struct SavedGameMetadata {
    std::string name;             // "AshfallowSavegame"
    int64_t totalPlayedTimeMs = 0;
    std::string description;      // "Saved game at …"
    std::string lastModified;     // when it was last committed, local time
    std::string version;          // the services' version of the bytes ("" while there are none)
    std::string descriptorVersion;  // the same for the descriptor
    bool exists = false;          // bytes have been committed at least once
};

// The platform's game services as the game reaches them: sign-in, the cloud saved game,
// achievements and the leaderboard. Until a service is attached and signed in, nothing is
// uploaded, reported or offered, and the screens stay shut.
class GoogleSaveScript {
public:
    // Status values of the saved-game requests.
    static constexpr int kSuccess = 1;
    static constexpr int kTimeoutError = -1;
    static constexpr int kInternalError = -2;
    static constexpr int kAuthenticationError = -3;
    static constexpr int kConflict = -4;  // another device's longer-played save stays in the cloud
    static const char* StatusName(int status);

    static constexpr const char* DEFAULT_SAVE_NAME = "AshfallowSavegame";

    using OpenCallback = std::function<void(int status, std::optional<SavedGameMetadata> metadata)>;
    using ReadCallback = std::function<void(int status, std::optional<std::string> bytes)>;

    // What a signed-in service answers. Every answer comes later, on the main thread.
    class Services {
    public:
        virtual ~Services() = default;
        virtual bool IsAuthenticated() const = 0;
        // Progress (percent, 100 = unlocked) of the achievement `id`; `done` gets the success.
        virtual void ReportProgress(const std::string& id, double percent, std::function<void(bool)> done) = 0;
        virtual void IncrementAchievement(const std::string& id, int steps, std::function<void(bool)> done) {
            (void)id, (void)steps;
            if (done) done(false);
        }
        virtual void ReportScore(const std::string& id, int64_t score, std::function<void(bool)> done) {
            (void)id, (void)score;
            if (done) done(false);
        }
        virtual void ShowAchievementsUI() = 0;
        virtual void ShowLeaderboardUI() = 0;
        // Opens the saved game `name`: its descriptor, or a fresh one when it has never been written.
        virtual void Open(const std::string& name, OpenCallback done) {
            (void)name;
            if (done) done(kAuthenticationError, std::nullopt);
        }
        // The bytes of the opened saved game; empty when it has none.
        virtual void Read(const SavedGameMetadata& metadata, ReadCallback done) {
            (void)metadata;
            if (done) done(kAuthenticationError, std::nullopt);
        }
        // Replaces the bytes and the descriptor, unless someone else wrote since `base` was opened
        // and his save has the longer played time (then kConflict and the cloud's descriptor).
        virtual void Commit(const SavedGameMetadata& base, const SavedGameMetadata& update, std::string bytes, OpenCallback done) {
            (void)base, (void)update, (void)bytes;
            if (done) done(kAuthenticationError, std::nullopt);
        }
    };

    // Sets up the services (the WebDAV account of the config folder, when there is one) and the
    // start of the played time. Once per run; later calls change nothing.
    static void Initialize(bool debug);
    // Calls `onAuth` with the sign-in result (at once when there is nothing to sign in to).
    static void Auth(const std::function<void(bool)>& onAuth);
    static bool initialized();

    // Attaches (or with null, detaches) the service that answers; forgets the opened descriptor.
    static void SetServices(std::shared_ptr<Services> services);
    static Services* services();
    static bool IsAuthenticated();

    static void OpenSaveData(const std::string& fileName, OpenCallback onDataOpen);
    static void ReadSaveData(const std::string& fileName, ReadCallback onDataRead);
    // Uploads `data` as the saved game's bytes, with the played time grown by the time since the
    // last upload. Nothing when not signed in or `data` is empty.
    static void WriteSaveData(const std::string& data);
    // The descriptor opened or committed last (kept between writes).
    static const std::optional<SavedGameMetadata>& currentMetadata();

    // Reports on the achievement or leaderboard named by the settings' entry `constant`
    // ("achievement_no_underpants"); only while signed in. Successes log "Achievement received",
    // "Incremental achievement reported" and "Score added to LB".
    static void ReportProgress(const std::string& constant, double percent);
    static void IncrementAchievement(const std::string& constant, int steps);
    static void ReportScore(const std::string& constant, int64_t score);
    static void ShowAchievementsUI();
    static void ShowLeaderboardUI();

    // Who opens the game's own achievements (true) and leaderboard (false) screens.
    static void SetScreenOpener(std::function<void(bool achievements)> opener);
    static void OpenScreen(bool achievements);

    // Forgets everything (tests).
    static void Reset();

private:
    static void Commit(const std::string& data, std::chrono::steady_clock::time_point from);
};

}  // namespace game
