#pragma once

// Files that must survive a crash or a power cut whole: the save, the cloud account, the
// achievement book. POSIX calls stay behind these operations.

#include <optional>
#include <string>
#include <string_view>

namespace ash::files {

// Writes `data` as the whole file `path`: into the new temporary file "<path>.tmp" in the same
// folder (whatever stands at that name, a file left by a crash or a planted link, is removed and
// never followed), flushed to disk, renamed over the old file, the folder flushed. The new file
// gets permission bits `mode` (0600 for a file only its owner may read). With `backupPath` given,
// the file being replaced is first kept there (a hard link, or a flushed copy where links are not
// possible); a backup that cannot be made is described in `backupError` and the write goes on.
// False with `error` when nothing was written: the old file is then untouched.
bool WriteAtomically(const std::string& path, std::string_view data, unsigned mode, std::string& error,
                     const std::string& backupPath = {}, std::string* backupError = nullptr);

// Renames `from` to `to` (same file system) and flushes the folder; false with `error` set to the
// system's reason.
bool MoveFile(const std::string& from, const std::string& to, std::string& error);

// Removes the file (not a folder) `path`; false when there was none or it could not be removed.
bool RemoveFile(const std::string& path);

// What a file holding a secret is checked for before it is read; nullopt when nothing stands at
// `path`. Links are not followed: a link is not a regular file.
struct FileStatus {
    bool regular = false;       // a plain file
    bool ownedByUser = false;   // owned by the user running the game
    unsigned mode = 0;          // permission bits (0777 mask)
};
std::optional<FileStatus> StatusOf(const std::string& path);

}  // namespace ash::files
