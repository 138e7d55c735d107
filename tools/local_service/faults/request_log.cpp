/*
 * Stores a copy of each recorded request with the UTC time it was logged, and searches those
 * copies by method, path or header name.
 */
#include "faults/request_log.h"

// Gives the first header of that name, where ServiceRequest::header joins repeats. An absent
// header and an empty one both give an empty value; hasHeader() tells them apart.
QByteArray LoggedRequest::header(QByteArrayView name) const
{
    for (const auto &[key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

bool LoggedRequest::hasHeader(QByteArrayView name) const
{
    for (const auto &entry : headers) {
        if (entry.first.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

void RequestLog::record(const ServiceRequest &request)
{
    m_entries.append({request.method, request.target, request.path, request.headers, request.body,
                      QDateTime::currentDateTimeUtc()});
}

QList<LoggedRequest> RequestLog::matching(QByteArrayView method, const QString &path) const
{
    QList<LoggedRequest> result;
    for (const LoggedRequest &entry : m_entries) {
        if ((method.isEmpty() || entry.method == method) && entry.path == path)
            result.append(entry);
    }
    return result;
}
