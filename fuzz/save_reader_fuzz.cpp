// Feeds arbitrary bytes to the save reader. The first byte picks the layer the rest enters at:
//   0  the file's content (outer document, then Base64, cipher and record),
//   1  the record's plaintext, encrypted here so the XML reader is reached past the cipher,
//   2  the Base64 text inside the outer document.
// Whatever reads as a record must write and read back to the same record.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "game/persistence/Cryptography.h"
#include "game/persistence/FileSave.h"
#include "game/persistence/SaveClass.h"

namespace {

using game::SaveClass;
using game::SaveSystem::Cryptography;
using game::SaveSystem::FileFormat;
using game::SaveSystem::FileSave;

// A phrase of its own: the corpus must not depend on (or reveal) the build's pass phrase.
const Cryptography& Crypto() {
    static const Cryptography crypto("fuzz-pass-phrase!!");
    return crypto;
}

void CheckRoundTrip(const SaveClass& record) {
    auto again = SaveClass::FromXml(record.ToXml());
    if (!again || !(*again == record)) __builtin_trap();
    auto decrypted = Crypto().Decrypt(Crypto().Encrypt(record));
    if (!decrypted || !(*decrypted == record)) __builtin_trap();
}

void ReadText(std::string_view base64) {
    if (auto record = Crypto().Decrypt(base64)) CheckRoundTrip(*record);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    std::string_view input(reinterpret_cast<const char*>(data) + 1, size - 1);
    const FileSave file(FileFormat::Xml);
    switch (data[0] % 3) {
        case 0:
            if (auto text = file.Decode(input)) ReadText(*text);
            break;
        case 1:
            if (auto text = Crypto().EncryptString(input))
                if (auto back = file.Decode(file.Encode(*text))) ReadText(*back);
            break;
        case 2:
            ReadText(input);
            break;
    }
    return 0;
}
