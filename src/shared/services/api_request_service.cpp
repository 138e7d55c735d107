/*
 * Sends a call through the client and supplies the two steps that finish() in the header applies
 * to the reply: extracting the JSON object for the parser and comparing the clocks. A missing or
 * unreadable date costs only the skew, while a body that is no JSON object fails the call.
 */
#include "shared/services/api_request_service.h"

#include "shared/services/api_client.h"
#include "shared/services/http/http_date.h"
#include "shared/utils/clock_timer.h"

#include <stdexcept>

// The client is looked up once, here: an instance built before ApiClient::init() keeps its null
// pointer and still fails its calls afterwards.
ApiRequestService::ApiRequestService() : m_client(ApiClient::httpClient()) {}

ApiRequestService::ApiRequestService(HttpClient *client) : m_client(client) {}

QCoro::Task<HttpResponse> ApiRequestService::send(QByteArray method, QString path, Body body)
{
    // A screen built before start-up made the client (a frame test) fails its calls instead.
    if (!m_client)
        throw std::logic_error("no HTTP client");
    HttpRequest request;
    request.method = std::move(method);
    request.path = std::move(path);
    // No body at all differs from a JSON null, which is sent as the text null.
    if (body)
        request.body = QByteArray::fromStdString(body->dump());
    co_return co_await m_client->send(std::move(request));
}

JsonObject ApiRequestService::bodyObject(const HttpResponse &response)
{
    const auto object = response.json ? response.json->toObject() : std::nullopt;
    if (!object)
        throw JsonError(QStringLiteral("The reply is not a JSON object"));
    return *object;
}

std::optional<std::chrono::microseconds> ApiRequestService::calculateClockSkew(const HttpResponse &response)
{
    const auto header = response.header("date");
    if (!header)
        return std::nullopt;
    const auto serverTime = HttpDate::parse(*header);
    if (!serverTime)
        return std::nullopt;
    // The clock that countdowns read, so a test clock moves both together.
    const std::chrono::microseconds now{TimerSource::utcNow().toMSecsSinceEpoch() * 1000};
    const std::chrono::microseconds server{serverTime->toMSecsSinceEpoch() * 1000};
    // Local 12:00:05 against server 12:00:00 gives 5000000 microseconds. The header carries whole
    // seconds, so smaller differences mean nothing.
    return now - server;
}
