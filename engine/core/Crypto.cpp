/*
 * Wraps OpenSSL's MD5 and two-key triple DES so that callers see only byte spans and optionals.
 * Algorithms are fetched for each call and owned by unique_ptr, so no state passes between calls
 * and every return path frees them. A failure empties the error queue and comes back as nullopt,
 * with no reason attached.
 */
#include "engine/core/Crypto.h"

#include <climits>
#include <memory>

#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/evp.h>

namespace ash::crypto {

namespace {

struct CipherFree {
    void operator()(EVP_CIPHER* c) const { EVP_CIPHER_free(c); }
};
struct CipherCtxFree {
    void operator()(EVP_CIPHER_CTX* c) const { EVP_CIPHER_CTX_free(c); }
};
struct MdFree {
    void operator()(EVP_MD* m) const { EVP_MD_free(m); }
};

// Drains OpenSSL's error queue so a failure does not leak into the next call's report.
void ClearErrors() { ERR_clear_error(); }

}  // namespace

std::optional<std::array<std::uint8_t, 16>> Md5(std::span<const std::uint8_t> data) {
    std::unique_ptr<EVP_MD, MdFree> md5(EVP_MD_fetch(nullptr, "MD5", nullptr));
    std::array<std::uint8_t, 16> digest{};
    unsigned int len = 0;
    if (md5 && EVP_Digest(data.data(), data.size(), digest.data(), &len, md5.get(), nullptr) == 1 &&
        len == digest.size())
        return digest;
    ClearErrors();
    Wipe(digest.data(), digest.size());
    return std::nullopt;
}

std::optional<Bytes> TripleDesCbc(std::span<const std::uint8_t> input, const std::array<std::uint8_t, 16>& key,
                                  const std::array<std::uint8_t, 8>& iv, bool encrypt) {
    std::unique_ptr<EVP_CIPHER, CipherFree> cipher(EVP_CIPHER_fetch(nullptr, "DES-EDE-CBC", nullptr));
    std::unique_ptr<EVP_CIPHER_CTX, CipherCtxFree> ctx(EVP_CIPHER_CTX_new());
    if (!cipher || !ctx ||
        EVP_CipherInit_ex2(ctx.get(), cipher.get(), key.data(), iv.data(), encrypt ? 1 : 0, nullptr) != 1 ||
        EVP_CIPHER_CTX_set_padding(ctx.get(), 1) != 1) {
        ClearErrors();
        return std::nullopt;
    }
    // Padding adds 1 to 8 bytes when encrypting: 16 bytes in give 24 out, 16 from the update and 8
    // from the final call. Decryption yields fewer bytes than it takes in, and the resize below
    // cuts the buffer to what was written.
    Bytes out(input.size() + 8);
    int written = 0;
    int total = 0;
    // EVP takes int lengths; a save record is a few kilobytes, so this bounds only hostile input.
    if (input.size() > static_cast<size_t>(INT32_MAX - 16) ||
        EVP_CipherUpdate(ctx.get(), out.data(), &written, input.data(), static_cast<int>(input.size())) != 1) {
        ClearErrors();
        return std::nullopt;
    }
    total = written;
    // When decrypting, the padding is checked here, after the update may have written plain text,
    // so a failure wipes the buffer before it is freed.
    if (EVP_CipherFinal_ex(ctx.get(), out.data() + total, &written) != 1) {
        ClearErrors();
        Wipe(out.data(), out.size());
        return std::nullopt;
    }
    total += written;
    out.resize(static_cast<size_t>(total));
    return out;
}

void Wipe(void* data, std::size_t size) {
    if (data && size) OPENSSL_cleanse(data, size);
}

}  // namespace ash::crypto
