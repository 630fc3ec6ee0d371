#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "game/persistence/FileFormat.h"

namespace game::SaveSystem {

// Stores one text value in a file, in the format chosen at construction. Xml is the save file's
// outer document: the declaration, a line break, and a root element `string` holding the text.
//
// Writing is atomic: the value goes to a temporary file in the same folder, is flushed to disk and
// renamed over the old file, and the folder is flushed. The file it replaces is kept as
// "<path>.bak". Failures are reported as log lines, never thrown.
class FileSave {
public:
    // A save is a few kilobytes; a larger file is not one of ours and is not read into memory.
    static constexpr std::uintmax_t kMaxFileBytes = 16u << 20;

    explicit FileSave(FileFormat fileFormat) : fileFormat(fileFormat) {}

    FileFormat fileFormat;

    // False, with a log line, when nothing was written (the old file is then untouched).
    bool WriteToFile(const std::string& filePath, std::string_view toSave) const;
    // nullopt when the file does not exist (silently) or cannot be read (with a log line).
    std::optional<std::string> ReadFromFile(const std::string& filePath) const;
    // `defaultValue` when the file does not exist or cannot be read.
    std::string ReadFromFile(const std::string& filePath, const std::string& defaultValue) const;

    // The file's content for a value, and the value of a file's content (no file access).
    std::string Encode(std::string_view value) const;
    std::optional<std::string> Decode(std::string_view content, std::string* error = nullptr) const;

    // Moves a file aside as "<path>.unreadable-<UTC time>" so a later write cannot destroy it.
    // Returns the new path, or empty (with a log line) when it could not be moved.
    static std::string KeepAside(const std::string& filePath);
    // Writes `data` as the whole file, atomically as above but without a backup, the file made
    // with permission bits `mode` (0600 for a file only its owner may read). False with `error`.
    static bool WriteFileAtomically(const std::string& filePath, std::string_view data, unsigned mode, std::string& error);
};

}  // namespace game::SaveSystem
