/*
 * Looks up and edits header lists without regard to case, and turns a request's path into the URL
 * to send to.
 */
#include "shared/services/http/http_request.h"

namespace HttpHeaderList {

std::optional<QByteArray> value(const HttpHeaders &headers, const QByteArray &name)
{
    for (const auto &[key, headerValue] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return headerValue;
    }
    return std::nullopt;
}

QList<QByteArray> values(const HttpHeaders &headers, const QByteArray &name)
{
    QList<QByteArray> result;
    for (const auto &[key, headerValue] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            result << headerValue;
    }
    return result;
}

// Replaces every entry of that name with one, which goes to the end of the list.
void set(HttpHeaders &headers, const QByteArray &name, const QByteArray &value)
{
    remove(headers, name);
    headers.append({name, value});
}

void remove(HttpHeaders &headers, const QByteArray &name)
{
    headers.removeIf([&](const auto &header) { return header.first.compare(name, Qt::CaseInsensitive) == 0; });
}

} // namespace HttpHeaderList

// A full URL ignores baseUrl. Otherwise the base's own path is dropped: a base ending in "/v1"
// with "/items" gives "/items". StrictMode yields an invalid URL for malformed text instead of
// repairing it.
QUrl HttpRequest::resolvedUrl(const QUrl &baseUrl) const
{
    if (path.startsWith(QLatin1String("https://")) || path.startsWith(QLatin1String("http://")))
        return QUrl(path, QUrl::StrictMode);
    // Paths are relative to the base URL's root and keep their own percent-encoding.
    return QUrl(baseUrl.toString(QUrl::RemovePath | QUrl::RemoveQuery | QUrl::StripTrailingSlash) + path,
                QUrl::StrictMode);
}
