#pragma once

#include <QDateTime>
#include <QString>
#include <optional>

// One cookie as a Set-Cookie header carries it.
struct Cookie
{
    QString name;
    QString value;
    std::optional<QDateTime> expires;
    std::optional<qint64> maxAge;
    std::optional<QString> domain; // as received, a leading "." included
    std::optional<QString> path;
    bool secure = false;
    bool httpOnly = false;
    std::optional<QString> sameSite; // "Lax", "Strict" or "None"

    // Reads a Set-Cookie header value; nothing when it has no name. Attributes that do not
    // parse are dropped, as browsers do.
    static std::optional<Cookie> parseSetCookie(QStringView text);
    // The Set-Cookie form: name=value, then each attribute present, in a fixed order.
    QString toSetCookieString() const;
};

// A cookie with the whole seconds since the epoch at which it was received.
struct StoredCookie
{
    Cookie cookie;
    qint64 creationTime = 0;

    bool hasExpired(qint64 nowSeconds) const;

    // The stored text: the Set-Cookie form, ";_crt=" and the creation time.
    QString toStoredText() const;
    static std::optional<StoredCookie> parseStoredText(QStringView text);
};
