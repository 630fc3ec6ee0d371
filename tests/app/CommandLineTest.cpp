// The command line and a headless run of the real executable.
#include <gtest/gtest.h>

#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <sys/wait.h>

#include "app/CommandLine.h"
#include "tests/support/ContentWithout.h"

namespace {

struct BadCase {
    std::vector<std::string> args;
    std::string error;
};

class BadCommandLine : public ::testing::TestWithParam<BadCase> {};

TEST_P(BadCommandLine, IsRefusedWithAOneLineReason) {
    auto r = app::ParseCommandLine(GetParam().args);
    EXPECT_NE(r.error.find(GetParam().error), std::string::npos) << r.error;
}

INSTANTIATE_TEST_SUITE_P(Cases, BadCommandLine,
                         ::testing::Values(BadCase{{"--bogus"}, "unknown option"},
                                           BadCase{{"--level"}, "needs a value"},
                                           BadCase{{"--level", "abc"}, "level number"},
                                           BadCase{{"--level", "111"}, "level number"},
                                           BadCase{{"--seed", "-3"}, "whole number"},
                                           BadCase{{"--seconds", "nan"}, "seconds from 0 to 86400"},
                                           BadCase{{"--seconds", "3e9"}, "seconds from 0 to 86400"},
                                           BadCase{{"--seconds", "1e39"}, "seconds from 0 to 86400"},
                                           BadCase{{"--screenshot", "a.png", "--at", "1e9"}, "seconds from 0 to 86400"},
                                           BadCase{{"--headless", "--screenshot", "a.png"}, "needs a window"},
                                           BadCase{{"--size", "540by960"}, "WIDTHxHEIGHT"},
                                           BadCase{{"--level", "3", "--level-file", "x.json"}, "cannot be used together"},
                                           BadCase{{"--at", "3"}, "goes with --screenshot"},
                                           BadCase{{"--record"}, "needs a value"},
                                           BadCase{{"--autoplay", "--input", "x.json"}, "cannot be used together"},
                                           BadCase{{"--language", "Chinese"}, "--language wants one of English, Russian"},
                                           BadCase{{"--language", "japanese"}, "not 'japanese'"}));

TEST(CommandLine, GoodFlagsAreRead) {
    auto r = app::ParseCommandLine({"--level", "12", "--headless", "--seconds", "2.5", "--seed", "9", "--size",
                                    "1080x1920", "--language", "Korean", "--autoplay", "--record", "run.json"});
    ASSERT_TRUE(r.error.empty()) << r.error;
    EXPECT_EQ(r.options.level, 12);
    EXPECT_TRUE(r.options.headless);
    EXPECT_FLOAT_EQ(r.options.seconds, 2.5f);
    EXPECT_EQ(*r.options.seed, 9u);
    EXPECT_EQ(r.options.width, 1080);
    EXPECT_EQ(r.options.height, 1920);
    EXPECT_EQ(r.options.language, "Korean");
    EXPECT_TRUE(r.options.autoplay);
    EXPECT_EQ(r.options.recordFile, "run.json");
    r = app::ParseCommandLine({"--screenshot", "a.png", "--at", "86400"});
    ASSERT_TRUE(r.error.empty()) << r.error;
    EXPECT_EQ(r.options.screenshot, "a.png");
    EXPECT_FLOAT_EQ(r.options.screenshotAt, 86400.0f);
}

struct RunResult {
    int status;
    std::string out;
};

// `contentRoot`, when given, is the content folder the program reads in place of the real one.
RunResult RunGame(const std::string& args, const std::string& contentRoot = {}) {
    std::string cmd = (contentRoot.empty() ? std::string() : "ASHFALLOW_CONTENT='" + contentRoot + "' ") +
                      std::string(ASHFALLOW_EXE) + " --offline " + args + " 2>&1";  // tests never reach outside
    RunResult r{-1, {}};
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return r;
    std::array<char, 512> buf{};
    while (fgets(buf.data(), buf.size(), p)) r.out += buf.data();
    int st = pclose(p);
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return r;
}

TEST(Executable, HeadlessRunPrintsItsSummaryAndBadFlagsExitWithStatusTwo) {
    std::string dir = ::testing::TempDir() + "ashfallow-app-test-" + std::to_string(getpid());
    RunResult ok = RunGame("--headless --seconds 10 --seed 1 --data-dir " + dir);
    EXPECT_EQ(ok.status, 0) << ok.out;
    // 600 frames of 1/60 s, then the one summary line. A new game starts at level 1, whose episode
    // caption holds the world for its first real second: 9 seconds of game time.
    EXPECT_TRUE(std::regex_search(
        ok.out, std::regex(R"(summary level=\d+ result=(won|lost|playing|quit) seconds=9\.00 zombies=\d+ humans=\d+\n$)")))
        << ok.out;
    RunResult bad = RunGame("--headless --frobnicate");
    EXPECT_EQ(bad.status, 2);
    EXPECT_NE(bad.out.find("usage:"), std::string::npos);
    std::filesystem::remove_all(dir);
}

// A language that is not one of the eight is refused before anything starts.
TEST(Executable, UnknownLanguageExitsWithStatusTwoAndTheUsage) {
    RunResult bad = RunGame("--headless --seconds 1 --language Chinese");
    EXPECT_EQ(bad.status, 2) << bad.out;
    EXPECT_NE(bad.out.find("--language wants one of English, Russian, Spanish, Korean, Portuguese, French, Japanese, German"),
              std::string::npos) << bad.out;
    EXPECT_NE(bad.out.find("usage:"), std::string::npos) << bad.out;
}

// Writes `dir`/win-next.json: the automatic player's win of level 6, recorded, then a press of the
// win menu's next-level button 3 s after the win.
void RecordWinThenNextLevel(const std::string& dir) {
    RunResult played = RunGame("--level 6 --headless --autoplay --seed 1 --data-dir " + dir + "/played --record " + dir + "/win.json");
    ASSERT_NE(played.out.find("autoplay=won"), std::string::npos) << played.out;
    std::ifstream in(dir + "/win.json");
    ASSERT_TRUE(in);
    std::stringstream text;
    text << in.rdbuf();
    std::string events = text.str();
    size_t end = events.rfind(']');
    ASSERT_NE(end, std::string::npos);
    std::smatch won;
    ASSERT_TRUE(std::regex_search(played.out, won, std::regex(R"(seconds=([0-9.]+))")));
    events = events.substr(0, end) + (events.find("\"t\"") != std::string::npos ? ", " : "") + R"({"t": )" +
             std::to_string(std::stod(won[1].str()) + 3.0) + R"(, "press": "Canvas/WinMenu/NextLevelButton"}])";
    std::ofstream(dir + "/win-next.json") << events;
}

// The real program from level 6 to the next one: the recorded win replayed with the win menu's
// button pressed while game time stands still; level 7's file is hidden from the content the
// program reads, so the run ends on its panel.
TEST(Executable, RecordedAutomaticWinPressesNextLevelAndLandsOnTheNotBuiltLevel) {
    std::string dir = ::testing::TempDir() + "ashfallow-app-next-" + std::to_string(getpid());
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    RecordWinThenNextLevel(dir);
    if (HasFatalFailure()) return;

    ashtest::ContentWithout content(dir, {7});
    RunResult run = RunGame("--level 6 --headless --seconds 90 --seed 1 --data-dir " + dir + " --input " + dir + "/win-next.json",
                            content.root());
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_NE(run.out.find("summary level=7 "), std::string::npos) << run.out;
    std::ifstream logFile(dir + "/ashfallow.log");
    std::stringstream log;
    log << logFile.rdbuf();
    EXPECT_NE(log.str().find("Start unlocking ExitDoor"), std::string::npos) << log.str();
    EXPECT_NE(log.str().find("level 7 is missing"), std::string::npos) << log.str();
    EXPECT_EQ(log.str().find("failed"), std::string::npos) << log.str();
    std::filesystem::remove_all(dir);
}

// The same win when progress cannot be written (a folder stands where the save's temporary file
// goes, which stops root as well): the log says so and never that it was saved, the player is
// shown the notice, and the run ends with status 1 and a line on stderr.
TEST(Executable, AFailedSaveIsToldAndNeverCalledSaved) {
    std::string dir = ::testing::TempDir() + "ashfallow-app-nosave-" + std::to_string(getpid());
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    RecordWinThenNextLevel(dir);
    if (HasFatalFailure()) return;
    std::filesystem::create_directories(dir + "/save.xml.tmp");

    ashtest::ContentWithout content(dir, {7});
    RunResult run = RunGame("--level 6 --headless --seconds 90 --seed 1 --data-dir " + dir + " --input " + dir + "/win-next.json",
                            content.root());
    EXPECT_EQ(run.status, 1) << run.out;
    EXPECT_NE(run.out.find("summary level=7 "), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("progress could not be saved"), std::string::npos) << run.out;
    std::ifstream logFile(dir + "/ashfallow.log");
    std::stringstream log;
    log << logFile.rdbuf();
    EXPECT_NE(log.str().find("Progress could not be saved to " + dir + "/save.xml"), std::string::npos) << log.str();
    EXPECT_EQ(log.str().find("progress is saved"), std::string::npos) << log.str();
    EXPECT_EQ(log.str().find("cannot be shown"), std::string::npos) << log.str();
    std::filesystem::remove_all(dir);
}

// A log file that cannot be opened sends the log to stderr rather than nowhere.
TEST(Executable, ALogThatCannotBeOpenedGoesToStderr) {
    std::string dir = ::testing::TempDir() + "ashfallow-app-nolog-" + std::to_string(getpid());
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir + "/ashfallow.log");
    RunResult run = RunGame("--headless --seconds 1 --seed 1 --data-dir " + dir);
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_NE(run.out.find("the log goes to stderr"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("ashfallow stopping"), std::string::npos) << run.out;
    std::filesystem::remove_all(dir);
}

}  // namespace
