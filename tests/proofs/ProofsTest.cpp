// Every level's proof of winnability, run through the real program: the automatic player for 5
// fixed seeds (it must win at least 3 in an optimised build, 1 under the sanitizers), or the
// level's kept input timeline. The heaviest tests: each level is a test of its own so they run
// side by side.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "autoplay/Driver.h"

namespace autoplay {
// Test names say which level; the parameter prints as its file.
void PrintTo(const Proof& p, std::ostream* os) { *os << p.level << " (" << p.kind << ")"; }
}  // namespace autoplay

namespace {

const std::filesystem::path kSource = ASHFALLOW_SOURCE_DIR;
// Seeds an automatic proof must win here (the build decides; see tests/CMakeLists.txt).
constexpr int kWinsNeeded = ASHFALLOW_PROOF_WINS;
static_assert(kWinsNeeded >= 1 && kWinsNeeded <= autoplay::kProofWins);

std::vector<autoplay::Proof> Proofs() {
    std::vector<autoplay::Proof> proofs;
    std::string error;
    if (!autoplay::ReadProofs((kSource / "content/levels/proofs.json").string(), proofs, error)) {
        ADD_FAILURE() << error;
        proofs.clear();
    }
    return proofs;
}

struct GameRun {
    std::string out;
    int status = -1;
};

GameRun Game(const std::string& args) {
    static int counter = 0;
    std::string dir = ::testing::TempDir() + "ashfallow-proof-" + std::to_string(getpid()) + "-" + std::to_string(counter++);
    std::filesystem::create_directories(dir);
    // Every run of the game shares one cache of the synthesised sounds: filled by the first run,
    // read by the rest (each writes it whole and renames it into place), instead of synthesised at
    // every start.
    const std::string cache = std::string(ASHFALLOW_PROOF_CACHE) + "/ashfallow";
    std::error_code ec;
    std::filesystem::create_directories(cache, ec);
    std::filesystem::create_directory_symlink(cache, dir + "/cache", ec);
    std::string cmd = std::string(ASHFALLOW_EXE) + " --offline --headless --data-dir " + dir + " " + args + " 2>&1";
    GameRun r;
    if (FILE* p = popen(cmd.c_str(), "r")) {
        char buf[512];
        while (fgets(buf, sizeof buf, p)) r.out += buf;
        int st = pclose(p);
        r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    }
    std::filesystem::remove_all(dir);
    return r;
}

std::string Field(const std::string& out, const std::string& name) {
    std::smatch m;
    return std::regex_search(out, m, std::regex(name + "=([a-z0-9.]+)")) ? m[1].str() : "";
}

bool IsOwnScene(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::stringstream ss;
    ss << in.rdbuf();
    return std::regex_search(ss.str(), std::regex("\"ownScene\"\\s*:\\s*true"));
}

TEST(ProofTable, EveryLevelHasAProofAndEveryProofALevel) {
    std::set<std::string> levels, proven;
    static const std::regex numbered("[0-9]{3}\\.json");
    for (const auto& e : std::filesystem::directory_iterator(kSource / "content/levels"))
        if (std::regex_match(e.path().filename().string(), numbered)) levels.insert(e.path().filename().string());
    ASSERT_FALSE(levels.empty());
    for (const autoplay::Proof& p : Proofs()) {
        proven.insert(p.level);
        EXPECT_TRUE(levels.count(p.level)) << p.level << " is in proofs.json but there is no such level";
        if (p.kind == "timeline") {
            EXPECT_TRUE(std::filesystem::exists(kSource / p.input)) << p.level << ": " << p.input;
        }
        // Only a scene of its own (no map, no exit) may go unwon; every floor is proven winnable.
        EXPECT_EQ(p.kind == "ending", IsOwnScene(kSource / "content/levels" / p.level))
            << p.level << ": an \"ending\" proof is for a scene of its own (\"ownScene\"), and only such a scene has one";
    }
    for (const std::string& l : levels) {
        EXPECT_TRUE(proven.count(l)) << l << " has no proof in content/levels/proofs.json";
    }
}

class LevelProof : public ::testing::TestWithParam<autoplay::Proof> {};

TEST_P(LevelProof, Wins) {
    const autoplay::Proof& p = GetParam();
    const std::string file = (kSource / "content/levels" / p.level).string();
    if (p.kind == "ending") {
        // The closing scene runs its clip and drops its game-over menu within 30 s of game time.
        GameRun r = Game("--level-file " + file + " --seed 1 --seconds 40");
        EXPECT_EQ(r.status, 0) << r.out;
        EXPECT_EQ(Field(r.out, "result"), "ended") << p.level << " does not reach its game-over menu:\n" << r.out;
        return;
    }
    if (p.kind == "timeline") {
        GameRun r = Game("--level-file " + file + " --seed " + std::to_string(p.seed) + " --seconds 600 --input " +
                     (kSource / p.input).string());
        EXPECT_EQ(Field(r.out, "result"), "won") << "the kept timeline no longer wins " << p.level << ":\n" << r.out;
        return;
    }
    int wins = 0, played = 0;
    std::string reports;
    for (unsigned seed : autoplay::kProofSeeds) {
        GameRun r = Game("--autoplay --level-file " + file + " --seed " + std::to_string(seed));
        ++played;
        reports += "seed " + std::to_string(seed) + ":\n" + r.out;
        EXPECT_EQ(r.status, 0) << r.out;
        if (Field(r.out, "autoplay") == "won") ++wins;
        const int left = static_cast<int>(std::size(autoplay::kProofSeeds)) - played;
        if (wins >= kWinsNeeded || wins + left < kWinsNeeded) break;
    }
    const bool proven = wins >= kWinsNeeded;
    if (!p.pending.empty()) {
        EXPECT_FALSE(proven) << p.level << " is won now: take its \"pending\" note out of proofs.json\n" << reports;
        if (!proven) GTEST_SKIP() << p.level << " cannot be won yet (" << p.pending << "); " << wins << " of " << played << " won\n" << reports;
        return;
    }
    EXPECT_TRUE(proven) << p.level << ": the automatic player won " << wins << " of " << played << " seeds\n" << reports;
}

INSTANTIATE_TEST_SUITE_P(Levels, LevelProof, ::testing::ValuesIn(Proofs()), [](const auto& info) {
    std::string name = "Level" + info.param.level.substr(0, info.param.level.find('.'));
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return name;
});

// The player is no cheat: where no one could win, it loses or gives up, and the level checker
// calls the level unproven and tells the designer, seed by seed, what stopped it and how far it got.
TEST(Autoplay, AZombieInTheOnlyDoorwayLeavesTheLevelUnprovenWithTheReason) {
    GameRun r = Game("--autoplay --seed 1 --level-file " + (kSource / "tests/levels/unbeatable.json").string());
    EXPECT_EQ(r.status, 0) << r.out;
    std::string verdict = Field(r.out, "autoplay");
    EXPECT_TRUE(verdict == "lost" || verdict == "stuck") << r.out;

    std::string out;
    std::string cmd = std::string(ASHFALLOW_LEVELCHECK) + " --autoplay " + (kSource / "tests/levels/unbeatable.json").string() + " 2>&1";
    int status = -1;
    if (FILE* p = popen(cmd.c_str(), "r")) {
        char buf[512];
        while (fgets(buf, sizeof buf, p)) out += buf;
        int st = pclose(p);
        status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    }
    EXPECT_EQ(status, 1) << out;
    EXPECT_NE(out.find("not proven"), std::string::npos) << out;
    // Three seeds lost settle it: no more are played.
    EXPECT_NE(out.find("seed 3:"), std::string::npos) << out;
    EXPECT_EQ(out.find("seed 4:"), std::string::npos) << out;
    EXPECT_TRUE(std::regex_search(out, std::regex("seed 1: autoplay: (lost|stuck) after [0-9.]+ s: (caught by a zombie|stuck at a door|"
                                                  "waited|timed out|no )")))
        << out;
    EXPECT_NE(out.find("got as far as: PlayerJason on its way to the key"), std::string::npos) << out;
}

// Two survivors: the stick goes to the one nearer the key by a tap on her, she opens the exit,
// and the other one, handed the stick by the game, follows her out.
TEST(Autoplay, BringsBothSurvivorsOut) {
    GameRun r = Game("--autoplay --seed 1 --verbose --level-file " + (kSource / "tests/levels/twosurvivors.json").string());
    EXPECT_EQ(Field(r.out, "autoplay"), "won") << r.out;
    EXPECT_NE(r.out.find("taps PlayerEmily"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("steers PlayerJason"), std::string::npos) << r.out;
}

// A recorded automatic run is an input timeline that replays the same run: same end, same time.
TEST(Autoplay, RecordingReplaysTheSameRun) {
    std::string rec = ::testing::TempDir() + "ashfallow-proof-rec-" + std::to_string(getpid()) + ".json";
    GameRun played = Game("--autoplay --seed 2 --level 3 --record " + rec);
    ASSERT_EQ(Field(played.out, "autoplay"), "won") << played.out;
    GameRun replayed = Game("--seed 2 --level 3 --seconds 120 --input " + rec);
    std::filesystem::remove(rec);
    EXPECT_EQ(Field(replayed.out, "result"), "won") << replayed.out;
    EXPECT_EQ(Field(replayed.out, "seconds"), Field(played.out, "seconds")) << played.out << replayed.out;
}

}  // namespace
