#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/web/WebDav.h"
#include "game/persistence/GoogleSaveScript.h"

namespace game {

// The game services on the player's own WebDAV share (Nextcloud, ownCloud, a NAS): signed in once
// the share answered an authenticated request; the cloud saved game is the file
// "Ashfallow/<name>" with its descriptor "Ashfallow/<name>.json" beside it; achievements and
// scores live in the data folder's book and are mirrored to "Ashfallow/achievements.json".
//
// Every write is conditional on the version read (If-Match, and a look at the version just
// before, for servers that ignore the header): when another device wrote in between, the save
// with the longer played time wins. The password is kept only in memory and, when the player
// asks for it, in "<config folder>/cloud.json" with mode 0600; it is never logged or shown.
class WebDavGameServices : public GoogleSaveScript::Services {
public:
    struct Account {
        std::string server;
        std::string user;
        std::string password;
    };
    // What a sign-in answered, as a text key for the player ("UI/CloudSignedIn", "UI/CloudWrongPassword" …).
    using SignInCallback = std::function<void(bool signedIn, const std::string& messageKey)>;

    static constexpr const char* kFolder = "Ashfallow/";

    // The account of "<config folder>/cloud.json" when there is a usable one; a service without
    // an account otherwise (it never signs in until one is given).
    static std::shared_ptr<WebDavGameServices> FromConfigFolder();
    static std::string AccountFilePath();
    // The account file's account; nullopt with `messageKey` (and a log line) when it is missing
    // (key ""), readable by others, not ours, or not an account.
    static std::optional<Account> ReadAccountFile(std::string& messageKey);
    // Writes the account file with mode 0600. False (logged) when it could not be written.
    static bool WriteAccountFile(const Account& account);
    static void DeleteAccountFile();
    // "" when `server` may carry a password: https, or http to this machine only; else a text key.
    static std::string CheckServer(const std::string& server);

    explicit WebDavGameServices(std::optional<Account> account, ash::WebDav::Limits limits = {});
    ~WebDavGameServices() override;

    // Replaces the account (signed out until SignIn answers).
    void SetAccount(std::optional<Account> account);
    bool HasAccount() const { return client_ != nullptr; }
    const std::string& server() const { return server_; }
    const std::string& user() const { return user_; }
    // Asks the share; signed in when it answered with success and the game's folder is there.
    void SignIn(SignInCallback done);
    void SignOut();
    // The text key of the last sign-in's answer, "" before any.
    const std::string& lastMessage() const { return lastMessage_; }
    // Requests not yet answered.
    size_t Pending() const;

    bool IsAuthenticated() const override { return signedIn_; }
    void ReportProgress(const std::string& id, double percent, std::function<void(bool)> done) override;
    void IncrementAchievement(const std::string& id, int steps, std::function<void(bool)> done) override;
    void ReportScore(const std::string& id, int64_t score, std::function<void(bool)> done) override;
    void ShowAchievementsUI() override;
    void ShowLeaderboardUI() override;
    void Open(const std::string& name, GoogleSaveScript::OpenCallback done) override;
    void Read(const SavedGameMetadata& metadata, GoogleSaveScript::ReadCallback done) override;
    void Commit(const SavedGameMetadata& base, const SavedGameMetadata& update, std::string bytes,
                GoogleSaveScript::OpenCallback done) override;

    // The descriptor file's text and back.
    static std::string DescriptorJson(const SavedGameMetadata& m);
    static bool ParseDescriptor(const std::string& text, SavedGameMetadata& m);

private:
    struct Versions {
        std::string payload, descriptor, book;
        bool folder = false;
    };
    void FolderVersions(const std::string& name, std::function<void(int status, const Versions&)> done);
    void CommitAttempt(SavedGameMetadata base, SavedGameMetadata update, std::shared_ptr<std::string> bytes, int attempt,
                       GoogleSaveScript::OpenCallback done);
    void WriteDescriptor(SavedGameMetadata meta, std::string expected, int attempt, GoogleSaveScript::OpenCallback done);
    void PushBook(int attempt);
    void PullBook(std::function<void()> then);
    // The status of a failed request: time-out for no answer, authentication (and signed out) for
    // 401 and 403, internal for the rest. Logs one line.
    int Failure(const char* what, const ash::WebDavReply& reply);

    std::unique_ptr<ash::WebDav> client_;
    ash::WebDav::Limits limits_;
    std::string server_, user_;
    bool signedIn_ = false;
    std::string lastMessage_;
};

}  // namespace game
