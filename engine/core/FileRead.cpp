/*
 * Reads a regular file whole through POSIX calls, testing type and size on the open descriptor so
 * that both describe the very file being read. The cap is applied again while reading, and `out`
 * changes only on success.
 */
#include "engine/core/FileRead.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ash {

bool ReadRegularFile(const std::string& path, std::size_t maxBytes, std::string& out, std::string& error) {
    // Non-blocking, so that opening a pipe with no writer returns at once instead of waiting.
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        error = errno == ENOENT ? "file not found" : std::string("cannot open: ") + std::strerror(errno);
        return false;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        error = S_ISDIR(st.st_mode) ? "a folder, not a file" : "not a regular file";
        return false;
    }
    if (static_cast<unsigned long long>(st.st_size) > maxBytes) {
        ::close(fd);
        error = "too large (" + std::to_string(st.st_size) + " bytes, at most " + std::to_string(maxBytes) + ")";
        return false;
    }
    std::string text;
    // One byte more than the reported size lets an unchanged file end without growing the buffer:
    // 10 bytes fill 10 of 11, and the next read returns 0.
    text.resize(static_cast<std::size_t>(st.st_size) + 1);
    std::size_t used = 0;
    for (;;) {
        if (used == text.size()) {
            if (used > maxBytes) break;
            // Growth stops at one byte over the cap, which is enough to prove the file too large:
            // with a cap of 100, a full buffer of 31 becomes 63, then 101.
            text.resize(std::min(maxBytes + 1, used * 2 + 1));
        }
        ssize_t n = ::read(fd, text.data() + used, text.size() - used);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            error = std::string("cannot read: ") + std::strerror(errno);
            ::close(fd);
            return false;
        }
        if (n == 0) break;
        used += static_cast<std::size_t>(n);
    }
    ::close(fd);
    if (used > maxBytes) {
        error = "too large (grew past " + std::to_string(maxBytes) + " bytes while being read)";
        return false;
    }
    text.resize(used);
    out = std::move(text);
    return true;
}

}  // namespace ash
