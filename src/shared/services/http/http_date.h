#pragma once

#include <QByteArray>
#include <QDateTime>
#include <optional>

// HTTP dates. Qt's RFC 2822 parser rejects "GMT", so these are parsed by hand.
namespace HttpDate {

// The three forms HTTP/1.1 allows for a Date header: IMF-fixdate ("Sun, 06 Nov 1994 08:49:37
// GMT"), the obsolete RFC 850 form ("Sunday, 06-Nov-94 08:49:37 GMT") and asctime's ("Sun Nov  6
// 08:49:37 1994"). Nothing for any other text.
std::optional<QDateTime> parse(QByteArrayView text);

// The lenient cookie-date algorithm of RFC 6265, for "Expires" attributes.
std::optional<QDateTime> parseCookieDate(QByteArrayView text);

// IMF-fixdate in GMT.
QByteArray format(const QDateTime &time);

} // namespace HttpDate
