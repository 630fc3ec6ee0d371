/*
 * Stores and loads cache files laid out as magic text, payload and an eight-byte checksum over
 * both. Write builds the whole image in memory, puts it in a temporary file and renames that into
 * place. Read fills a FileBytes from the file and tests magic and checksum before it hands out the
 * payload. The payload is a view into that FileBytes, which must stay alive and unchanged while
 * the view is used.
 */
#include "engine/core/CacheFile.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <filesystem>
#include <fstream>

namespace ash::cachefile {

namespace {

// Our largest cache (the sounds) is some 20 MB; a file far beyond that is not one we wrote.
constexpr uint64_t kMostBytes = 512ull << 20;

}  // namespace

uint64_t Fnv1a(std::string_view s) {
    uint64_t h = 1469598103934665603ull;
    for (unsigned char c : s) h = (h ^ c) * 1099511628211ull;
    return h;
}

// The length goes into the seed, so inputs of different length start from different states. For n
// = 20 the first loop takes two 8-byte words and the last loop the remaining 4 bytes.
uint64_t Checksum(const char* data, size_t n) {
    uint64_t h = 0x9E3779B97F4A7C15ull ^ n;
    size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        uint64_t w;
        std::memcpy(&w, data + i, 8);
        h = (h ^ w) * 0x100000001B3ull;
        // Multiplication carries a change only upwards; the shift brings high bits back down so
        // that they reach the low bits too.
        h ^= h >> 29;
    }
    for (; i < n; ++i) h = (h ^ static_cast<unsigned char>(data[i])) * 0x100000001B3ull;
    return h;
}

uint64_t ProgramStamp() {
    static const uint64_t stamp = [] {
        std::error_code ec;
        const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
        if (ec) return uint64_t{0};
        const uintmax_t size = std::filesystem::file_size(exe, ec);
        if (ec) return uint64_t{0};
        const auto time = std::filesystem::last_write_time(exe, ec);
        if (ec) return uint64_t{0};
        return Fnv1a(std::to_string(size) + "/" + std::to_string(time.time_since_epoch().count()));
    }();
    return stamp;
}

FileBytes::~FileBytes() {
    if (data_) ::munmap(data_, size_);
}

bool FileBytes::Allocate(size_t n) {
    if (data_) ::munmap(data_, size_);
    // Reset before the new mapping, so a refused one leaves an empty object and the destructor
    // does not unmap the old range again.
    data_ = nullptr;
    size_ = 0;
    if (n == 0) return true;
    void* p = ::mmap(nullptr, n, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
    if (p == MAP_FAILED) return false;
    data_ = static_cast<char*>(p);
    size_ = n;
    return true;
}

bool Read(const std::string& path, std::string_view magic, const char* what, FileBytes& file,
          std::string_view& payload, std::string& why) {
    why.clear();
    // One read of the whole file into memory mapped at once: the sound cache is some 20 MB, and a
    // character-by-character stream read of it cost more than the rest of the start.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return false;  // no cache yet: nothing to say
    struct stat st {};
    // The non-blocking open lets a pipe at this path get as far as this test instead of hanging
    // the start.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return why = std::string("is not a ") + what + " cache", false;
    }
    if (static_cast<uint64_t>(st.st_size) > kMostBytes || !file.Allocate(static_cast<size_t>(st.st_size))) {
        ::close(fd);
        return why = "is too large to be ours", false;
    }
    const std::string_view data = file.view();
    size_t got = 0;
    while (got < data.size()) {
        const ssize_t r = ::read(fd, file.data() + got, data.size() - got);
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) break;
        got += static_cast<size_t>(r);
    }
    ::close(fd);
    if (got != data.size()) return why = "is damaged", false;
    // The size test comes first because the subtractions below would wrap on a shorter file; an
    // empty file also ends here.
    if (data.size() < magic.size() + 8 || data.compare(0, magic.size(), magic) != 0)
        return why = std::string("is not a ") + what + " cache", false;
    uint64_t sum = 0;
    std::memcpy(&sum, data.data() + data.size() - 8, 8);
    if (sum != Checksum(data.data(), data.size() - 8)) return why = "is damaged", false;
    // With an 8-byte magic and a 116-byte file the payload is the 100 bytes from offset 8.
    payload = data.substr(magic.size(), data.size() - 8 - magic.size());
    return true;
}

bool Write(const std::string& path, std::string_view magic, const std::string& payload, std::string& why) {
    std::string out;
    out.reserve(magic.size() + payload.size() + 8);
    out.append(magic);
    out.append(payload);
    PutU64(out, Checksum(out.data(), out.size()));
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    if (ec) return why = ec.message(), false;
    // Named for this process and write, so two starts filling the same cache never share a file.
    static std::atomic<uint64_t> serial{0};
    const std::string tmp = path + ".part" + std::to_string(::getpid()) + "-" + std::to_string(serial++);
    {
        std::ofstream f(tmp, std::ios::binary | std::ios::trunc);
        f.write(out.data(), static_cast<std::streamsize>(out.size()));
        // Closing flushes the buffer, so a write that fails only then still shows in the state
        // tested next.
        f.close();
        if (!f) {
            std::filesystem::remove(tmp, ec);
            return why = "the disk refused it", false;
        }
    }
    std::filesystem::rename(tmp, path, ec);
    if (ec) {
        // Taken before the removal, which overwrites `ec`.
        why = ec.message();
        std::filesystem::remove(tmp, ec);
        return false;
    }
    return true;
}

}  // namespace ash::cachefile
