// The image codec from any bytes. The first byte picks the size asked for: the size the header
// states, or one from the next four bytes (which may be far above it). Beyond not crashing: no
// frame is larger than the limit, and no allocation made while the codec reads goes past a
// quarter above it (checked by a malloc hook here: libFuzzer's own limit counts whole MiB). The
// limit is lowered to 1 MiB, the least the decoders take: every check scales with it, and most
// of the time went to making, scaling and filling frames at the limit's size.
#include "fuzz_check.h"
#include "shared/services/images/image_codec.h"

#include <QByteArray>
#include <QCoreApplication>

#include <sanitizer/allocator_interface.h>
#include <sanitizer/common_interface_defs.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr size_t kLimitBytes = 1024 * 1024;
constexpr size_t kMallocLimitBytes = kLimitBytes + kLimitBytes / 4;
std::atomic<bool> codecReading = false;

void checkMalloc(const volatile void *, size_t size)
{
    if (size <= kMallocLimitBytes || !codecReading)
        return;
    codecReading = false;
    std::fprintf(stderr, "broken: the codec allocated %zu bytes, above %zu\n", size, kMallocLimitBytes);
    __sanitizer_print_stack_trace();
    std::abort();
}

void noFree(const volatile void *) {}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    ImageCodec::setLimitMiBForTests(int(kLimitBytes / (1024 * 1024)));
    __sanitizer_install_malloc_and_free_hooks(checkMalloc, noFree);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 5)
        return 0;
    // Qt's image plugins are found through the application object.
    static int argc = 1;
    static char name[] = "fuzz_image_codec";
    static char *argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);

    codecReading = true;
    const bool stated = (data[0] & 1) == 0;
    const QSize asked((data[1] << 8) | data[2], (data[3] << 8) | data[4]);
    try {
        ImageCodec codec(QByteArray(reinterpret_cast<const char *>(data) + 5, qsizetype(size - 5)));
        QSize target;
        if (stated) {
            const QSize encoded = codec.encodedSize();
            FUZZ_CHECK(ImageCodec::withinLimit(encoded));
        } else {
            target = asked;
        }
        for (int frame = 0; frame < 3; ++frame) {
            const QImage image = codec.readFrame(target);
            FUZZ_CHECK(ImageCodec::withinLimit(image.size(), image.format()));
            if (target.isValid() && !target.isEmpty())
                FUZZ_CHECK(image.size() == target);
            if (codec.frameCount() <= frame + 1)
                break;
        }
    } catch (const ImageDecodeError &) {
    }
    codecReading = false;
    return 0;
}
