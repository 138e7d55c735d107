#pragma once

#include "http/http_date.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

#include <optional>

using Json = nlohmann::ordered_json;
using HeaderList = QList<QPair<QByteArray, QByteArray>>;

// One request as the handlers see it: the path split into percent-decoded segments so that an id
// holding "/" or "?" (sent encoded) stays one segment.
struct ServiceRequest
{
    QByteArray method;
    QByteArray target;           // path and query exactly as sent
    QString path;                // decoded path, for matching and logs
    QStringList segments;        // decoded path segments
    QMap<QString, QString> query;
    HeaderList headers;
    QByteArray body;
    QString userId;              // set for "/secure" requests with a valid token

    QByteArray header(QByteArrayView name) const;  // case-insensitive; repeated headers joined by ", "
    QMap<QString, QString> cookies() const;        // parsed from every "Cookie" header
    std::optional<Json> jsonBody() const;          // the body parsed as a JSON object
};

struct ServiceReply
{
    int status = 200;
    HeaderList headers;          // besides date, content-type and content-length
    QByteArray contentType;
    QByteArray body;
    // Set for an object kept on disk: `fileLength` bytes from `fileOffset` go out as the
    // connection takes them, in place of `body`.
    QString file;
    qint64 fileOffset = 0;
    qint64 fileLength = 0;
    // When not negative, the connection closes after this many body bytes (a fault).
    qint64 cutAfter = -1;

    void addHeader(const QByteArray &name, const QByteArray &value) { headers.append(qMakePair(name, value)); }

    static ServiceReply json(int status, const Json &body);
    static ServiceReply message(int status, const QString &text);
    static ServiceReply bytes(int status, const QByteArray &body, const QByteArray &contentType);
    static ServiceReply empty(int status);
};

// A handler's "this is wrong" outcome: thrown inside handlers, answered as {"message": ...}.
struct ServiceError
{
    int status;
    QString message;
};

// Reads body keys with the checks every handler needs; a bad value raises a 400 ServiceError.
namespace body_read {
QString requiredText(const Json &body, const char *key);
std::optional<QString> optionalText(const Json &body, const char *key);
qint64 requiredInteger(const Json &body, const char *key);
} // namespace body_read
