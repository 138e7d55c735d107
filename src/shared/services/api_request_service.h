#pragma once

#include <QCoroTask>
#include <QString>
#include <functional>
#include <optional>

#include <nlohmann/json.hpp>

#include "shared/services/api_response.h"
#include "shared/services/http/http_client.h"
#include "shared/services/json/json_value.h"

// Sends one API call through the shared client and hands the decoded reply to the endpoint's
// parser. It adds nothing to the request and catches nothing: a failed request raises
// HttpError; a reply that is not a JSON object, or that the parser rejects, raises JsonError.
class ApiRequestService
{
public:
    template <typename T> using Parser = std::function<T(const JsonObject &)>;
    using Body = std::optional<nlohmann::ordered_json>;

    ApiRequestService(); // over ApiClient::httpClient()
    explicit ApiRequestService(HttpClient *client);

    template <typename T> QCoro::Task<ApiResponse<T>> get(QString path, Parser<T> parser)
    {
        co_return finish(co_await send("GET", std::move(path), std::nullopt), parser);
    }
    template <typename T> QCoro::Task<ApiResponse<T>> post(QString path, Parser<T> parser, Body body = {})
    {
        co_return finish(co_await send("POST", std::move(path), std::move(body)), parser);
    }
    template <typename T> QCoro::Task<ApiResponse<T>> put(QString path, Parser<T> parser, Body body = {})
    {
        co_return finish(co_await send("PUT", std::move(path), std::move(body)), parser);
    }
    template <typename T> QCoro::Task<ApiResponse<T>> patch(QString path, Parser<T> parser, Body body = {})
    {
        co_return finish(co_await send("PATCH", std::move(path), std::move(body)), parser);
    }
    template <typename T> QCoro::Task<ApiResponse<T>> del(QString path, Parser<T> parser)
    {
        co_return finish(co_await send("DELETE", std::move(path), std::nullopt), parser);
    }

    // The skew between this machine's clock and a reply's "date" header.
    static std::optional<std::chrono::microseconds> calculateClockSkew(const HttpResponse &response);
    // The reply body as the JSON object a parser takes; raises JsonError otherwise.
    static JsonObject bodyObject(const HttpResponse &response);

private:
    QCoro::Task<HttpResponse> send(QByteArray method, QString path, Body body);

    template <typename T> static ApiResponse<T> finish(const HttpResponse &response, const Parser<T> &parser)
    {
        ApiResponse<T> result{response.statusCode == 0 ? 500 : response.statusCode, parser(bodyObject(response)),
                              calculateClockSkew(response)};
        return result;
    }

    HttpClient *m_client;
};
