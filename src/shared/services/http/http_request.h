#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>
#include <QVariantMap>
#include <optional>

#include "shared/services/json/json_value.h"

using HttpHeaders = QList<QPair<QByteArray, QByteArray>>;

// Header lists keep every entry (a reply may carry several "set-cookie" headers); names
// compare case-insensitively.
namespace HttpHeaderList {
std::optional<QByteArray> value(const HttpHeaders &headers, const QByteArray &name);
QList<QByteArray> values(const HttpHeaders &headers, const QByteArray &name);
void set(HttpHeaders &headers, const QByteArray &name, const QByteArray &value);
void remove(HttpHeaders &headers, const QByteArray &name);
} // namespace HttpHeaderList

// One request as the caller built it. The path is relative to the client's base URL (it
// begins with "/" and may carry a query) or a full URL. Properties travel with the request
// object, never on the wire.
struct HttpRequest
{
    QByteArray method;
    QString path;
    HttpHeaders headers;
    std::optional<QByteArray> body;
    QVariantMap properties;

    QUrl resolvedUrl(const QUrl &baseUrl) const;
};

struct HttpResponse
{
    int statusCode = 0; // 0 when the reply carried no status
    HttpHeaders headers;
    QByteArray body;
    std::optional<JsonValue> json; // the decoded body when the reply's content type is JSON
    QUrl url;                      // the URL that answered, after redirects

    std::optional<QByteArray> header(const QByteArray &name) const { return HttpHeaderList::value(headers, name); }
};
