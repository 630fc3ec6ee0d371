#include "engine/core/AtomicFile.h"

#include <cerrno>
#include <cstring>
#include <filesystem>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "engine/core/FileRead.h"

namespace ash::files {

namespace {

// A backup copy holds a whole save; the largest file of ours is far below this.
constexpr std::uintmax_t kMaxCopyBytes = 16u << 20;

std::string Errno(const std::string& what) { return what + ": " + std::strerror(errno); }

std::string FolderOf(const std::string& path) {
    std::filesystem::path p(path);
    return p.has_parent_path() ? p.parent_path().string() : std::string(".");
}

bool WriteAll(int fd, std::string_view data) {
    while (!data.empty()) {
        ssize_t n = ::write(fd, data.data(), data.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

// Creates the temporary file `path` for writing. It must be new: whatever stands there is
// removed, never followed, and a second find is refused.
int CreateTemporary(const std::string& path, mode_t mode) {
    const int flags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
    int fd = ::open(path.c_str(), flags, mode);
    if (fd < 0 && errno == EEXIST && ::unlink(path.c_str()) == 0) fd = ::open(path.c_str(), flags, mode);
    return fd;
}

// Writes `data` to the new temporary file `path` and flushes it to disk.
bool WriteDurably(const std::string& path, std::string_view data, std::string& error, mode_t mode) {
    int fd = CreateTemporary(path, mode);
    if (fd < 0) {
        error = Errno("cannot create " + path);
        return false;
    }
    bool ok = WriteAll(fd, data);
    if (!ok) error = Errno("cannot write " + path);
    if (ok && ::fsync(fd) != 0) {
        ok = false;
        error = Errno("cannot flush " + path);
    }
    if (::close(fd) != 0 && ok) {
        ok = false;
        error = Errno("cannot close " + path);
    }
    return ok;
}

void SyncFolder(const std::string& folder) {
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// Keeps the file at `path` as `bak`: a hard link to the old file where the file system allows it
// (no copy, and the old file stays whole), a flushed copy otherwise.
bool KeepBackup(const std::string& path, const std::string& bak, std::string& error) {
    std::string tmp = bak + ".tmp";
    ::unlink(tmp.c_str());
    if (::link(path.c_str(), tmp.c_str()) != 0) {
        std::string content, why;
        if (!ReadRegularFile(path, kMaxCopyBytes, content, why)) {
            error = "cannot read " + path + ": " + why;
            ::unlink(tmp.c_str());
            return false;
        }
        if (!WriteDurably(tmp, content, error, 0644)) {
            ::unlink(tmp.c_str());
            return false;
        }
    }
    if (::rename(tmp.c_str(), bak.c_str()) != 0) {
        error = Errno("cannot rename " + tmp);
        ::unlink(tmp.c_str());
        return false;
    }
    return true;
}

}  // namespace

bool WriteAtomically(const std::string& path, std::string_view data, unsigned mode, std::string& error,
                     const std::string& backupPath, std::string* backupError) {
    std::string tmp = path + ".tmp";
    if (!WriteDurably(tmp, data, error, static_cast<mode_t>(mode))) {
        ::unlink(tmp.c_str());
        return false;
    }
    std::error_code ec;
    if (!backupPath.empty() && std::filesystem::exists(path, ec)) {
        std::string why;
        if (!KeepBackup(path, backupPath, why) && backupError) *backupError = why;
    }
    if (::rename(tmp.c_str(), path.c_str()) != 0) {
        error = Errno("cannot replace " + path);
        ::unlink(tmp.c_str());
        return false;
    }
    SyncFolder(FolderOf(path));
    return true;
}

bool MoveFile(const std::string& from, const std::string& to, std::string& error) {
    if (::rename(from.c_str(), to.c_str()) != 0) {
        error = std::strerror(errno);
        return false;
    }
    SyncFolder(FolderOf(to));
    return true;
}

bool RemoveFile(const std::string& path) { return ::unlink(path.c_str()) == 0; }

std::optional<FileStatus> StatusOf(const std::string& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return std::nullopt;
    FileStatus s;
    s.regular = S_ISREG(st.st_mode);
    s.ownedByUser = st.st_uid == ::geteuid();
    s.mode = static_cast<unsigned>(st.st_mode & 0777);
    return s;
}

}  // namespace ash::files
