// The image codec from any bytes. The first byte picks the size asked for: the size the header
// states, or one from the next four bytes (which may be far above it). Beyond not crashing: no
// frame is larger than the limit, and no allocation goes past it (scripts/fuzz runs this target
// with a malloc limit a little above the codec's). The limit is lowered to 4 MiB: every check
// scales with it, and at the product's 128 MiB most of the time went to filling huge frames.
#include "fuzz_check.h"
#include "shared/services/images/image_codec.h"

#include <QByteArray>
#include <QCoreApplication>

#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    ImageCodec::setLimitMiBForTests(4);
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
    return 0;
}
