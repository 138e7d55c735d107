/*
 * Builds the text of an HttpError and finds the reply's own message. describe() joins method,
 * path, kind, status, message and detail while the base class is being constructed; messageOf()
 * serves both it and replyMessage().
 */
#include "shared/services/http/http_error.h"

namespace {

QString pathWithoutQuery(const QString &path)
{
    // Queries can carry signatures (pre-signed URLs); they stay out of error texts.
    const qsizetype query = path.indexOf(QLatin1Char('?'));
    return query < 0 ? path : path.left(query);
}

QString kindText(HttpError::Kind kind)
{
    switch (kind) {
    case HttpError::Kind::BadResponse: return QStringLiteral("bad response");
    case HttpError::Kind::Connection: return QStringLiteral("connection error");
    case HttpError::Kind::Timeout: return QStringLiteral("timed out");
    case HttpError::Kind::Cancelled: return QStringLiteral("cancelled");
    case HttpError::Kind::Other: return QStringLiteral("failed");
    }
    return {};
}

// Empty at the first step that fails: no reply, no decoded JSON, not an object, no "message", or
// one that is not text.
std::optional<QString> messageOf(const std::optional<HttpResponse> &response)
{
    if (!response || !response->json)
        return std::nullopt;
    const auto object = response->json->toObject();
    if (!object)
        return std::nullopt;
    const auto message = object->value("message");
    return message ? message->toString() : std::nullopt;
}

} // namespace

// The base is initialized before the members, so describe() reads the request and the response
// before they are moved from.
HttpError::HttpError(Kind kind, HttpRequest request, std::optional<HttpResponse> response, QString detail)
    : std::runtime_error(describe(kind, request, response, detail))
    , m_kind(kind)
    , m_request(std::move(request))
    , m_response(std::move(response))
{
}

std::optional<QString> HttpError::replyMessage() const { return messageOf(m_response); }

std::string HttpError::describe(Kind kind, const HttpRequest &request, const std::optional<HttpResponse> &response,
                                const QString &detail)
{
    // A 404 reads like "GET /items: bad response, status 404, message: Not found"; parts that are
    // absent, including a status of 0, are left out.
    QString text = QString::fromLatin1(request.method) + QLatin1Char(' ') + pathWithoutQuery(request.path) +
                   QStringLiteral(": ") + kindText(kind);
    if (response && response->statusCode != 0)
        text += QStringLiteral(", status ") + QString::number(response->statusCode);
    if (const auto message = messageOf(response))
        text += QStringLiteral(", message: ") + *message;
    if (!detail.isEmpty())
        text += QStringLiteral(" (") + detail + QLatin1Char(')');
    return text.toStdString();
}
