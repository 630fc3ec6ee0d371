#pragma once

// ASH_CHECK(condition, what): an invariant the code relies on. When it does not hold, the log gets
// "check failed: <what> (<file>:<line>)" and the expression is false, so the caller takes its
// fallback; a release build then plays on, while a debug build and the test suites (which make
// checks fatal) stop there, where the fault is, instead of some frames later.
//
//   if (!ASH_CHECK(parent, "a child routine's parent is running")) return;

namespace ash {

// Logs the failed check; stops the program when checks are fatal. Always false.
bool CheckFailed(const char* what, const char* file, int line);

// Whether a failed check stops the program: on in debug builds, off in release builds; tests turn it on.
void SetChecksFatal(bool fatal);
bool ChecksFatal();

}  // namespace ash

#define ASH_CHECK(condition, what) (static_cast<bool>(condition) ? true : ::ash::CheckFailed((what), __FILE__, __LINE__))
