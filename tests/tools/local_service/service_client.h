/*
 * Makes Qt's asynchronous requests blocking: call() and post() send through one network manager,
 * and finish() runs an event loop until the reply is done, then copies what arrived into a Reply.
 * Cookies never travel by themselves: a test takes them from one Reply with setCookies(), joins
 * them with cookieHeader() and passes the result to its next call().
 */
#pragma once

// A plain network client for the local service's tests: trusts the service's CA and hands back
// status, headers and body of one request at a time.
#include "local_service.h"

#include <QNetworkAccessManager>
#include <QHttpMultiPart>
#include <QNetworkReply>
#include <QSignalSpy>

namespace test_client {

struct Reply
{
    int status = 0;
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    QList<QNetworkReply::RawHeaderPair> headers;
    QByteArray body;

    QByteArray header(const QByteArray &name) const
    {
        for (const auto &[key, value] : headers)
            if (key.compare(name, Qt::CaseInsensitive) == 0)
                return value;
        return {};
    }
    QList<QByteArray> setCookies() const
    {
        // Qt joins repeated Set-Cookie headers with newlines, as a comma may stand inside an
        // Expires date; splitting there gives one entry per cookie.
        QList<QByteArray> result;
        for (const auto &[key, value] : headers)
            if (key.compare("set-cookie", Qt::CaseInsensitive) == 0)
                result.append(value.split('\n'));
        return result;
    }
    // Exceptions are off, so a body that is not JSON gives a discarded value instead of throwing.
    Json json() const { return Json::parse(body.toStdString(), nullptr, false); }
};

inline QString text(const Json &value)
{
    return value.is_string() ? QString::fromStdString(value.get<std::string>()) : QString();
}

// "Cookie" text from Set-Cookie values: each name=value pair, attributes dropped.
inline QByteArray cookieHeader(const QList<QByteArray> &setCookies)
{
    // For example, "a=1; Path=/user" and "b=2; Secure" give "a=1; b=2".
    QList<QByteArray> pairs;
    for (const QByteArray &cookie : setCookies)
        pairs.append(cookie.left(cookie.indexOf(';')));
    return pairs.join("; ");
}

class Client
{
public:
    explicit Client(const QByteArray &caPem)
    {
        m_tls = QSslConfiguration::defaultConfiguration();
        m_tls.addCaCertificates(QSslCertificate::fromData(caPem));
        // No jar here and manual cookie handling in call() together ensure that the service sees
        // just the cookies a test passes.
        m_nam.setCookieJar(nullptr);
    }

    Reply call(const QByteArray &method, const QString &url, const QByteArray &body = {},
               const QList<QPair<QByteArray, QByteArray>> &headers = {})
    {
        // Strict parsing takes the URL as written, so a malformed one is not quietly mended.
        QNetworkRequest request{QUrl(url, QUrl::StrictMode)};
        request.setSslConfiguration(m_tls);
        request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
        request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
        // Set before the caller's headers, so that a Content-Type among those replaces it.
        if (!body.isEmpty())
            request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
        for (const auto &[key, value] : headers)
            request.setRawHeader(key, value);
        return finish(m_nam.sendCustomRequest(request, method, body));
    }

    Reply post(const QString &url, QHttpMultiPart *form)
    {
        QNetworkRequest request{QUrl(url)};
        request.setSslConfiguration(m_tls);
        QNetworkReply *reply = m_nam.post(request, form);
        // The form must live until its upload ends; as the reply's child it is deleted with the
        // reply.
        form->setParent(reply);
        return finish(reply);
    }

private:
    Reply finish(QNetworkReply *reply)
    {
        // A reply that has already finished would not signal again, hence the check before the
        // wait. When no response headers arrive, the status attribute is unset and the status
        // becomes 0.
        QSignalSpy finished(reply, &QNetworkReply::finished);
        if (!reply->isFinished())
            finished.wait(10000);
        Reply result;
        result.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        result.error = reply->error();
        result.headers = reply->rawHeaderPairs();
        result.body = reply->readAll();
        reply->deleteLater();
        return result;
    }

    QNetworkAccessManager m_nam;
    QSslConfiguration m_tls;
};

} // namespace test_client

using namespace test_client;
