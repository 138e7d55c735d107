#pragma once

#include <QString>
#include <QCoroTask>

#include "shared/services/api_request_service.h"

// Common shape of the request classes: each holds the ApiRequestService it was built with and
// sends one call through it, parsing the reply with the response type's fromJson. The service
// is copied into every call, so a call may outlive the request object that started it.
class ApiEndpoint
{
public:
    explicit ApiEndpoint(ApiRequestService api) : m_api(std::move(api)) {}

    // One path argument, percent-encoded so that it stays one segment: letters, digits and
    // "-", "_", ".", "~" go out unchanged; "/", "?", "#" and the rest are escaped.
    static QString segmentOf(const QString &argument);
    // "/secure/servers/" + the encoded server id.
    static QString serverPath(const QString &serverId);

protected:
    using Body = ApiRequestService::Body;

    template <typename T> QCoro::Task<ApiResponse<T>> get(QString path) const { return sendGet<T>(m_api, std::move(path)); }
    template <typename T> QCoro::Task<ApiResponse<T>> post(QString path, Body body = {}) const
    {
        return sendPost<T>(m_api, std::move(path), std::move(body));
    }
    // With a parser of the endpoint's own instead of T::fromJson.
    template <typename T> QCoro::Task<ApiResponse<T>> post(QString path, ApiRequestService::Parser<T> parser, Body body) const
    {
        return sendPostWith<T>(m_api, std::move(path), std::move(parser), std::move(body));
    }
    template <typename T> QCoro::Task<ApiResponse<T>> put(QString path, Body body = {}) const
    {
        return sendPut<T>(m_api, std::move(path), std::move(body));
    }
    template <typename T> QCoro::Task<ApiResponse<T>> patch(QString path, Body body) const
    {
        return sendPatch<T>(m_api, std::move(path), std::move(body));
    }
    template <typename T> QCoro::Task<ApiResponse<T>> del(QString path) const { return sendDelete<T>(m_api, std::move(path)); }

private:
    template <typename T> static QCoro::Task<ApiResponse<T>> sendGet(ApiRequestService api, QString path)
    {
        co_return co_await api.get<T>(std::move(path), &T::fromJson);
    }
    template <typename T> static QCoro::Task<ApiResponse<T>> sendPost(ApiRequestService api, QString path, Body body)
    {
        co_return co_await api.post<T>(std::move(path), &T::fromJson, std::move(body));
    }
    template <typename T>
    static QCoro::Task<ApiResponse<T>> sendPostWith(ApiRequestService api, QString path, ApiRequestService::Parser<T> parser, Body body)
    {
        co_return co_await api.post<T>(std::move(path), std::move(parser), std::move(body));
    }
    template <typename T> static QCoro::Task<ApiResponse<T>> sendPut(ApiRequestService api, QString path, Body body)
    {
        co_return co_await api.put<T>(std::move(path), &T::fromJson, std::move(body));
    }
    template <typename T> static QCoro::Task<ApiResponse<T>> sendPatch(ApiRequestService api, QString path, Body body)
    {
        co_return co_await api.patch<T>(std::move(path), &T::fromJson, std::move(body));
    }
    template <typename T> static QCoro::Task<ApiResponse<T>> sendDelete(ApiRequestService api, QString path)
    {
        co_return co_await api.del<T>(std::move(path), &T::fromJson);
    }

    ApiRequestService m_api;
};
