/*
 * Sends HTTP requests as coroutines over one QNetworkAccessManager. A request gets the default
 * headers, passes the interceptors, goes out in transfer() and comes back through the same
 * interceptors; a failure goes to their onError hooks instead, where one may replace it with a
 * reply. responseOf() turns a finished reply into status, headers, body and decoded JSON.
 * cancelAll() shares m_cancelling with the transfers it wakes, so that they can tell its abort
 * from a time-out.
 */
#include "shared/services/http/http_client.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QCoroNetworkReply>
#include <algorithm>
#include <memory>

namespace {

// Drops parameters and case first, so "Application/JSON; charset=utf-8" compares as
// "application/json"; the suffix test lets types such as "application/problem+json" through.
bool isJsonContentType(const std::optional<QByteArray> &contentType)
{
    if (!contentType)
        return false;
    const QByteArray mime = contentType->split(';').first().trimmed().toLower();
    return mime == "application/json" || mime.endsWith("+json") || mime == "text/json";
}

HttpHeaders replyHeaders(const QNetworkReply &reply)
{
    HttpHeaders headers;
    for (const auto &[name, value] : reply.rawHeaderPairs()) {
        // Qt joins repeated Set-Cookie headers with newlines; keep them one per entry. Commas
        // are part of cookie dates, so they are never a separator.
        if (name.compare("set-cookie", Qt::CaseInsensitive) == 0) {
            for (const QByteArray &line : value.split('\n')) {
                if (!line.trimmed().isEmpty())
                    headers.append({name, line.trimmed()});
            }
        } else {
            headers.append({name, value});
        }
    }
    return headers;
}

// The body with spare room after its end, so that its JSON is read where it lies.
QByteArray readBody(QIODevice &reply)
{
    const qint64 available = reply.bytesAvailable();
    QByteArray body(qsizetype(available) + JsonDocument::padding, Qt::Uninitialized);
    // read() gives -1 on failure, which the clamp turns into an empty body; a short read cuts off
    // the uninitialized tail. Shrinking keeps the allocation, so the padding remains as spare
    // capacity.
    body.resize(qsizetype(std::max<qint64>(reply.read(body.data(), available), 0)));
    body.append(reply.readAll());
    return body;
}

// The aborts of cancelAll() also end in OperationCanceledError, so transfer() tests m_cancelling
// before it asks here.
HttpError::Kind transportErrorKind(QNetworkReply::NetworkError error)
{
    switch (error) {
    case QNetworkReply::TimeoutError:
    case QNetworkReply::OperationCanceledError: // the transfer time-out aborts the reply
        return HttpError::Kind::Timeout;
    default:
        return HttpError::Kind::Connection;
    }
}

} // namespace

HttpClient::HttpClient(Options options, QObject *parent)
    : QObject(parent), m_options(std::move(options)), m_network(new QNetworkAccessManager(this))
{
    m_network->setCookieJar(nullptr);
}

HttpClient::~HttpClient() = default;

void HttpClient::cancelAll()
{
    // A reply's abort() finishes it at once, and its waiting transfer resumes inside that call.
    m_cancelling = true;
    // findChildren() returns a list of its own, and a transfer that ends only schedules its
    // reply's deletion, so the pointers stay valid through the loop.
    for (QNetworkReply *reply : m_network->findChildren<QNetworkReply *>())
        reply->abort();
    m_cancelling = false;
}

void HttpClient::addInterceptor(std::shared_ptr<HttpInterceptor> interceptor)
{
    m_interceptors.push_back(std::move(interceptor));
}

QCoro::Task<HttpResponse> HttpClient::send(HttpRequest request)
{
    // A header the caller set wins over the default, whatever its case: "accept" in the request
    // keeps a default "Accept" out.
    for (const auto &[name, value] : m_options.defaultHeaders) {
        if (!HttpHeaderList::value(request.headers, name))
            request.headers.append({name, value});
    }

    // Kept outside the try because co_await is not allowed in a catch block, and the onError hooks
    // are awaited.
    std::optional<HttpError> failure;
    try {
        for (const auto &interceptor : m_interceptors)
            co_await interceptor->onRequest(request);
        HttpResponse response = co_await transfer(request);
        for (const auto &interceptor : m_interceptors)
            co_await interceptor->onResponse(request, response);
        co_return response;
    } catch (const HttpError &error) {
        if (error.kind() == HttpError::Kind::Cancelled)
            throw;
        failure = error;
    } catch (const std::exception &error) {
        failure = HttpError(HttpError::Kind::Other, request, std::nullopt, QString::fromUtf8(error.what()));
    }

    // Runs outside the try: an exception from onError leaves send() at once, past the remaining
    // links. A reply returned here does not go through onResponse.
    for (const auto &interceptor : m_interceptors) {
        if (auto resolved = co_await interceptor->onError(*failure))
            co_return std::move(*resolved);
    }
    throw *failure;
}

// Call it once per reply, since reading the body drains it. decodeJsonBody() needs the headers and
// the body, so it comes last.
HttpResponse HttpClient::responseOf(QNetworkReply &reply)
{
    HttpResponse response;
    response.statusCode = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    response.headers = replyHeaders(reply);
    response.body = readBody(reply);
    response.url = reply.url();
    decodeJsonBody(response);
    return response;
}

void HttpClient::decodeJsonBody(HttpResponse &response)
{
    if (!isJsonContentType(response.header("content-type")) || response.body.isEmpty())
        return;
    try {
        response.json = JsonDocument::parse(response.body);
    } catch (const JsonError &) {
        // Undecodable JSON stays text; parsers then reject it.
    }
}

QCoro::Task<HttpResponse> HttpClient::transfer(const HttpRequest &request)
{
    QNetworkRequest networkRequest(request.resolvedUrl(m_options.baseUrl));
    for (const auto &[name, value] : request.headers)
        networkRequest.setRawHeader(name, value);
    networkRequest.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    networkRequest.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    // Qt's transfer time-out counts from the start and from every byte moved, so one value
    // bounds both the connection set-up and each wait for reply data.
    networkRequest.setTransferTimeout(
        static_cast<int>(std::max(m_options.connectTimeout, m_options.receiveTimeout).count()));

    // The coroutine resumes inside the reply's own finished signal, so the reply is released with
    // deleteLater(), on throws as well; deleting it there would destroy an object that is still
    // emitting.
    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply *)> reply(
        request.body ? m_network->sendCustomRequest(networkRequest, request.method, *request.body)
                     : m_network->sendCustomRequest(networkRequest, request.method),
        [](QNetworkReply *r) { r->deleteLater(); });
    co_await reply.get();

    if (m_cancelling)
        throw HttpError(HttpError::Kind::Cancelled, request, std::nullopt, QStringLiteral("Request cancelled"));
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // A 404 sets error() too but has a status, so it passes on to the range check and becomes
    // BadResponse.
    if (!status.isValid()) {
        throw HttpError(transportErrorKind(reply->error()), request, std::nullopt, reply->errorString());
    }

    HttpResponse response = responseOf(*reply);
    if (response.statusCode < 200 || response.statusCode > 299)
        throw HttpError(HttpError::Kind::BadResponse, request, std::move(response));
    co_return response;
}
