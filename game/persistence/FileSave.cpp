/*
 * Turns one text value into file content and back, and carries that content to and from disk.
 * WriteToFile encodes first and passes the finished bytes to the atomic write; ReadFromFile checks
 * that the file exists, reads it under the size cap and hands it to Decode. Encode and Decode
 * mirror each other per format, so a change to one side needs the same change on the other.
 * Problems travel up as text through an `error` pointer and become log lines in the file methods.
 * The object's state is fileFormat alone, so a file must be read in the format it was written in.
 */
#include "game/persistence/FileSave.h"
#include "game/persistence/XmlRoot.h"

#include <cstdint>
#include <ctime>
#include <filesystem>

#include "engine/core/AtomicFile.h"
#include "engine/core/Debug.h"
#include "engine/core/FileRead.h"
#include "engine/core/Json.h"
#include "engine/core/XmlDocument.h"

namespace game::SaveSystem {

namespace {

constexpr std::string_view kSaveError = "Error while saving: Read ERRORS-file.\n";
constexpr std::string_view kLoadError = "Error while loading: Read ERRORS-file.\n";
constexpr std::string_view kBinaryMagic = "ASHB";

bool ReadAll(const std::string& path, std::string& out, std::string& error) {
    std::string why;
    if (ash::ReadRegularFile(path, FileSave::kMaxFileBytes, out, why)) return true;
    error = "cannot read " + path + ": " + why;
    return false;
}

// Accepts a null `error`, since Decode's callers may leave it out. Callers here ignore the
// returned false and return nullopt themselves.
bool Fail(std::string* error, std::string message) {
    if (error) *error = std::move(message);
    return false;
}

std::optional<std::string> DecodeXml(std::string_view content, std::string* error) {
    ash::XmlDocument doc;
    ash::XmlDocument::Result parsed = doc.Load(content);
    if (!parsed) {
        Fail(error, "the file is not well-formed XML: " + parsed.description + " at offset " +
                        std::to_string(parsed.offset));
        return std::nullopt;
    }
    ash::XmlNode root = SoleRoot(doc, "the file", "string", error);
    if (!root) return std::nullopt;
    std::string text;
    // The text may arrive in pieces, for instance with a comment between them, so the pieces are
    // joined. A node that is neither text nor element is skipped, while a nested element rejects
    // the file.
    for (ash::XmlNode c : root.children()) {
        if (c.IsText()) {
            text += c.value();
        } else if (c.IsElement()) {
            Fail(error, "unexpected element <" + std::string(c.name()) + "> in <string>");
            return std::nullopt;
        }
    }
    // Line breaks and indentation around the text belong to the document's layout, not the value.
    size_t first = text.find_first_not_of(" \t\r\n");
    // Text of nothing but whitespace is a valid empty value, not a failure. Otherwise "\n  abc \n"
    // gives first = 3 and last = 5, so 3 characters, "abc", are returned.
    if (first == std::string::npos) return std::string();
    size_t last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

// Works in one pass over the input, so the '&' of an inserted entity is not escaped again: "a<b"
// becomes "a&lt;b". A carriage return is written as a character reference because an XML parser
// turns a raw one into a line feed.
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
            return ash::Json(value).Dump(-1, /*replaceInvalid=*/true);
        // Layout: the 4 magic bytes, the value's length as 4 bytes with the lowest first, then the
        // value. A length of 300 (0x12C) is stored as 2C 01 00 00.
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
            auto j = ash::Json::Parse(content);
            if (j.IsDiscarded() || !j.IsString()) {
                Fail(error, "the file is not a JSON string");
                return std::nullopt;
            }
            return j.String();
        }
        case FileFormat::Binary: {
            // The size test comes first because the loop below reads bytes 4 to 7 without a
            // further check.
            if (content.size() < 8 || content.substr(0, 4) != kBinaryMagic) {
                Fail(error, "the file is not a binary value");
                return std::nullopt;
            }
            std::uint32_t n = 0;
            // The step through unsigned char matters where char is signed: a byte 0xC8 would
            // otherwise widen to 0xFFFFFFC8 and set all the higher bits of the length.
            for (int i = 0; i < 4; ++i) n |= static_cast<std::uint32_t>(static_cast<unsigned char>(content[4 + i])) << (8 * i);
            // Equality rejects a cut-off file as well as one with extra bytes at the end. The
            // subtraction cannot wrap, as the size is at least 8 here.
            if (content.size() - 8 != n) {
                Fail(error, "the binary value's length does not match the file");
                return std::nullopt;
            }
            return std::string(content.substr(8));
        }
    }
    // Reached only when fileFormat holds a value outside the enum, since each case above returns.
    Fail(error, "unknown file format");
    return std::nullopt;
}

bool FileSave::WriteToFile(const std::string& filePath, std::string_view toSave) const {
    std::string error, bakError;
    const bool written = ash::files::WriteAtomically(filePath, Encode(toSave), 0644, error, filePath + ".bak", &bakError);
    // Trouble with the backup is logged on its own; the result tells only whether the new content
    // was written.
    if (!bakError.empty())
        ash::Debug::Log("The previous save could not be kept as " + filePath + ".bak: " + bakError);
    if (!written) ash::Debug::Log(std::string(kSaveError) + error);
    return written;
}

bool FileSave::WriteFileAtomically(const std::string& filePath, std::string_view data, unsigned mode, std::string& error) {
    return ash::files::WriteAtomically(filePath, data, mode, error);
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
    // Two files set aside within the same second share a stamp, so the second gets "-2", the third
    // "-3". The bound keeps the search from running on without end.
    for (int n = 2; std::filesystem::exists(target, ec) && n < 1000; ++n) target = base + "-" + std::to_string(n);
    if (std::string why; !ash::files::MoveFile(filePath, target, why)) {
        ash::Debug::Log("The unreadable save " + filePath + " could not be kept aside: " + why);
        return {};
    }
    ash::Debug::Log("The unreadable save was kept as " + target);
    return target;
}

}  // namespace game::SaveSystem
