/*
 * Turns a failed check into one log line and a false result, or, while the file-wide fatal flag is
 * set, into an abort after the same text has gone to stderr as well.
 */
#include "engine/core/Check.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/core/Debug.h"

namespace ash {

namespace {

#ifdef NDEBUG
bool fatalChecks = false;
#else
bool fatalChecks = true;
#endif

}  // namespace

bool CheckFailed(const char* what, const char* file, int line) {
    const std::string text = std::string("check failed: ") + what + " (" + file + ":" + std::to_string(line) + ")";
    Debug::Log(text);
    if (fatalChecks) {
        std::fprintf(stderr, "%s\n", text.c_str());
        std::abort();
    }
    return false;
}

void SetChecksFatal(bool fatal) { fatalChecks = fatal; }
bool ChecksFatal() { return fatalChecks; }

}  // namespace ash
