#pragma once

#include <QString>
#include <optional>
#include <stdexcept>

#include "shared/services/http/http_request.h"

// The one error of a failed HTTP request: a status outside 200-299, a transport failure or a
// time-out. It carries the request and, when there was one, the reply. Its text names the
// method, the path, the status and the reply's "message" only: never a body, a header, a
// token or a password.
class HttpError : public std::runtime_error
{
public:
    enum class Kind { BadResponse, Connection, Timeout, Cancelled, Other };

    HttpError(Kind kind, HttpRequest request, std::optional<HttpResponse> response, QString detail = {});

    Kind kind() const { return m_kind; }
    const HttpRequest &request() const { return m_request; }
    const std::optional<HttpResponse> &response() const { return m_response; }
    int statusCode() const { return m_response ? m_response->statusCode : 0; }
    // The reply's "message" when its body is a JSON object with a text "message".
    std::optional<QString> replyMessage() const;
    QString text() const { return QString::fromUtf8(what()); }

private:
    static std::string describe(Kind kind, const HttpRequest &request,
                                const std::optional<HttpResponse> &response, const QString &detail);

    Kind m_kind;
    HttpRequest m_request;
    std::optional<HttpResponse> m_response;
};
