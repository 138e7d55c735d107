/*
 * Reads headers, cookies and JSON out of a request, and builds the simple kinds of reply. The
 * body_read functions check single keys of a parsed body and throw ServiceError, which
 * Router::dispatch turns into a reply with that status.
 */
#include "http/service_request.h"

QByteArray ServiceRequest::header(QByteArrayView name) const
{
    QByteArray joined;
    for (const auto &[key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) != 0)
            continue;
        if (!joined.isEmpty())
            joined += ", ";
        joined += value;
    }
    return joined;
}

QMap<QString, QString> ServiceRequest::cookies() const
{
    QMap<QString, QString> result;
    for (const auto &[key, value] : headers) {
        if (key.compare("cookie", Qt::CaseInsensitive) != 0)
            continue;
        for (const QByteArray &pair : value.split(';')) {
            const qsizetype eq = pair.indexOf('=');
            // Skips pieces with no '=' or no name. Only the first '=' separates, so "a=b=c" gives
            // "a" the value "b=c".
            if (eq <= 0)
                continue;
            const QString name = QString::fromUtf8(pair.left(eq).trimmed());
            // The first cookie of a name wins, also across several Cookie headers.
            if (!result.contains(name))
                result.insert(name, QString::fromUtf8(pair.mid(eq + 1).trimmed()));
        }
    }
    return result;
}

std::optional<Json> ServiceRequest::jsonBody() const
{
    // The last argument turns parse exceptions off, so malformed or empty text comes back as a
    // discarded value. Arrays and plain values are refused too: callers get an object or nothing.
    Json parsed = Json::parse(body.constData(), body.constData() + body.size(), nullptr, false);
    if (parsed.is_discarded() || !parsed.is_object())
        return std::nullopt;
    return parsed;
}

ServiceReply ServiceReply::json(int status, const Json &body)
{
    return {status, {}, "application/json", QByteArray::fromStdString(body.dump())};
}

ServiceReply ServiceReply::message(int status, const QString &text)
{
    return json(status, Json{{"message", text.toStdString()}});
}

ServiceReply ServiceReply::bytes(int status, const QByteArray &body, const QByteArray &contentType)
{
    return {status, {}, contentType, body};
}

// With no content type set, LocalService::send leaves that header out and still writes a
// content-length of 0.
ServiceReply ServiceReply::empty(int status)
{
    return {status, {}, {}, {}};
}

namespace body_read {

QString requiredText(const Json &body, const char *key)
{
    const auto it = body.find(key);
    if (it == body.end() || !it->is_string())
        throw ServiceError{400, QStringLiteral("Missing or invalid field: %1.").arg(QLatin1String(key))};
    return QString::fromStdString(it->get<std::string>());
}

std::optional<QString> optionalText(const Json &body, const char *key)
{
    const auto it = body.find(key);
    // A missing key and an explicit null both mean "not given"; an empty string is a value and is
    // returned.
    if (it == body.end() || it->is_null())
        return std::nullopt;
    if (!it->is_string())
        throw ServiceError{400, QStringLiteral("Invalid field: %1.").arg(QLatin1String(key))};
    return QString::fromStdString(it->get<std::string>());
}

qint64 requiredInteger(const Json &body, const char *key)
{
    const auto it = body.find(key);
    // The JSON type decides, not the numeric value: 3.0 is a floating-point number and is refused,
    // as is "3" in quotes.
    if (it == body.end() || !(it->is_number_integer()))
        throw ServiceError{400, QStringLiteral("Missing or invalid field: %1.").arg(QLatin1String(key))};
    return it->get<qint64>();
}

} // namespace body_read
