#pragma once

#include "http/service_request.h"

#include <QDateTime>
#include <QList>

// Every request the service received, in arrival order, for tests to inspect.
struct LoggedRequest
{
    QByteArray method;
    QByteArray target;  // path with query, as sent
    QString path;       // decoded path without query
    HeaderList headers;
    QByteArray body;
    QDateTime time;

    QByteArray header(QByteArrayView name) const;
    bool hasHeader(QByteArrayView name) const;
};

class RequestLog
{
public:
    void record(const ServiceRequest &request);
    void clear() { m_entries.clear(); }

    const QList<LoggedRequest> &entries() const { return m_entries; }
    // Entries with this method and decoded path (query ignored); method empty matches any.
    QList<LoggedRequest> matching(QByteArrayView method, const QString &path) const;
    qsizetype count(QByteArrayView method, const QString &path) const { return matching(method, path).size(); }

private:
    QList<LoggedRequest> m_entries;
};
