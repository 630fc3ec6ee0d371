#include "game/persistence/Cryptography.h"

#include <algorithm>
#include <memory>

#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/evp.h>

#include "engine/core/Debug.h"
#include "game/persistence/Utf8.h"

namespace game::SaveSystem {

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr std::string_view kEncryptError = "Error while encrypting: Read ERRORS-file.\n";
constexpr std::string_view kDecryptError = "Error while decrypting: Read ERRORS-file.\n";

struct CipherFree {
    void operator()(EVP_CIPHER* c) const { EVP_CIPHER_free(c); }
};
struct CipherCtxFree {
    void operator()(EVP_CIPHER_CTX* c) const { EVP_CIPHER_CTX_free(c); }
};
struct MdFree {
    void operator()(EVP_MD* m) const { EVP_MD_free(m); }
};

int Base64Value(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

// Drains OpenSSL's error queue so a failure does not leak into the next call's report.
void ClearOpenSslErrors() { ERR_clear_error(); }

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
    std::unique_ptr<EVP_MD, MdFree> md5(EVP_MD_fetch(nullptr, "MD5", nullptr));
    Bytes bytes = PasswordBytes(password);
    unsigned int len = 0;
    if (md5 && EVP_Digest(bytes.data(), bytes.size(), t.key.data(), &len, md5.get(), nullptr) == 1 &&
        len == t.key.size()) {
        std::copy(t.key.begin(), t.key.begin() + t.iv.size(), t.iv.begin());
        t.valid = true;
    } else {
        ClearOpenSslErrors();
    }
    OPENSSL_cleanse(bytes.data(), bytes.size());
    return t;
}

CipherTransform::~CipherTransform() {
    OPENSSL_cleanse(key.data(), key.size());
    OPENSSL_cleanse(iv.data(), iv.size());
}

std::string Base64Encode(std::span<const std::uint8_t> bytes) {
    std::string out;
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
            v = (v << 6) | static_cast<std::uint32_t>(d);
        }
        out.push_back(static_cast<std::uint8_t>(v >> 16));
        if (digits >= 3) out.push_back(static_cast<std::uint8_t>(v >> 8));
        if (digits == 4) out.push_back(static_cast<std::uint8_t>(v));
        // The bits a short group does not use must be zero, or two texts would decode alike.
        if (digits == 2 && (v & 0xFFFF) != 0) return std::nullopt;
        if (digits == 3 && (v & 0xFF) != 0) return std::nullopt;
    }
    return out;
}

Cryptography::Cryptography(std::string key) : key_(std::move(key)) {}

Cryptography::~Cryptography() { OPENSSL_cleanse(key_.data(), key_.size()); }

std::optional<Bytes> Cryptography::Transform(std::span<const std::uint8_t> input, const CipherTransform& transform) {
    if (!transform.valid) return std::nullopt;
    std::unique_ptr<EVP_CIPHER, CipherFree> cipher(EVP_CIPHER_fetch(nullptr, "DES-EDE-CBC", nullptr));
    std::unique_ptr<EVP_CIPHER_CTX, CipherCtxFree> ctx(EVP_CIPHER_CTX_new());
    bool encrypt = transform.direction == CipherTransform::Direction::Encrypt;
    if (!cipher || !ctx ||
        EVP_CipherInit_ex2(ctx.get(), cipher.get(), transform.key.data(), transform.iv.data(), encrypt ? 1 : 0,
                           nullptr) != 1 ||
        EVP_CIPHER_CTX_set_padding(ctx.get(), 1) != 1) {
        ClearOpenSslErrors();
        return std::nullopt;
    }
    Bytes out(input.size() + 8);
    int written = 0;
    int total = 0;
    // EVP takes int lengths; a save record is a few kilobytes, so this bounds only hostile input.
    if (input.size() > static_cast<size_t>(INT32_MAX - 16) ||
        EVP_CipherUpdate(ctx.get(), out.data(), &written, input.data(), static_cast<int>(input.size())) != 1) {
        ClearOpenSslErrors();
        return std::nullopt;
    }
    total = written;
    if (EVP_CipherFinal_ex(ctx.get(), out.data() + total, &written) != 1) {
        ClearOpenSslErrors();
        OPENSSL_cleanse(out.data(), out.size());
        return std::nullopt;
    }
    total += written;
    out.resize(static_cast<size_t>(total));
    return out;
}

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
    OPENSSL_cleanse(plain->data(), plain->size());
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
    if (xml) record = SaveClass::FromXml(*xml, &error);
    if (!record) ash::Debug::Log(std::string(kDecryptError) + error);
    return record;
}

}  // namespace game::SaveSystem
