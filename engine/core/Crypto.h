#pragma once

// Digests and ciphers the game's files need, behind the engine's own types (OpenSSL 3 serves them).

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace ash::crypto {

using Bytes = std::vector<std::uint8_t>;

// The MD5 digest of `data`; nullopt when the digest cannot be computed (no provider offers MD5).
std::optional<std::array<std::uint8_t, 16>> Md5(std::span<const std::uint8_t> data);

// Two-key triple DES (K1 = key bytes 0-7, K2 = bytes 8-15, K3 = K1) in CBC mode with PKCS#7
// padding, the final padded block included. nullopt on any failure: no provider, a cipher text
// whose length is not a whole number of 8-byte blocks, or bad padding.
std::optional<Bytes> TripleDesCbc(std::span<const std::uint8_t> input, const std::array<std::uint8_t, 16>& key,
                                  const std::array<std::uint8_t, 8>& iv, bool encrypt);

// Overwrites `size` bytes at `data` with zeros in a way the compiler may not drop (key material).
void Wipe(void* data, std::size_t size);

}  // namespace ash::crypto
