/*
 * Runs the Python decrypt script as a child process on a save the game has just written, and
 * compares what it prints with the record's XML. RunProgram starts the child and returns its exit
 * status and standard output. ToolCanRun uses the same route to probe for the interpreter and its
 * package, and the test skips when that probe fails.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "game/persistence/SavePassPhrase.h"
#include "tests/game/persistence/SaveTestSupport.h"

extern char** environ;

namespace {

const std::string kTool = std::string(ASHFALLOW_SOURCE_DIR) + "/tools/savedecrypt/savedecrypt.py";

struct RunResult {
    // Stays -1 when the pipe or the spawn fails, and is set to -1 when the child did not exit
    // normally, so it cannot be mistaken for an exit code.
    int status = -1;
    std::string out;
};

// Runs `argv` with `extraEnv` added to this process's environment (the pass phrase travels there,
// never on a command line) and collects its standard output.
RunResult RunProgram(const std::vector<std::string>& argv, const std::vector<std::string>& extraEnv) {
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    // The extra entries go first, so a lookup that stops at the first match sees them before an
    // inherited variable of the same name.
    std::vector<std::string> envStore(extraEnv);
    for (char** e = environ; *e; ++e) envStore.emplace_back(*e);
    std::vector<char*> env;
    // Pointers are taken only once envStore is complete, since growing it could move the strings
    // they point into.
    for (auto& e : envStore) env.push_back(e.data());
    env.push_back(nullptr);

    int pipeFds[2];
    if (pipe(pipeFds) != 0) return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), env.data());
    posix_spawn_file_actions_destroy(&actions);
    // The parent must give up its write end before reading, or read would never report end of file
    // and the loop would hang.
    close(pipeFds[1]);
    RunResult result;
    if (rc == 0) {
        char buf[4096];
        ssize_t n;
        while ((n = read(pipeFds[0], buf, sizeof buf)) > 0) result.out.append(buf, static_cast<size_t>(n));
        int status = 0;
        // The output is drained first: a child blocked on a full pipe would never exit to be
        // waited for.
        waitpid(pid, &status, 0);
        result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    close(pipeFds[0]);
    return result;
}

bool ToolCanRun() {
    return RunProgram({"python3", "-c", "import cryptography.hazmat.primitives.ciphers"}, {}).status == 0;
}

class DecryptToolTest : public persisttest::SaveTest {};

// The tool is written from the file-format description alone, so agreeing with it shows the file
// is that format and not merely readable by this code.
TEST_F(DecryptToolTest, SaveWrittenByTheGameDecryptsToTheRecordXml) {
    if (!ToolCanRun()) GTEST_SKIP() << "python3 with the 'cryptography' package is not available";
    const std::string& phrase = game::SaveSystem::SavePassPhrase();
    game::SaveStore store(SavePath(), phrase);
    ASSERT_TRUE(store.SaveGameWithSaveClass(persisttest::FullRecord()));

    RunResult r = RunProgram({"python3", kTool, SavePath()}, {"ASHFALLOW_SAVE_PASSPHRASE=" + phrase});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, persisttest::FullRecord().ToXml());
    EXPECT_EQ(r.out.rfind("<?xml version=\"1.0\" encoding=\"utf-8\"?><SaveClass xmlns:xsi=", 0), 0u);

    // A wrong phrase must end in exit code 1 with nothing printed, not in garbled text.
    RunResult wrong = RunProgram({"python3", kTool, SavePath()}, {"ASHFALLOW_SAVE_PASSPHRASE=not-the-pass-phrase"});
    EXPECT_EQ(wrong.status, 1);
    EXPECT_TRUE(wrong.out.empty());
}

}  // namespace
