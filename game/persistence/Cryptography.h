#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "game/persistence/SaveClass.h"

namespace game::SaveSystem {

using Bytes = std::vector<std::uint8_t>;

// Key material of the save cipher: two-key triple DES in CBC mode with PKCS#7 padding. The key is
// the MD5 digest of the pass phrase (K1 = bytes 0-7, K2 = bytes 8-15, K3 = K1), the IV its first
// 8 bytes. Wiped when it goes out of scope.
struct CipherTransform {
    enum class Direction { Encrypt, Decrypt };

    static CipherTransform FromPassword(std::string_view password, Direction direction);
    ~CipherTransform();

    Direction direction = Direction::Encrypt;
    std::array<std::uint8_t, 16> key{};
    std::array<std::uint8_t, 8> iv{};
    bool valid = false;  // false when the digest could not be computed
};

// The pass phrase as bytes, one per UTF-16 unit as the save format fixes it: characters up to
// U+007F give their code, any other character gives '?' (two for a character beyond U+FFFF, and one
// for each byte that is not UTF-8).
Bytes PasswordBytes(std::string_view password);

// Standard Base64 with '=' padding and no line breaks; decoding is strict (alphabet, length,
// padding and unused bits) and yields nullopt for anything else.
std::string Base64Encode(std::span<const std::uint8_t> bytes);
std::optional<Bytes> Base64Decode(std::string_view text);

// The cipher of the save record. The key never appears in a log line.
class Cryptography {
public:
    explicit Cryptography(std::string key);
    ~Cryptography();
    Cryptography(const Cryptography&) = default;
    Cryptography& operator=(const Cryptography&) = default;

    const std::string& Key() const { return key_; }

    // The Base64 text of the encrypted record XML; empty (with a log line) on failure.
    std::string Encrypt(const SaveClass& toEncrypt) const;
    // The record, or nullopt (with a log line) when the text is not Base64, fails to decrypt or is
    // not a record.
    std::optional<SaveClass> Decrypt(std::string_view toDecrypt) const;

    // UTF-8 text → encrypted → Base64, and back; nullopt with `error` set when a step fails.
    std::optional<std::string> EncryptString(std::string_view toEncrypt, std::string* error = nullptr) const;
    std::optional<std::string> DecryptString(std::string_view toDecrypt, std::string* error = nullptr) const;

    // The triple DES step with the key and IV derived from `password`; empty on any failure.
    static Bytes Encrypt(std::span<const std::uint8_t> input, std::string_view password);
    static Bytes Decrypt(std::span<const std::uint8_t> input, std::string_view password);
    // Runs `input` through the transform, the final padded block included; nullopt on failure.
    static std::optional<Bytes> Transform(std::span<const std::uint8_t> input, const CipherTransform& transform);

private:
    std::string key_;
};

}  // namespace game::SaveSystem
