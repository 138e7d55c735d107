#pragma once

#include <QObject>
#include <QUrl>
#include <QCoroTask>
#include <chrono>
#include <memory>
#include <vector>

#include "shared/services/http/http_interceptor.h"

class QNetworkAccessManager;
class QNetworkReply;

// A small HTTP client over QNetworkAccessManager with an interceptor chain. Qt's own cookie
// handling is off: cookies are the interceptors' business.
class HttpClient : public QObject
{
    Q_OBJECT
public:
    struct Options
    {
        QUrl baseUrl;
        std::chrono::milliseconds connectTimeout{6000};
        std::chrono::milliseconds receiveTimeout{6000};
        HttpHeaders defaultHeaders;
    };

    explicit HttpClient(Options options, QObject *parent = nullptr);
    ~HttpClient() override;

    void addInterceptor(std::shared_ptr<HttpInterceptor> interceptor);
    const Options &options() const { return m_options; }

    // Sends the request through the whole chain. Fails with HttpError for a status outside
    // 200-299, a transport failure or a time-out.
    QCoro::Task<HttpResponse> send(HttpRequest request);

    // Ends every request in flight with a Cancelled error that skips the interceptors: for an
    // owner that goes while its requests still wait, so their tasks end instead of waiting on
    // replies that are about to be deleted.
    void cancelAll();

    // A finished reply that carried a status, read as this client reads its own replies.
    static HttpResponse responseOf(QNetworkReply &reply);
    // Fills the response's JSON from its body when its content type is JSON; undecodable
    // JSON stays text.
    static void decodeJsonBody(HttpResponse &response);

private:
    QCoro::Task<HttpResponse> transfer(const HttpRequest &request);

    Options m_options;
    QNetworkAccessManager *m_network;
    std::vector<std::shared_ptr<HttpInterceptor>> m_interceptors;
    bool m_cancelling = false;
};
