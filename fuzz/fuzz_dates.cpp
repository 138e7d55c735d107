// The HTTP-date, cookie-date and ISO date-time parsers, from any bytes. Beyond not crashing: a
// date read writes a text that reads back equal, and the ISO reader's UTF-8 and UTF-16 paths
// agree.
#include "fuzz_check.h"
#include "shared/services/http/http_date.h"
#include "shared/utils/date_time.h"

#include <QtGlobal>

#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    // Local times are read in a zone with daylight saving.
    qputenv("TZ", "Europe/Berlin");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const auto *chars = reinterpret_cast<const char *>(data);
    const QByteArrayView bytes(chars, qsizetype(size));

    // A cookie date is an HTTP date too, but the cookie reader refuses years before 1601.
    if (const auto date = HttpDate::parse(bytes)) {
        FUZZ_CHECK(date->isValid());
        FUZZ_CHECK(HttpDate::parse(HttpDate::format(*date)) == date);
    }
    if (const auto date = HttpDate::parseCookieDate(bytes)) {
        FUZZ_CHECK(date->isValid());
        const QByteArray written = HttpDate::format(*date);
        FUZZ_CHECK(HttpDate::parse(written) == date);
        FUZZ_CHECK(HttpDate::parseCookieDate(written) == date);
    }

    const auto fromUtf8 = DateTime::parse(std::string_view(chars, size));
    const auto fromUtf16 = DateTime::parse(QString::fromUtf8(chars, qsizetype(size)));
    FUZZ_CHECK(fromUtf8 == fromUtf16);
    if (fromUtf8) {
        const QString written = fromUtf8->toIsoString();
        FUZZ_CHECK(DateTime::parse(written) == fromUtf8);
        const QByteArray writtenUtf8 = written.toUtf8();
        FUZZ_CHECK(DateTime::parse(std::string_view(writtenUtf8.constData(), size_t(writtenUtf8.size()))) == fromUtf8);
    }
    return 0;
}
