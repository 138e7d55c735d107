#pragma once

#include <QCoroTask>
#include <QList>
#include <QSet>
#include <QString>
#include <QUrl>
#include <nlohmann/json.hpp>

#include "shared/services/cookies/cookie.h"
#include "shared/services/cookies/secure_cookie_storage.h"
#include "shared/services/json/json_value.h"

// Cookies kept in memory and persisted, a few JSON entries at a time, through
// SecureCookieStorage: ".index" (host names), ".domains" (domain cookies) and one entry per host
// (its host-only cookies). The store is read lazily on first use.
class PersistentCookieJar
{
public:
    explicit PersistentCookieJar(SecureCookieStorage storage);

    // The cookies to send with a request to url: host cookies (longest path first), then
    // domain cookies, leaving out expired ones and secure ones on plain http.
    QCoro::Task<QList<Cookie>> cookiesFor(QUrl url);

    // Stores the cookies a reply from url set. Nothing is saved when the jar was cleared
    // since `generation` was read, so a reply that arrives after a log-out cannot bring
    // that session's cookies back.
    QCoro::Task<void> saveFromResponse(QUrl url, QList<Cookie> cookies, quint64 generation);
    QCoro::Task<void> saveFromResponse(QUrl url, QList<Cookie> cookies);

    QCoro::Task<void> deleteAll();

    // Bumped by every deleteAll.
    quint64 generation() const { return m_generation; }

    static bool pathMatches(const QString &requestPath, const QString &cookiePath);
    static bool domainMatches(const QString &host, const QString &domain);

private:
    struct PathEntry
    {
        QString path;
        QList<StoredCookie> cookies; // unique names, in the order first stored
    };
    using PathList = QList<PathEntry>;
    struct DomainEntry
    {
        QString name;
        PathList paths;
    };

    QCoro::Task<void> ensureStoreRead();
    QCoro::Task<void> ensureHostLoaded(QString host);
    QCoro::Task<void> persist(QString host, bool hostAdded, bool domainsChanged, quint64 generation);

    static PathList decodePaths(const JsonObject &object);
    static nlohmann::ordered_json encodePaths(const PathList &paths, qint64 now);
    static void store(PathList &paths, const QString &path, const StoredCookie &cookie);

    SecureCookieStorage m_storage;
    QList<DomainEntry> m_domainCookies;
    QList<QPair<QString, PathList>> m_hostCookies;
    QStringList m_index;
    QSet<QString> m_loadedHosts;
    bool m_storeRead = false;
    quint64 m_generation = 0;
};
