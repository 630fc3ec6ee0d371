// The game services against a real WebDAV server on loopback (rclone's): sign-in, the cloud save
// offered and taken through the real canvas, uploads, two devices writing in turn, failures that
// must leave the game playable, achievements and scores.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "engine/core/Application.h"
#include "engine/core/Debug.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneManager.h"
#include "game/humans/FightRecord.h"
#include "game/persistence/AchievementBook.h"
#include "game/persistence/WebDavGameServices.h"
#include "game/ui/MenuParts.h"
#include "tests/game/ui/MenuFixture.h"

// POSIX leaves this declaration to the program. DavServer::Start passes it on, so that the server
// process gets the same environment as the test.
extern char** environ;

namespace {

namespace fs = std::filesystem;
using game::GoogleSaveScript;
using game::WebDavGameServices;

// The one account the server knows. Start gives both values to rclone, and SignedIn and
// WriteAccountFile use the same pair, so the two sides agree by construction.
constexpr const char* kUser = "ann";
// Several tests search the log for this text to prove that it was not written there, so it has to
// be something no ordinary log line would contain.
constexpr const char* kPassword = "app-pass-7Q2x";

// Walks PATH from left to right and returns the first executable "rclone", as a shell would choose
// it. An empty result means none was found, which SetUp turns into a skipped test.
std::string FindRclone() {
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    size_t start = 0;
    // The comparison is <= so that a trailing colon still yields its last, empty entry: for "/a:"
    // start becomes 3, equal to the size, and "./rclone" is tried before the loop ends.
    while (start <= dirs.size()) {
        size_t end = dirs.find(':', start);
        std::string dir = dirs.substr(start, end == std::string::npos ? std::string::npos : end - start);
        // An empty PATH entry stands for the current directory.
        std::string candidate = (dir.empty() ? "." : dir) + "/rclone";
        if (::access(candidate.c_str(), X_OK) == 0) return candidate;
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return "";
}

// Binds a loopback socket with its port left at 0, which makes the kernel choose an unused one,
// and reads the choice back with getsockname. The socket is closed before the return so that the
// caller's server can bind that port itself.
int FreePort() {
    int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
    // Goes in as the size of the buffer and comes back as the size of the address written, so it
    // must be set before the call.
    socklen_t len = sizeof a;
    ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
    ::close(s);
    return ntohs(a.sin_port);
}

// Connects and hangs up without sending a request. A true result therefore says that something
// listens on the port, which is what Start polls for.
bool Accepts(int port) {
    int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bool ok = ::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    ::close(s);
    return ok;
}

// `rclone serve webdav` over a folder, on a free loopback port, with one user; stopped with the test.
class DavServer {
public:
    // Port 0 means "pick a free one". Passing an earlier port() brings the server back at the same
    // address, which a client that is already signed in depends on. Returns true once the port
    // accepts connections, and false when the process could not be started or has not listened in
    // time.
    bool Start(const std::string& rclone, const std::string& folder, int port = 0) {
        folder_ = folder;
        port_ = port ? port : FreePort();
        fs::create_directories(folder);
        std::string addr = "127.0.0.1:" + std::to_string(port_);
        // argv below holds pointers into these strings, so the vector must not be changed or
        // destroyed before the spawn. The empty config file keeps the settings of whoever runs the
        // tests out of the server.
        std::vector<std::string> args = {rclone, "serve", "webdav", folder, "--addr", addr, "--user", kUser, "--pass", kPassword,
                                         "--config", "/dev/null", "--log-level", "ERROR"};
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        // posix_spawn finds the end of the arguments by this null pointer.
        argv.push_back(nullptr);
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        // Silences standard output only; what the server prints as an error still reaches the
        // test's own output.
        posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
        // posix_spawn reports failure through its return value. Setting the id back to 0 then
        // makes both the loop below and Stop treat the server as not running.
        if (::posix_spawn(&pid_, rclone.c_str(), &fa, nullptr, argv.data(), environ) != 0) pid_ = 0;
        posix_spawn_file_actions_destroy(&fa);
        // Up to 500 tries with 10 ms between them, so about five seconds for the server to come
        // up.
        for (int i = 0; pid_ && i < 500; ++i) {
            if (Accepts(port_)) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }
    // Asks the process to end and waits until it has, so after the return nothing answers on the
    // port and no dead child is left behind. It can be called again: TearDown and the destructor
    // both do.
    void Stop() {
        // Besides making repeated calls harmless, this guard matters because kill with id 0 would
        // signal the test's own process group.
        if (!pid_) return;
        ::kill(pid_, SIGTERM);
        ::waitpid(pid_, nullptr, 0);
        pid_ = 0;
    }
    ~DavServer() { Stop(); }
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }
    int port() const { return port_; }
    // The place on disk of something the server shares, so that tests can prepare and inspect the
    // cloud side directly instead of trusting the client under test.
    std::string File(const std::string& rel) const { return folder_ + "/" + rel; }

private:
    // 0 while no server runs.
    pid_t pid_ = 0;
    // Kept by Stop, so that a stopped server can be started again on the same port.
    int port_ = 0;
    std::string folder_;
};

// The file's bytes as they are. A file that cannot be opened gives an empty string rather than an
// error, which lets tests poll for an upload that has not arrived yet.
std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The stream is a temporary that closes at the end of its statement, so the whole text is in the
// file when the function returns and the server or the game can read it.
void Spit(const std::string& path, const std::string& text) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// A running game with its menus beside a server of its own. The services a test installs are held
// statically by GoogleSaveScript, outside the fixture, so they have to be taken out again in
// TearDown.
class CloudSaveTest : public menutest::MenuRun {
protected:
    void SetUp() override {
        // Looked up before the game is started, so that a machine without rclone skips the test
        // without paying for a run.
        rclone_ = FindRclone();
        if (rclone_.empty()) GTEST_SKIP() << "rclone is not installed (apt-get install rclone): the WebDAV tests need its server";
        menutest::MenuRun::SetUp();
        // A failed ASSERT in the base class returns from that function only, so without this check
        // the set-up would go on with a half-built game.
        if (HasFatalFailure()) return;
        ASSERT_TRUE(server_.Start(rclone_, TempDir() + "/share")) << "rclone serve webdav did not start";
    }
    void TearDown() override {
        // The services go first, while the server they talk to is still there.
        GoogleSaveScript::Reset();
        server_.Stop();
        // GoogleTest calls TearDown after a skipped SetUp too. Without rclone the base set-up did
        // not run, so its counterpart must not run either.
        if (!rclone_.empty()) menutest::MenuRun::TearDown();
    }

    // Frames (with real time passing, for the server's answers) until `done`, at most `seconds`.
    template <class F>
    bool Wait(F done, double seconds = 10) {
        auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        // The condition is tested before the first frame and before the time limit. One that
        // already holds costs no frame, and one that becomes true in the last round still counts.
        while (!done()) {
            if (std::chrono::steady_clock::now() > until) return false;
            Frames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }

    // Builds services for this fixture's server and runs frames until the sign-in has answered. It
    // checks that an answer came, not that it was a success. The result is not installed: callers
    // hand it to GoogleSaveScript::SetServices, or hold two at once to play two devices.
    std::shared_ptr<WebDavGameServices> SignedIn(const std::string& password = kPassword, ash::WebDav::Limits limits = {}) {
        auto dav = std::make_shared<WebDavGameServices>(WebDavGameServices::Account{server_.Url(), kUser, password}, limits);
        bool answered = false;
        dav->SignIn([&](bool, const std::string&) { answered = true; });
        EXPECT_TRUE(Wait([&] { return answered; }));
        return dav;
    }

    // A record of the game at `level`, as its Base64 text.
    std::string CloudRecord(int level, int coins) {
        // Fields other than these two keep the defaults of SaveClass. The game's own cryptography
        // object makes the text, so the game under test can read it back.
        game::SaveClass s;
        s.level = level;
        s.coins = coins;
        return gm->cryptography().Encrypt(s);
    }
    // Lays a save on the share as an earlier upload would have left it: the payload and, beside
    // it, a descriptor with the played time. Both file names must match the name under which the
    // game opens its save.
    void PutOnShare(const std::string& payload, int64_t playedMs) {
        Spit(server_.File("Ashfallow/AshfallowSavegame"), payload);
        game::SavedGameMetadata m;
        m.name = "AshfallowSavegame";
        m.totalPlayedTimeMs = playedMs;
        m.description = "Saved game at 2026-12-01 10:00:00";
        Spit(server_.File("Ashfallow/AshfallowSavegame.json"), WebDavGameServices::DescriptorJson(m));
    }
    // Needs a started server, because the address contains its port. The mode is set by a separate
    // chmod, so the umask of the machine cannot alter the exact bits that the tests are about.
    void WriteAccountFile(unsigned mode) {
        const std::string path = WebDavGameServices::AccountFilePath();
        Spit(path, "{\"server\": \"" + server_.Url() + "\", \"user\": \"" + kUser + "\", \"password\": \"" + kPassword + "\"}");
        ::chmod(path.c_str(), mode);
    }
    ash::GameObject* SaveMenu() { return ah->googleSaveMenuObj.Get(); }
    // Gives an empty string when the menu, its "Text" child or the text component is absent, so it
    // can be used inside Wait before the menu has come up.
    std::string SaveMenuText() {
        ash::Transform* t = SaveMenu() ? SaveMenu()->transform()->Find("Text") : nullptr;
        auto* text = t ? t->gameObject()->GetComponent<ash::Text>() : nullptr;
        return text ? text->text : "";
    }
    // Looks at the button's own active flag, so the answer does not depend on whether the menu
    // around it is shown.
    bool SaveMenuOkShown() {
        ash::Transform* t = SaveMenu() ? SaveMenu()->transform()->Find("OkButton") : nullptr;
        return t && t->gameObject()->activeSelf();
    }
    // Counts lines, not occurrences: a line holding the fragment twice adds one.
    int LinesWith(const std::string& fragment) {
        int n = 0;
        for (const auto& l : log.lines()) n += l.find(fragment) != std::string::npos;
        return n;
    }

    std::string rclone_;
    DavServer server_;
};

// A new install whose account file names a share holding a level-40 save: the game signs in at its
// start, offers the save, and OK writes that record and restarts at level 40.
TEST_F(CloudSaveTest, NewInstallOffersTheCloudSaveAndOkRestartsWithIt) {
    // The save and the account file must both be in place before RestartProgram, since the sign-in
    // happens during that start.
    PutOnShare(CloudRecord(40, 777), 60000);
    WriteAccountFile(0600);
    GoogleSaveScript::Reset();
    // With no local save the device counts as a new install, whatever the fixture's run had
    // stored.
    gm->DeleteSave();
    RestartProgram();
    // The offer depends on answers from the server, so it appears some frames after the start, not
    // with it.
    ASSERT_TRUE(Wait([&] { return game::menu::Shown(SaveMenu()); })) << "no offer";
    EXPECT_EQ(SaveMenuText(), game::Txt("UI/HaveGoogleSave", 40));
    EXPECT_TRUE(SaveMenuOkShown());
    // While the question is open the level stands still and takes no input.
    EXPECT_EQ(ash::Time::timeScale, 0.0f);
    EXPECT_TRUE(gm->disableInput);
    EXPECT_FALSE(log.Contains(kPassword));

    Press("Canvas/GoogleSaveMenu/OkButton");
    // The stored save and the running game are checked separately: OK has to change both.
    auto save = gm->SaveGameFile();
    ASSERT_TRUE(save);
    EXPECT_EQ(save->level, 40);
    EXPECT_EQ(save->coins, 777);
    EXPECT_EQ(gm->level, 40);
    // Either sign of the restart is accepted, the active scene's index or the logged scene.
    EXPECT_TRUE(Wait([&] { return ash::SceneManager::GetActiveScene().buildIndex == 40 || log.Contains("scene 40"); }, 5));
}

// The account file is refused when others can read it: no sign-in, one clear line.
TEST_F(CloudSaveTest, AnAccountFileOthersCanReadIsRefused) {
    // 0644 lets the group and others read the file; the accepted case above uses 0600.
    WriteAccountFile(0644);
    std::string key;
    EXPECT_FALSE(WebDavGameServices::ReadAccountFile(key));
    // The key names the text a player would be shown, while the log line below carries the detail.
    EXPECT_EQ(key, "UI/CloudFileUnsafe");
    EXPECT_EQ(LinesWith("cloud.json is refused: others can read it (mode 0644)"), 1);
    EXPECT_FALSE(log.Contains(kPassword));
}

// A device at level 50 with a level-30 cloud save: the pause menu's cloud button offers it as older.
TEST_F(CloudSaveTest, AnOlderCloudSaveIsOfferedAsOlderFromThePauseMenu) {
    PutOnShare(CloudRecord(30, 1), 1000);
    // Installed by hand here, so this test does not depend on an account file or a restart.
    GoogleSaveScript::SetServices(SignedIn());
    // Above the 30 in the cloud, which is what makes the offer use the "old save" text.
    gm->level = 50;
    Press("Canvas/MainMenuButton");
    ASSERT_TRUE(Wait([&] { return game::menu::Shown(ah->googleButtonObj.Get()); })) << "no cloud button";
    EXPECT_TRUE(game::menu::Shown(ah->showAchievementsButtonObj.Get()));
    EXPECT_TRUE(game::menu::Shown(ah->showLBButtonObj.Get()));
    Press("Canvas/MainMenu/GoogleButton");
    // The panel opens before the cloud has answered. The offer takes the place of this text once
    // the record has been fetched and read.
    EXPECT_EQ(SaveMenuText(), game::Txt("UI/CloudChecking"));
    ASSERT_TRUE(Wait([&] { return SaveMenuText() == game::Txt("UI/HaveOldGoogleSave", 30); }));
    EXPECT_TRUE(SaveMenuOkShown());
    // Keeping this device's game gives the level back.
    Press("Canvas/GoogleSaveMenu/CancelButton");
    EXPECT_FALSE(game::menu::Shown(SaveMenu()));
    EXPECT_EQ(ash::Time::timeScale, 1.0f);
    EXPECT_FALSE(gm->disableInput);
}

// Going to the background uploads the local save's text exactly, with its descriptor; without a
// local save nothing goes up.
TEST_F(CloudSaveTest, TheBackgroundUploadsTheLocalSaveAndNothingWithoutOne) {
    GoogleSaveScript::SetServices(SignedIn());
    gm->DeleteSave();
    // Paused and resumed at once, as when a player leaves the game for a moment. An upload has to
    // survive the quick return.
    ash::Engine::Get().SetApplicationPaused(true);
    ash::Engine::Get().SetApplicationPaused(false);
    // The condition cannot come true, so this simply lets half a second of frames pass. An upload
    // that should not happen cannot be waited for, only given time to show itself.
    Wait([] { return false; }, 0.5);
    EXPECT_FALSE(fs::exists(server_.File("Ashfallow/AshfallowSavegame")));

    ASSERT_TRUE(gm->SaveGame("Jason"));
    const std::string local = Slurp(ash::Application::persistentDataPath() + "/save.xml");
    ash::Engine::Get().SetApplicationPaused(true);
    ash::Engine::Get().SetApplicationPaused(false);
    // Waits for the descriptor and then reads the payload at once, so the test counts on the
    // payload being complete by the time its descriptor exists.
    ASSERT_TRUE(Wait([&] { return fs::exists(server_.File("Ashfallow/AshfallowSavegame.json")); }));
    // The local file wraps the record in a <string> element; the cloud holds the inner text alone,
    // byte for byte.
    const std::string cloud = Slurp(server_.File("Ashfallow/AshfallowSavegame"));
    EXPECT_NE(local.find("<string>" + cloud + "</string>"), std::string::npos) << "the payload is the save's Base64 text";
    EXPECT_TRUE(gm->cryptography().Decrypt(cloud));
    EXPECT_NE(Slurp(server_.File("Ashfallow/AshfallowSavegame.json")).find("Saved game at "), std::string::npos);
}

// Two devices opened the same cloud save; each uploads in turn. The longer-played save is never lost.
TEST_F(CloudSaveTest, TwoDevicesUploadingInTurnKeepTheLongerPlayedSave) {
    // Two service objects with the same account on the same server stand for two devices.
    auto a = SignedIn();
    auto b = SignedIn();
    // Turns the callback into a return value. A name with nothing stored gives empty metadata
    // instead of none, so `meta` is filled either way and the wait can end.
    auto open = [&](WebDavGameServices& s) {
        std::optional<game::SavedGameMetadata> meta;
        s.Open("AshfallowSavegame", [&](int status, std::optional<game::SavedGameMetadata> m) {
            EXPECT_EQ(status, GoogleSaveScript::kSuccess);
            meta = m ? m : game::SavedGameMetadata{};
        });
        EXPECT_TRUE(Wait([&] { return meta.has_value(); }));
        return *meta;
    };
    // `base` is what the device saw when it opened the save, and `update` is what it wants to
    // store. A result of 0 means "no answer yet", so the wait relies on real status codes being
    // other than 0.
    auto commit = [&](WebDavGameServices& s, const game::SavedGameMetadata& base, int64_t played, const std::string& bytes) {
        game::SavedGameMetadata update = base;
        update.totalPlayedTimeMs = played;
        update.description = "Saved game at now";
        int result = 0;
        s.Commit(base, update, bytes, [&](int status, std::optional<game::SavedGameMetadata>) { result = status; });
        EXPECT_TRUE(Wait([&] { return result != 0; }));
        return result;
    };
    // Both devices open before either writes, so B's base is out of date as soon as A has
    // committed.
    const auto baseA = open(*a);
    const auto baseB = open(*b);
    // The played times decide: A stores 50000 on an empty share; B's 20000 is less, so it gets a
    // conflict; B's 90000 is more, so it succeeds although its base is still the old one.
    EXPECT_EQ(commit(*a, baseA, 50000, "played-long"), GoogleSaveScript::kSuccess);
    // B read before A wrote and played less: A's save stays.
    EXPECT_EQ(commit(*b, baseB, 20000, "played-short"), GoogleSaveScript::kConflict);
    EXPECT_EQ(Slurp(server_.File("Ashfallow/AshfallowSavegame")), "played-long");
    // B, played longer than what the cloud now holds, replaces it.
    EXPECT_EQ(commit(*b, baseB, 90000, "played-longest"), GoogleSaveScript::kSuccess);
    EXPECT_EQ(Slurp(server_.File("Ashfallow/AshfallowSavegame")), "played-longest");
    game::SavedGameMetadata now;
    // The descriptor must follow the payload, or the next comparison of played times would use the
    // wrong number.
    ASSERT_TRUE(WebDavGameServices::ParseDescriptor(Slurp(server_.File("Ashfallow/AshfallowSavegame.json")), now));
    EXPECT_EQ(now.totalPlayedTimeMs, 90000);
}

// A cloud record that does not decrypt: "UI/SomethingWrong", no OK, the local save untouched.
TEST_F(CloudSaveTest, ARecordThatDoesNotDecryptChangesNothing) {
    PutOnShare("bm90IGEgcmVjb3Jk", 1000);
    GoogleSaveScript::SetServices(SignedIn());
    ASSERT_TRUE(gm->SaveGame("Jason"));
    // The whole file is compared afterwards, so a rewrite that changed anything in it would be
    // noticed.
    const std::string before = Slurp(ash::Application::persistentDataPath() + "/save.xml");
    gm->RetrieveSaveFromGoogle();
    ASSERT_TRUE(Wait([&] { return SaveMenuText() == game::Txt("UI/SomethingWrong"); }));
    EXPECT_FALSE(SaveMenuOkShown());
    // No record is kept in memory either, so nothing is left that a later OK could apply.
    EXPECT_FALSE(gm->googleSave);
    EXPECT_EQ(Slurp(ash::Application::persistentDataPath() + "/save.xml"), before);
}

// The server goes away between two uploads: one line, the local save stays, and the next upload
// once it is back goes through.
TEST_F(CloudSaveTest, AServerThatGoesAwayMidWriteLosesNothing) {
    GoogleSaveScript::SetServices(SignedIn(kPassword, {1, 2, 1u << 20}));
    ASSERT_TRUE(gm->SaveGame("Jason"));
    gm->WriteSaveToGoogle();
    // The first upload must be finished before the server stops, so that the failure below belongs
    // to the second one.
    ASSERT_TRUE(Wait([&] { return fs::exists(server_.File("Ashfallow/AshfallowSavegame.json")); }));
    server_.Stop();
    // A value the first upload did not have, which tells the two records apart on the share.
    gm->coins = 4321;
    ASSERT_TRUE(gm->SaveGame("Jason"));
    // Cleared so that the count below covers the failed upload alone.
    log.Clear();
    gm->WriteSaveToGoogle();
    ASSERT_TRUE(Wait([&] { return log.Contains("Cloud save commit failed"); }));
    EXPECT_EQ(LinesWith("the server did not answer"), 1);
    EXPECT_EQ(gm->SaveGameFile()->coins, 4321);
    // The failed commit also drops the metadata held from before.
    EXPECT_FALSE(GoogleSaveScript::currentMetadata());
    // Same folder and same port: the services are not signed in again and still use the old
    // address.
    ASSERT_TRUE(server_.Start(rclone_, TempDir() + "/share", server_.port()));
    gm->WriteSaveToGoogle();
    EXPECT_TRUE(Wait([&] {
        // Until the new upload lands this reads the earlier record, whose coins differ, so the
        // wait goes on. The result is tested first because a read in the middle of a write may not
        // decrypt.
        auto cloud = gm->cryptography().Decrypt(Slurp(server_.File("Ashfallow/AshfallowSavegame")));
        return cloud && cloud->coins == 4321;
    }));
}

// Sign-ins that fail leave the game playable, each with one log line and a message for the panel.
struct FailedSignIn {
    // Both the test's suffix, so letters and digits only, and the switch by which the test body
    // sets up its case.
    const char* name;
    const char* messageKey;
    const char* logLine;
};
class CloudSignInFailureTest : public CloudSaveTest, public ::testing::WithParamInterface<FailedSignIn> {};

TEST_P(CloudSignInFailureTest, LeavesTheGamePlayable) {
    const FailedSignIn& c = GetParam();
    std::string url = server_.Url();
    std::string password = kPassword;
    int listener = -1;
    // These comparisons must match the names in the list below. A renamed case would run with the
    // right password against the working server.
    if (std::string(c.name) == "WrongPassword") password = "not-the-password";
    // Nothing listens on this port, so the connection is refused at once.
    if (std::string(c.name) == "Unreachable") url = "http://127.0.0.1:" + std::to_string(FreePort()) + "/";
    if (std::string(c.name) == "Stalls") {
        // A server that takes the connection and never answers.
        listener = ::socket(AF_INET, SOCK_STREAM, 0);
        // The kernel completes connections to a listening socket by itself. As accept is not
        // called, the client gets through and then hears nothing.
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(listener, 4);
        socklen_t len = sizeof a;
        ::getsockname(listener, reinterpret_cast<sockaddr*>(&a), &len);
        url = "http://127.0.0.1:" + std::to_string(ntohs(a.sin_port)) + "/";
    }
    auto dav = std::make_shared<WebDavGameServices>(WebDavGameServices::Account{url, kUser, password}, ash::WebDav::Limits{1, 1, 1u << 20});
    GoogleSaveScript::SetServices(dav);
    // `ok` starts as true so that the false expected below can come only from the callback.
    bool answered = false, ok = true;
    std::string key;
    const auto started = std::chrono::steady_clock::now();
    dav->SignIn([&](bool signedIn, const std::string& k) {
        answered = true;
        ok = signedIn;
        key = k;
    });
    // The frames go on while the server keeps us waiting.
    int frames = 0;
    ASSERT_TRUE(Wait([&] {
        ++frames;
        return answered;
    }));
    if (listener >= 0) ::close(listener);
    EXPECT_FALSE(ok);
    EXPECT_EQ(key, c.messageKey);
    EXPECT_FALSE(GoogleSaveScript::IsAuthenticated());
    EXPECT_EQ(LinesWith("Cloud sign-in failed"), 1);
    EXPECT_TRUE(log.Contains(c.logLine));
    // In the wrong-password case this is the rejected one, so the check covers whatever was
    // actually sent.
    EXPECT_FALSE(log.Contains(password));
    // Checked for the stalled server alone; the other cases may be answered within a few frames.
    if (listener >= 0) {
        EXPECT_GT(frames, 10) << "the wait held frames back";
    }
    // Tighter than the ten seconds Wait allows, so the services' own limits must have ended the
    // attempt.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
    // Uploads and reports are skipped; the pause menu opens and closes as ever.
    gm->WriteSaveToGoogle();
    GoogleSaveScript::ReportProgress("achievement_butcher", 100);
    Press("Canvas/MainMenuButton");
    // Without a sign-in the pause menu leaves the cloud button out.
    EXPECT_FALSE(game::menu::Shown(ah->googleButtonObj.Get()));
    Press("Canvas/MainMenu/ResumeButton");
    EXPECT_EQ(ash::Time::timeScale, 1.0f);
    EXPECT_FALSE(log.Contains("Achievement received"));
}

INSTANTIATE_TEST_SUITE_P(Cases, CloudSignInFailureTest,
                         ::testing::Values(FailedSignIn{"WrongPassword", "UI/CloudWrongPassword", "refused the user name or password (401)"},
                                           FailedSignIn{"Unreachable", "UI/CloudUnreachable", "did not answer"},
                                           FailedSignIn{"Stalls", "UI/CloudUnreachable", "did not answer"}),
                         [](const auto& info) { return std::string(info.param.name); });

// Achievements and scores: reported while signed in with the lines the game writes, kept across a
// restart, mirrored to the share and shown on the game's own screens.
TEST_F(CloudSaveTest, AchievementsAndScoresAreKeptMirroredAndShown) {
    GoogleSaveScript::SetServices(SignedIn());
    // A fight's report, as the head-shot kill makes it.
    EXPECT_TRUE(game::FightRecord::Get().SignedIn());
    EXPECT_TRUE(game::FightRecord::Get().ReportAchievement("achievement_first_zombie_kill"));
    EXPECT_TRUE(log.Contains("Achievement received"));
    GoogleSaveScript::ReportProgress("achievement_no_underpants", 100);
    GoogleSaveScript::ReportScore("leaderboard_leaderboard_by_score", 123456);
    EXPECT_TRUE(log.Contains("Score added to LB"));
    // Karma booked at the level's end.
    menu->karmaToAdd = 3;
    // Books the three karma points as three steps of an achievement that needs ten, which return
    // below as "3 / 10".
    menu->NextLevelButton();
    ASSERT_TRUE(Wait([&] { return log.Contains("Incremental achievement reported"); }));
    // The karma step and the score can reach the share in different uploads, so the wait asks for
    // both in one reading.
    ASSERT_TRUE(Wait([&] {
        std::string share = Slurp(server_.File("Ashfallow/achievements.json"));
        return share.find("ACH_IRREPROACHABLE") != std::string::npos && share.find("123456") != std::string::npos;
    }));

    // Taken out before the restart, so that the book and the screens below are checked without the
    // signed-in services.
    GoogleSaveScript::Reset();
    RestartProgram();
    const game::AchievementBook book = game::AchievementBook::Load();
    ASSERT_TRUE(book.Find("ACH_IRREPROACHABLE"));
    EXPECT_EQ(book.Find("ACH_IRREPROACHABLE")->steps, 3);
    EXPECT_FALSE(book.Find("ACH_NO_UNDERPANTS")->unlockedAt.empty());

    menu->OpenGameServicesScreen(true);
    EXPECT_EQ(TextAt("Canvas/AchievementsMenu/Rows/Row0/Name"), game::Txt("Ach/FirstKill"));
    // rfind with position 0 tests for a prefix: the state begins with the "unlocked" text and may
    // go on after it.
    EXPECT_EQ(TextAt("Canvas/AchievementsMenu/Rows/Row0/State").rfind(game::Txt("UI/AchievementUnlocked"), 0), 0u);
    EXPECT_EQ(TextAt("Canvas/AchievementsMenu/Rows/Row1/State"), "0 / 1");
    EXPECT_EQ(TextAt("Canvas/AchievementsMenu/Rows/Row3/State"), "3 / 10");
    Press("Canvas/AchievementsMenu/CloseButton");
    menu->OpenGameServicesScreen(false);
    EXPECT_EQ(TextAt("Canvas/LeaderboardMenu/Rows/Row0/Score"), "123456");
    EXPECT_FALSE(game::menu::Shown(ash::GameObject::Find("Canvas/LeaderboardMenu/Empty")));
}

// Another device's book joins ours: the more steps, the earlier unlock, every score, newest first.
TEST(AchievementBookTest, MergeKeepsTheMostOfEach) {
    // A plain test without the fixture: it needs no game, no server and no rclone.
    game::AchievementBook mine, theirs;
    // Steps 4 and 12 merge to 12 and are cut to 10. The empty time here means "not unlocked", so
    // it must not win as the earlier one although it sorts first.
    ASSERT_TRUE(mine.FromJson(R"({"achievements": {"ACH_IRREPROACHABLE": {"steps": 4, "unlockedAt": ""}},
                                  "scores": [{"score": 10, "at": "2026-01-02 10:00:00"}]})"));
    ASSERT_TRUE(theirs.FromJson(R"({"achievements": {"ACH_IRREPROACHABLE": {"steps": 12, "unlockedAt": "2026-01-01 09:00"},
                                                    "ACH_BUTCHER": {"steps": 1, "unlockedAt": "2026-01-03 09:00"},
                                                    "ACH_UNKNOWN": {"steps": 5}},
                                    "scores": [{"score": 30, "at": "2026-01-03 10:00:00"}, {"score": -4, "at": "x"}]})"));
    mine.Merge(theirs);
    EXPECT_EQ(mine.Find("ACH_IRREPROACHABLE")->steps, 10) << "clamped to the steps it has";
    EXPECT_EQ(mine.Find("ACH_IRREPROACHABLE")->unlockedAt, "2026-01-01 09:00");
    EXPECT_TRUE(mine.Find("ACH_BUTCHER"));
    EXPECT_FALSE(mine.Find("ACH_UNKNOWN"));
    // The scores 10 and 30 remain; the entry of -4 is left out.
    auto scores = mine.BestNewestFirst();
    ASSERT_EQ(scores.size(), 2u);
    EXPECT_EQ(scores[0].score, 30);
    // Valid JSON, but an array where an object is required.
    EXPECT_FALSE(mine.FromJson("[1, 2]"));
}

}  // namespace
