#include "game/persistence/FileSave.h"
#include "game/persistence/XmlRoot.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <filesystem>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <nlohmann/json.hpp>
#include <pugixml.hpp>

#include "engine/core/Debug.h"
#include "engine/core/FileRead.h"

namespace game::SaveSystem {

namespace {

constexpr std::string_view kSaveError = "Error while saving: Read ERRORS-file.\n";
constexpr std::string_view kLoadError = "Error while loading: Read ERRORS-file.\n";
constexpr std::string_view kBinaryMagic = "ASHB";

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

// Creates the temporary file `path` for writing. It must be new: whatever stands there (a file
// left by a crash, or a link planted to make the game overwrite another file) is removed, never
// followed, and a second find is refused.
int CreateTemporary(const std::string& path, mode_t mode) {
    const int flags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
    int fd = ::open(path.c_str(), flags, mode);
    if (fd < 0 && errno == EEXIST && ::unlink(path.c_str()) == 0) fd = ::open(path.c_str(), flags, mode);
    return fd;
}

// Writes `data` to the new temporary file `path` and flushes it to disk.
bool WriteDurably(const std::string& path, std::string_view data, std::string& error, mode_t mode = 0644) {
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

bool ReadAll(const std::string& path, std::string& out, std::string& error) {
    std::string why;
    if (ash::ReadRegularFile(path, FileSave::kMaxFileBytes, out, why)) return true;
    error = "cannot read " + path + ": " + why;
    return false;
}

// Keeps the file at `path` as `bak`: a hard link to the old file where the file system allows it
// (no copy, and the old file stays whole), a flushed copy otherwise.
bool KeepBackup(const std::string& path, const std::string& bak, std::string& error) {
    std::string tmp = bak + ".tmp";
    ::unlink(tmp.c_str());
    if (::link(path.c_str(), tmp.c_str()) != 0) {
        std::string content;
        if (!ReadAll(path, content, error) || !WriteDurably(tmp, content, error)) {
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

bool Fail(std::string* error, std::string message) {
    if (error) *error = std::move(message);
    return false;
}

std::optional<std::string> DecodeXml(std::string_view content, std::string* error) {
    pugi::xml_document doc;
    pugi::xml_parse_result parsed = doc.load_buffer(content.data(), content.size(), pugi::parse_default,
                                                    pugi::encoding_auto);
    if (!parsed) {
        Fail(error, std::string("the file is not well-formed XML: ") + parsed.description() + " at offset " +
                        std::to_string(parsed.offset));
        return std::nullopt;
    }
    pugi::xml_node root = SoleRoot(doc, "the file", "string", error);
    if (!root) return std::nullopt;
    std::string text;
    for (pugi::xml_node c : root.children()) {
        if (c.type() == pugi::node_pcdata || c.type() == pugi::node_cdata) {
            text += c.value();
        } else if (c.type() == pugi::node_element) {
            Fail(error, "unexpected element <" + std::string(c.name()) + "> in <string>");
            return std::nullopt;
        }
    }
    // Line breaks and indentation around the text belong to the document's layout, not the value.
    size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return std::string();
    size_t last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

std::string EscapeText(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '\r': out += "&#xD;"; break;
            default: out += c;
        }
    }
    return out;
}

}  // namespace

std::string FileSave::Encode(std::string_view value) const {
    switch (fileFormat) {
        case FileFormat::Xml:
            return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<string>" + EscapeText(value) + "</string>";
        case FileFormat::Json:
            return nlohmann::json(std::string(value)).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
        case FileFormat::Binary: {
            std::string out(kBinaryMagic);
            auto n = static_cast<std::uint32_t>(value.size());
            for (int i = 0; i < 4; ++i) out += static_cast<char>((n >> (8 * i)) & 0xFF);
            out += value;
            return out;
        }
    }
    return {};
}

std::optional<std::string> FileSave::Decode(std::string_view content, std::string* error) const {
    switch (fileFormat) {
        case FileFormat::Xml:
            return DecodeXml(content, error);
        case FileFormat::Json: {
            auto j = nlohmann::json::parse(content, nullptr, false);
            if (j.is_discarded() || !j.is_string()) {
                Fail(error, "the file is not a JSON string");
                return std::nullopt;
            }
            return j.get<std::string>();
        }
        case FileFormat::Binary: {
            if (content.size() < 8 || content.substr(0, 4) != kBinaryMagic) {
                Fail(error, "the file is not a binary value");
                return std::nullopt;
            }
            std::uint32_t n = 0;
            for (int i = 0; i < 4; ++i) n |= static_cast<std::uint32_t>(static_cast<unsigned char>(content[4 + i])) << (8 * i);
            if (content.size() - 8 != n) {
                Fail(error, "the binary value's length does not match the file");
                return std::nullopt;
            }
            return std::string(content.substr(8));
        }
    }
    Fail(error, "unknown file format");
    return std::nullopt;
}

bool FileSave::WriteToFile(const std::string& filePath, std::string_view toSave) const {
    std::string error;
    std::string tmp = filePath + ".tmp";
    if (!WriteDurably(tmp, Encode(toSave), error)) {
        ::unlink(tmp.c_str());
        ash::Debug::Log(std::string(kSaveError) + error);
        return false;
    }
    std::error_code ec;
    if (std::filesystem::exists(filePath, ec)) {
        std::string bakError;
        if (!KeepBackup(filePath, filePath + ".bak", bakError))
            ash::Debug::Log("The previous save could not be kept as " + filePath + ".bak: " + bakError);
    }
    if (::rename(tmp.c_str(), filePath.c_str()) != 0) {
        error = Errno("cannot replace " + filePath);
        ::unlink(tmp.c_str());
        ash::Debug::Log(std::string(kSaveError) + error);
        return false;
    }
    SyncFolder(FolderOf(filePath));
    return true;
}

bool FileSave::WriteFileAtomically(const std::string& filePath, std::string_view data, unsigned mode, std::string& error) {
    std::string tmp = filePath + ".tmp";
    if (!WriteDurably(tmp, data, error, static_cast<mode_t>(mode))) {
        ::unlink(tmp.c_str());
        return false;
    }
    if (::rename(tmp.c_str(), filePath.c_str()) != 0) {
        error = Errno("cannot replace " + filePath);
        ::unlink(tmp.c_str());
        return false;
    }
    SyncFolder(FolderOf(filePath));
    return true;
}

std::optional<std::string> FileSave::ReadFromFile(const std::string& filePath) const {
    std::error_code ec;
    if (!std::filesystem::exists(filePath, ec)) return std::nullopt;
    std::string content;
    std::string error;
    if (!ReadAll(filePath, content, error)) {
        ash::Debug::Log(std::string(kLoadError) + error);
        return std::nullopt;
    }
    auto value = Decode(content, &error);
    if (!value) ash::Debug::Log(std::string(kLoadError) + error);
    return value;
}

std::string FileSave::ReadFromFile(const std::string& filePath, const std::string& defaultValue) const {
    auto value = ReadFromFile(filePath);
    return value ? std::move(*value) : defaultValue;
}

std::string FileSave::KeepAside(const std::string& filePath) {
    std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%dT%H%M%SZ", &utc);
    std::string base = filePath + ".unreadable-" + stamp;
    std::string target = base;
    std::error_code ec;
    for (int n = 2; std::filesystem::exists(target, ec) && n < 1000; ++n) target = base + "-" + std::to_string(n);
    if (::rename(filePath.c_str(), target.c_str()) != 0) {
        ash::Debug::Log(Errno("The unreadable save " + filePath + " could not be kept aside"));
        return {};
    }
    SyncFolder(FolderOf(filePath));
    ash::Debug::Log("The unreadable save was kept as " + target);
    return target;
}

}  // namespace game::SaveSystem
