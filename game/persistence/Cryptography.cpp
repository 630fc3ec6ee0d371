/*
 * Turns a save record into encrypted Base64 text and back. Encrypting writes the record as XML,
 * derives a key and start vector from the password, runs Triple DES in CBC mode and encodes the
 * result; decrypting takes the same steps in reverse and checks for UTF-8 before the XML is
 * parsed. The string methods report failure through an empty optional and an optional message, and
 * the record methods log that message. Derived keys and the stored password are wiped after use.
 */
#include "game/persistence/Cryptography.h"

#include <algorithm>
#include <memory>

#include "engine/core/Crypto.h"
#include "engine/core/Debug.h"
#include "game/persistence/Utf8.h"

namespace game::SaveSystem {

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr std::string_view kEncryptError = "Error while encrypting: Read ERRORS-file.\n";
constexpr std::string_view kDecryptError = "Error while decrypting: Read ERRORS-file.\n";

int Base64Value(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

}  // namespace

Bytes PasswordBytes(std::string_view password) {
    Bytes out;
    out.reserve(password.size());
    size_t i = 0;
    while (i < password.size()) {
        auto c = static_cast<unsigned char>(password[i]);
        if (c < 0x80) {
            out.push_back(c);
            ++i;
            continue;
        }
        // Length of a well-formed UTF-8 sequence starting here, or 0.
        int len = (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 0;
        // A malformed byte is replaced alone and reading resumes at the next one, so a valid
        // character after it is still recognised. The length test comes first so that a sequence
        // cut off at the end is not taken as whole.
        if (len == 0 || i + len > password.size() || !IsValidUtf8(password.substr(i, len))) {
            out.push_back('?');
            ++i;
            continue;
        }
        out.push_back('?');
        if (len == 4) out.push_back('?');  // a surrogate pair is two characters
        i += len;
    }
    return out;
}

CipherTransform CipherTransform::FromPassword(std::string_view password, Direction direction) {
    CipherTransform t;
    t.direction = direction;
    Bytes bytes = PasswordBytes(password);
    if (auto digest = ash::crypto::Md5(bytes)) {
        t.key = *digest;
        ash::crypto::Wipe(digest->data(), digest->size());
        // The start vector is the beginning of the key, so the password alone is enough to decrypt
        // and nothing extra is stored with the text.
        std::copy(t.key.begin(), t.key.begin() + t.iv.size(), t.iv.begin());
        // Set once key and vector are both filled; Transform refuses to run without it.
        t.valid = true;
    }
    // Runs whether or not the digest succeeded, as the bytes hold the password.
    ash::crypto::Wipe(bytes.data(), bytes.size());
    return t;
}

CipherTransform::~CipherTransform() {
    ash::crypto::Wipe(key.data(), key.size());
    ash::crypto::Wipe(iv.data(), iv.size());
}

std::string Base64Encode(std::span<const std::uint8_t> bytes) {
    std::string out;
    // Four characters for each started group of three bytes: 4 bytes give (4 + 2) / 3 * 4 = 8.
    out.reserve((bytes.size() + 2) / 3 * 4);
    size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        std::uint32_t v = (bytes[i] << 16) | (bytes[i + 1] << 8) | bytes[i + 2];
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        out += kAlphabet[(v >> 6) & 63];
        out += kAlphabet[v & 63];
    }
    size_t rest = bytes.size() - i;
    // One leftover byte fills two digits, the second padded with zero bits: "M" (0x4D) gives 19
    // and 16, so "TQ==".
    if (rest == 1) {
        std::uint32_t v = bytes[i] << 16;
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        out += "==";
    } else if (rest == 2) {
        std::uint32_t v = (bytes[i] << 16) | (bytes[i + 1] << 8);
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        out += kAlphabet[(v >> 6) & 63];
        out += '=';
    }
    return out;
}

// Accepts strict Base64 only: whole groups of four, no spaces or line breaks, padding at the very
// end. Empty text decodes to no bytes.
std::optional<Bytes> Base64Decode(std::string_view text) {
    if (text.size() % 4 != 0) return std::nullopt;
    size_t pad = 0;
    if (!text.empty() && text.back() == '=') pad = (text.size() >= 2 && text[text.size() - 2] == '=') ? 2 : 1;
    Bytes out;
    out.reserve(text.size() / 4 * 3);
    for (size_t i = 0; i < text.size(); i += 4) {
        bool last = i + 4 == text.size();
        size_t digits = last ? 4 - pad : 4;
        std::uint32_t v = 0;
        for (size_t k = 0; k < 4; ++k) {
            int d = 0;
            if (k < digits) {
                d = Base64Value(text[i + k]);
                if (d < 0) return std::nullopt;  // a stray '=' lands here too
            }
            // Padding positions add six zero bits, so v holds 24 bits in every group and the byte
            // shifts below fit short groups too.
            v = (v << 6) | static_cast<std::uint32_t>(d);
        }
        out.push_back(static_cast<std::uint8_t>(v >> 16));
        if (digits >= 3) out.push_back(static_cast<std::uint8_t>(v >> 8));
        if (digits == 4) out.push_back(static_cast<std::uint8_t>(v));
        // The bits a short group does not use must be zero, or two texts would decode alike.
        if (digits == 2 && (v & 0xFFFF) != 0) return std::nullopt;
        // Three digits carry 18 bits and two bytes use 16; the two spare bits land in the low
        // byte. "TWE=" leaves 0 there and passes, while "TWF=" leaves 0x40 and is refused.
        if (digits == 3 && (v & 0xFF) != 0) return std::nullopt;
    }
    return out;
}

Cryptography::Cryptography(std::string key) : key_(std::move(key)) {}

Cryptography::~Cryptography() { ash::crypto::Wipe(key_.data(), key_.size()); }

std::optional<Bytes> Cryptography::Transform(std::span<const std::uint8_t> input, const CipherTransform& transform) {
    if (!transform.valid) return std::nullopt;
    return ash::crypto::TripleDesCbc(input, transform.key, transform.iv,
                                     transform.direction == CipherTransform::Direction::Encrypt);
}

// Works with the password passed in, not the stored key. A failure gives an empty result without a
// message or a log entry; the matching Decrypt does the same.
Bytes Cryptography::Encrypt(std::span<const std::uint8_t> input, std::string_view password) {
    auto t = CipherTransform::FromPassword(password, CipherTransform::Direction::Encrypt);
    auto out = Transform(input, t);
    return out ? std::move(*out) : Bytes{};
}

Bytes Cryptography::Decrypt(std::span<const std::uint8_t> input, std::string_view password) {
    auto t = CipherTransform::FromPassword(password, CipherTransform::Direction::Decrypt);
    auto out = Transform(input, t);
    return out ? std::move(*out) : Bytes{};
}

std::optional<std::string> Cryptography::EncryptString(std::string_view toEncrypt, std::string* error) const {
    auto t = CipherTransform::FromPassword(key_, CipherTransform::Direction::Encrypt);
    auto bytes = reinterpret_cast<const std::uint8_t*>(toEncrypt.data());
    auto out = Transform({bytes, toEncrypt.size()}, t);
    if (!out) {
        if (error) *error = "the cipher failed";
        return std::nullopt;
    }
    return Base64Encode(*out);
}

std::optional<std::string> Cryptography::DecryptString(std::string_view toDecrypt, std::string* error) const {
    auto cipherText = Base64Decode(toDecrypt);
    if (!cipherText) {
        if (error) *error = "the input is not a valid Base64 text";
        return std::nullopt;
    }
    auto t = CipherTransform::FromPassword(key_, CipherTransform::Direction::Decrypt);
    auto plain = Transform(*cipherText, t);
    if (!plain) {
        if (error) *error = "the cipher text does not decrypt (wrong length or bad padding)";
        return std::nullopt;
    }
    std::string text(plain->begin(), plain->end());
    // The text now has its own copy, so this buffer of plain bytes is wiped before the checks that
    // may return early.
    ash::crypto::Wipe(plain->data(), plain->size());
    // Decryption with a wrong key can end without an error and still yield rubbish; this stops
    // most of it before the XML parser.
    if (!IsValidUtf8(text)) {
        if (error) *error = "the decrypted text is not UTF-8";
        return std::nullopt;
    }
    return text;
}

std::string Cryptography::Encrypt(const SaveClass& toEncrypt) const {
    std::string error;
    auto out = EncryptString(toEncrypt.ToXml(), &error);
    if (!out) {
        ash::Debug::Log(std::string(kEncryptError) + error);
        return {};
    }
    return std::move(*out);
}

std::optional<SaveClass> Cryptography::Decrypt(std::string_view toDecrypt) const {
    std::string error;
    auto xml = DecryptString(toDecrypt, &error);
    std::optional<SaveClass> record;
    // Parsing shares the error string with decryption, so the single log line below names
    // whichever step failed.
    if (xml) record = SaveClass::FromXml(*xml, &error);
    if (!record) ash::Debug::Log(std::string(kDecryptError) + error);
    return record;
}

}  // namespace game::SaveSystem
