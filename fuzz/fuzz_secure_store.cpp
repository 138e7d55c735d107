// The secure store's reader, from any bytes. Beyond not crashing: bytes that were not sealed
// with the key fail to open with the store's error; sealed bytes open to the same text; a text
// that reads as the store's contents writes a text that reads back equal and writes the same
// again; any other text fails with the store's error only.
#include "fuzz_check.h"
#include "shared/services/secure_storage.h"
#include "shared/services/secure_storage/aes_gcm_cipher.h"
#include "shared/services/secure_storage/store_contents.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const AesGcmCipher cipher(QByteArray(AesGcmCipher::keySize, '\x5a'));
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));

    bool opened = true;
    try {
        cipher.open(bytes);
    } catch (const SecureStorageError &) {
        opened = false;
    }
    FUZZ_CHECK(!opened);
    FUZZ_CHECK(cipher.open(cipher.seal(bytes)) == bytes);

    std::optional<StoreContents::Entries> entries;
    try {
        entries = StoreContents::read(bytes);
    } catch (const SecureStorageError &) {
        return 0;
    }
    const QByteArray written = StoreContents::write(*entries);
    const StoreContents::Entries back = StoreContents::read(written);
    FUZZ_CHECK(back == *entries);
    FUZZ_CHECK(StoreContents::write(back) == written);
    return 0;
}
