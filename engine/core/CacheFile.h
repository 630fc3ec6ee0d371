#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace ash {

// Files of the user's cache folder that the program can always make again (synthesised sounds,
// painted pictures). Each is a magic line, a payload and a checksum of everything before it, so
// a cut, damaged or foreign file is noticed and made again, never trusted. Integers are written
// little-endian as this machine holds them: the files never leave the machine.
namespace cachefile {

uint64_t Fnv1a(std::string_view s);
// A fast 64-bit checksum, eight bytes at a time (a damaged or cut file is what it must catch).
uint64_t Checksum(const char* data, size_t n);
// Which build of the program runs: its file's size and time, so that a rebuilt painter or
// synthesiser never reads the results of an older one. 0 when the program's file cannot be
// looked at.
uint64_t ProgramStamp();

// A file's bytes in memory that the kernel maps in one go: a 20 MB file read into ordinary fresh
// memory costs thousands of page faults, which took longer than the read itself. Unmapped when it
// goes.
class FileBytes {
public:
    FileBytes() = default;
    ~FileBytes();
    FileBytes(const FileBytes&) = delete;
    FileBytes& operator=(const FileBytes&) = delete;
    // Room for `n` bytes (what was held before goes); false when the memory is refused.
    bool Allocate(size_t n);
    char* data() { return data_; }
    size_t size() const { return size_; }
    std::string_view view() const { return {data_, size_}; }

private:
    char* data_ = nullptr;
    size_t size_ = 0;
};

// Reads `path` whole into `file`. Returns false with an empty `why` when there is no such file
// (nothing to say), or with `why` ("is not a <what> cache", "is damaged") when it cannot be
// trusted; on success `payload` views what lies in `file` between the magic line and the checksum.
bool Read(const std::string& path, std::string_view magic, const char* what, FileBytes& file,
          std::string_view& payload, std::string& why);
// Writes magic, payload and checksum beside `path` and renames it over, so a start stopped
// half-way leaves no half file; makes the folder. False with `why` when the disk refuses.
bool Write(const std::string& path, std::string_view magic, const std::string& payload, std::string& why);

inline void PutU64(std::string& out, uint64_t v) { out.append(reinterpret_cast<const char*>(&v), sizeof v); }
inline void PutString(std::string& out, std::string_view s) {
    PutU64(out, s.size());
    out.append(s);
}

// Walks a payload; any read past its end clears `ok` and yields zeros and empty texts.
struct Reader {
    const char* p;
    const char* end;
    bool ok = true;
    explicit Reader(std::string_view s) : p(s.data()), end(s.data() + s.size()) {}
    size_t left() const { return static_cast<size_t>(end - p); }
    uint64_t U64() {
        uint64_t v = 0;
        if (left() < 8) return ok = false, 0;
        std::memcpy(&v, p, 8);
        p += 8;
        return v;
    }
    std::string String() {
        const uint64_t n = U64();
        if (!ok || n > left()) return ok = false, std::string();
        std::string s(p, n);
        p += n;
        return s;
    }
    // `n` raw bytes, or null (and not ok) when fewer are left.
    const char* Bytes(uint64_t n) {
        if (!ok || n > left()) return ok = false, nullptr;
        const char* at = p;
        p += n;
        return at;
    }
};

}  // namespace cachefile

}  // namespace ash
