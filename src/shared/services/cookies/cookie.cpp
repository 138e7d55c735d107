/*
 * Turns Set-Cookie text into a Cookie and back, and adds the creation time that a stored cookie
 * needs for judging its age. toStoredText builds on toSetCookieString, and parseStoredText hands
 * the same part back to parseSetCookie, so whatever the writer emits must stay readable by the
 * parser. Expiry is worked out on demand against a time the caller passes in.
 */
#include "shared/services/cookies/cookie.h"

#include "shared/services/http/http_date.h"

#include <QtNumeric>

#include <limits>

namespace {

const QString kCreationMarker = QStringLiteral(";_crt=");

std::optional<QString> canonicalSameSite(QStringView value)
{
    // Returns the fixed spelling whatever the case of the input: "lax" gives "Lax", and an unknown
    // word gives nothing.
    for (const char *known : {"Lax", "Strict", "None"}) {
        if (value.compare(QLatin1String(known), Qt::CaseInsensitive) == 0)
            return QString::fromLatin1(known);
    }
    return std::nullopt;
}

} // namespace

std::optional<Cookie> Cookie::parseSetCookie(QStringView text)
{
    const QList<QStringView> parts = text.split(QLatin1Char(';'));
    const QStringView pair = parts.first();
    // The first "=" splits the pair, so "a=b=c" gives the name "a" and the value "b=c".
    const qsizetype equals = pair.indexOf(QLatin1Char('='));
    if (equals < 0)
        return std::nullopt;
    Cookie cookie;
    cookie.name = pair.left(equals).trimmed().toString();
    cookie.value = pair.mid(equals + 1).trimmed().toString();
    if (cookie.name.isEmpty())
        return std::nullopt;

    // Attributes are taken in order, so a later valid one replaces an earlier one of the same
    // name. An unreadable Expires, Max-Age, Domain or Path leaves the earlier value alone, while
    // an unknown SameSite clears it.
    for (qsizetype i = 1; i < parts.size(); ++i) {
        const QStringView attribute = parts[i].trimmed();
        const qsizetype eq = attribute.indexOf(QLatin1Char('='));
        const QStringView key = (eq < 0 ? attribute : attribute.left(eq)).trimmed();
        const QStringView value = eq < 0 ? QStringView() : attribute.mid(eq + 1).trimmed();
        auto is = [&](const char *name) { return key.compare(QLatin1String(name), Qt::CaseInsensitive) == 0; };
        if (is("expires")) {
            if (const auto date = HttpDate::parseCookieDate(value.toLatin1()))
                cookie.expires = date;
        } else if (is("max-age")) {
            bool ok = false;
            const qint64 seconds = value.toLongLong(&ok);
            if (ok)
                cookie.maxAge = seconds;
        } else if (is("domain")) {
            if (!value.isEmpty())
                cookie.domain = value.toString();
        } else if (is("path")) {
            // Without a leading "/" the path stays unset, and the jar then picks its default.
            if (value.startsWith(QLatin1Char('/')))
                cookie.path = value.toString();
        } else if (is("secure")) {
            cookie.secure = true;
        } else if (is("httponly")) {
            cookie.httpOnly = true;
        } else if (is("samesite")) {
            cookie.sameSite = canonicalSameSite(value);
        }
    }
    return cookie;
}

QString Cookie::toSetCookieString() const
{
    QString text = name + QLatin1Char('=') + value;
    if (expires)
        text += QStringLiteral("; Expires=") + QString::fromLatin1(HttpDate::format(*expires));
    if (maxAge)
        text += QStringLiteral("; Max-Age=") + QString::number(*maxAge);
    if (domain)
        text += QStringLiteral("; Domain=") + *domain;
    if (path)
        text += QStringLiteral("; Path=") + *path;
    if (secure)
        text += QStringLiteral("; Secure");
    if (httpOnly)
        text += QStringLiteral("; HttpOnly");
    if (sameSite)
        text += QStringLiteral("; SameSite=") + *sameSite;
    return text;
}

// Either limit is enough to expire the cookie. With Max-Age 60 and creation at 1000, the age at
// 1059 is 59 and the cookie lives; at 1060 it has expired. A Max-Age below 1 expires at once,
// whatever the clock says.
bool StoredCookie::hasExpired(qint64 nowSeconds) const
{
    if (cookie.maxAge) {
        // A stored creation time may be anything: an age past the range of qint64 is as old
        // (or as young) as it gets.
        qint64 age = 0;
        if (qSubOverflow(nowSeconds, creationTime, &age))
            age = creationTime < 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
        if (*cookie.maxAge < 1 || age >= *cookie.maxAge)
            return true;
    }
    return cookie.expires && cookie.expires->toSecsSinceEpoch() <= nowSeconds;
}

QString StoredCookie::toStoredText() const
{
    return cookie.toSetCookieString() + kCreationMarker + QString::number(creationTime);
}

std::optional<StoredCookie> StoredCookie::parseStoredText(QStringView text)
{
    // Searched from the end because toStoredText appends the marker last: "sid=1;
    // Path=/;_crt=1000" splits into "sid=1; Path=/" and 1000.
    const qsizetype marker = text.lastIndexOf(kCreationMarker);
    if (marker < 0)
        return std::nullopt;
    bool ok = false;
    const qint64 created = text.mid(marker + kCreationMarker.size()).toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    auto cookie = Cookie::parseSetCookie(text.left(marker));
    if (!cookie)
        return std::nullopt;
    return StoredCookie{std::move(*cookie), created};
}
