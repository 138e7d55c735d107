// The Set-Cookie parser and the stored cookie text, from any text. Beyond not crashing: a
// parsed cookie written in its Set-Cookie form reads back equal, a stored cookie text read and
// written again reads back equal and writes the same text, and expiry holds at any clock.
#include "fuzz_check.h"
#include "shared/services/cookies/cookie.h"

#include <QString>

#include <cstdint>
#include <limits>

namespace {

bool sameCookie(const Cookie &a, const Cookie &b)
{
    return a.name == b.name && a.value == b.value && a.expires == b.expires && a.maxAge == b.maxAge
           && a.domain == b.domain && a.path == b.path && a.secure == b.secure && a.httpOnly == b.httpOnly
           && a.sameSite == b.sameSite;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));

    if (const auto cookie = Cookie::parseSetCookie(text)) {
        FUZZ_CHECK(!cookie->name.isEmpty());
        const QString written = cookie->toSetCookieString();
        const auto back = Cookie::parseSetCookie(written);
        FUZZ_CHECK(back && sameCookie(*back, *cookie));
        FUZZ_CHECK(back->toSetCookieString() == written);
    }

    if (const auto stored = StoredCookie::parseStoredText(text)) {
        const QString written = stored->toStoredText();
        const auto back = StoredCookie::parseStoredText(written);
        FUZZ_CHECK(back && sameCookie(back->cookie, stored->cookie) && back->creationTime == stored->creationTime);
        FUZZ_CHECK(back->toStoredText() == written);
        for (const qint64 now : {std::numeric_limits<qint64>::min(), qint64(0), qint64(1'700'000'000),
                                 stored->creationTime, std::numeric_limits<qint64>::max()}) {
            const bool expired = stored->hasExpired(now);
            // A max-age below one second has always run out.
            FUZZ_CHECK(!stored->cookie.maxAge || *stored->cookie.maxAge >= 1 || expired);
        }
    }
    return 0;
}
