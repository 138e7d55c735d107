/*
 * Holds cookies in memory and mirrors them to the secure store, choosing by host, path, scheme and
 * expiry which ones go with a request. Both cookiesFor and saveFromResponse first run
 * ensureStoreRead, then ensureHostLoaded for their host, and work on the in-memory lists; saving
 * ends in persist. Other operations can run whenever one waits on the store, so state is checked
 * again after waiting. The generation, raised by deleteAll, tells work begun before a clearing
 * that its results must be dropped.
 */
#include "shared/services/cookies/persistent_cookie_jar.h"

#include <QLoggingCategory>
#include <algorithm>

Q_LOGGING_CATEGORY(lcCookies, "corvalen.cookies")

namespace {

const QString kIndexKey = QStringLiteral(".index");
const QString kDomainsKey = QStringLiteral(".domains");

qint64 nowSeconds() { return QDateTime::currentSecsSinceEpoch(); }

QString requestPathOf(const QUrl &url)
{
    const QString path = url.path();
    return path.isEmpty() ? QStringLiteral("/") : path;
}

// The default path of a host cookie: the request path without its last segment.
QString defaultPathOf(const QUrl &url)
{
    const QString path = url.path();
    if (path.isEmpty())
        return QStringLiteral("/");
    // "/a/b" gives "/a", and "/login" gives an empty text, which pathMatches accepts for any
    // request path beginning with "/".
    QStringList segments = path.split(QLatin1Char('/'));
    segments.removeLast();
    return segments.join(QLatin1Char('/'));
}

// A string_view need not end in a null character, so the length is passed along.
QString stringOf(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

template <typename Entries> auto findByKey(Entries &entries, const QString &key)
{
    return std::find_if(entries.begin(), entries.end(), [&](const auto &entry) { return entry.first == key; });
}

} // namespace

PersistentCookieJar::PersistentCookieJar(SecureCookieStorage storage) : m_storage(std::move(storage)) {}

// Compares without regard to case and only at segment borders: the cookie path "/app" covers
// "/app" and "/app/x" but not "/apple".
bool PersistentCookieJar::pathMatches(const QString &requestPath, const QString &cookiePath)
{
    if (cookiePath.isEmpty())
        return requestPath.startsWith(QLatin1Char('/'));
    const QString p = requestPath.toLower();
    const QString c = cookiePath.toLower();
    if (c == QLatin1String("/") || p == c)
        return true;
    // Equal paths have returned above, so once startsWith holds, p is longer than c and the index
    // is in range.
    return p.startsWith(c) && (c.endsWith(QLatin1Char('/')) || p.at(c.size()) == QLatin1Char('/'));
}

bool PersistentCookieJar::domainMatches(const QString &host, const QString &domain)
{
    if (host == domain)
        return true;
    return host.endsWith(domain) && host.size() > domain.size() &&
           host.at(host.size() - domain.size() - 1) == QLatin1Char('.');
}

// One unreadable cookie rejects the whole object by throwing; the callers then drop the stored
// entry. The inner key is ignored because the cookie text carries the name itself.
PersistentCookieJar::PathList PersistentCookieJar::decodePaths(const JsonObject &object)
{
    PathList paths;
    object.forEach([&](std::string_view path, const JsonValue &value) {
        const auto names = value.toObject();
        if (!names)
            throw JsonError(QStringLiteral("cookie path entry is not an object"));
        PathEntry entry{stringOf(path), {}};
        names->forEach([&](std::string_view, const JsonValue &text) {
            const auto view = text.toString();
            const auto cookie = view ? StoredCookie::parseStoredText(*view) : std::nullopt;
            if (!cookie)
                throw JsonError(QStringLiteral("stored cookie does not parse"));
            entry.cookies.append(*cookie);
        });
        paths.append(std::move(entry));
    });
    return paths;
}

// Expired cookies are left out of what is written but stay in memory, where cookiesFor skips them.
// A path whose cookies have all expired is still written, as an empty object.
nlohmann::ordered_json PersistentCookieJar::encodePaths(const PathList &paths, qint64 now)
{
    nlohmann::ordered_json json = nlohmann::ordered_json::object();
    for (const PathEntry &entry : paths) {
        nlohmann::ordered_json names = nlohmann::ordered_json::object();
        for (const StoredCookie &cookie : entry.cookies) {
            if (!cookie.hasExpired(now))
                names[cookie.cookie.name.toStdString()] = cookie.toStoredText().toStdString();
        }
        json[entry.path.toStdString()] = std::move(names);
    }
    return json;
}

// Keeps names unique within a path: a cookie of the same name is replaced in place and so keeps
// its position.
void PersistentCookieJar::store(PathList &paths, const QString &path, const StoredCookie &cookie)
{
    auto entry = std::find_if(paths.begin(), paths.end(), [&](const PathEntry &e) { return e.path == path; });
    if (entry == paths.end()) {
        paths.append(PathEntry{path, {}});
        entry = paths.end() - 1;
    }
    auto &cookies = entry->cookies;
    auto same = std::find_if(cookies.begin(), cookies.end(),
                             [&](const StoredCookie &c) { return c.cookie.name == cookie.cookie.name; });
    // Measured at the cookie's own creation time, so its age is 0 and only a Max-Age below 1 or an
    // Expires not in the future counts. That is how a server deletes a cookie: the old one is
    // erased and the new one is not kept.
    const bool expired = cookie.hasExpired(cookie.creationTime);
    if (same != cookies.end()) {
        if (expired)
            cookies.erase(same);
        else
            *same = cookie;
    } else if (!expired) {
        cookies.append(cookie);
    }
}

// Reads the domain cookies and the host index into locals and publishes both together at the end,
// so no other operation sees half of them. A damaged entry is removed and counts as empty, without
// failing the caller.
QCoro::Task<void> PersistentCookieJar::ensureStoreRead()
{
    if (m_storeRead)
        co_return;
    const auto domains = co_await m_storage.read(kDomainsKey);
    QList<DomainEntry> domainCookies;
    // A flag carries the damage out of the handler, since co_await is not allowed inside a catch
    // block.
    bool domainsDamaged = false;
    if (domains && !domains->isEmpty()) {
        try {
            const auto object = JsonDocument::parse(domains->toUtf8()).toObject();
            if (!object)
                throw JsonError(QStringLiteral("not an object"));
            object->forEach([&](std::string_view domain, const JsonValue &value) {
                const auto paths = value.toObject();
                if (!paths)
                    throw JsonError(QStringLiteral("domain entry is not an object"));
                domainCookies.append(DomainEntry{stringOf(domain), decodePaths(*paths)});
            });
        } catch (const JsonError &) {
            // Entries decoded before the damage was met are dropped too.
            domainCookies.clear();
            domainsDamaged = true;
        }
    }
    if (domainsDamaged)
        co_await m_storage.remove(kDomainsKey);
    const auto index = co_await m_storage.read(kIndexKey);
    QStringList hosts;
    bool indexDamaged = false;
    if (index && !index->isEmpty()) {
        try {
            const auto array = JsonDocument::parse(index->toUtf8()).toArray();
            if (!array)
                throw JsonError(QStringLiteral("not an array"));
            array->forEach([&](const JsonValue &value) {
                const auto host = value.toString();
                if (!host)
                    throw JsonError(QStringLiteral("host is not text"));
                hosts.append(*host);
            });
        } catch (const JsonError &) {
            hosts.clear();
            indexDamaged = true;
        }
    }
    if (indexDamaged)
        co_await m_storage.remove(kIndexKey);
    // Another operation may have finished reading while this one waited on the store.
    if (m_storeRead)
        co_return;
    // deleteAll sets the same flag, so a read that it overtook ends above and cannot bring old
    // cookies back.
    m_domainCookies = std::move(domainCookies);
    m_index = std::move(hosts);
    m_storeRead = true;
}

// Reads one host's cookies the first time they are needed. A host missing from the index has
// nothing to read, so the store is not asked.
QCoro::Task<void> PersistentCookieJar::ensureHostLoaded(QString host)
{
    if (m_loadedHosts.contains(host) || !m_index.contains(host))
        co_return;
    const quint64 generation = m_generation;
    const auto text = co_await m_storage.read(host);
    // While this read waited, another may have loaded the host, and appending again would give it
    // two entries; or the jar was cleared, and the text just read is out of date.
    if (m_loadedHosts.contains(host) || generation != m_generation)
        co_return;
    PathList paths;
    std::optional<JsonError> damage;
    if (text && !text->isEmpty()) {
        try {
            const auto object = JsonDocument::parse(text->toUtf8()).toObject();
            if (!object)
                throw JsonError(QStringLiteral("not an object"));
            paths = decodePaths(*object);
        } catch (const JsonError &error) {
            damage = error;
        }
    }
    if (damage) {
        // The entry goes; this operation fails once and the next finds no entry.
        m_loadedHosts.insert(host);
        co_await m_storage.remove(host);
        throw *damage;
    }
    m_hostCookies.append({host, std::move(paths)});
    m_loadedHosts.insert(host);
}

QCoro::Task<QList<Cookie>> PersistentCookieJar::cookiesFor(QUrl url)
{
    co_await ensureStoreRead();
    const QString host = url.host();
    co_await ensureHostLoaded(host);

    // Nothing below suspends, so the lists cannot change while they are walked.
    const qint64 now = nowSeconds();
    const QString requestPath = requestPathOf(url);
    const bool https = url.scheme() == QLatin1String("https");
    QList<Cookie> result;
    auto collect = [&](const PathEntry &entry) {
        if (!pathMatches(requestPath, entry.path))
            return;
        for (const StoredCookie &cookie : entry.cookies) {
            if (!cookie.hasExpired(now) && (!cookie.cookie.secure || https))
                result.append(cookie.cookie);
        }
    };

    if (const auto hostEntry = findByKey(m_hostCookies, host); hostEntry != m_hostCookies.end()) {
        // Sorted as a copy, which leaves the stored order, and with it what persist writes,
        // untouched.
        PathList paths = hostEntry->second;
        std::stable_sort(paths.begin(), paths.end(),
                         [](const PathEntry &a, const PathEntry &b) { return a.path.size() > b.path.size(); });
        for (const PathEntry &entry : paths)
            collect(entry);
    }
    // Domain cookies follow in stored order, without sorting by path.
    for (const DomainEntry &domain : m_domainCookies) {
        if (!domainMatches(host, domain.name))
            continue;
        for (const PathEntry &entry : domain.paths)
            collect(entry);
    }
    co_return result;
}

// Uses the generation at the time of the call, for callers that have no earlier request to tie the
// cookies to.
QCoro::Task<void> PersistentCookieJar::saveFromResponse(QUrl url, QList<Cookie> cookies)
{
    co_await saveFromResponse(std::move(url), std::move(cookies), m_generation);
}

QCoro::Task<void> PersistentCookieJar::saveFromResponse(QUrl url, QList<Cookie> cookies, quint64 generation)
{
    if (cookies.isEmpty() || generation != m_generation)
        co_return;
    co_await ensureStoreRead();
    const QString host = url.host();
    // Load what is stored for this host first, so saving never overwrites cookies not read yet.
    try {
        co_await ensureHostLoaded(host);
    } catch (const JsonError &) {
        qCDebug(lcCookies) << "Dropped a damaged cookie entry for" << host;
    }
    // The jar may have been cleared during either wait above. From here to persist nothing
    // suspends, so the whole batch enters memory under one generation.
    if (generation != m_generation)
        co_return;

    // One time serves the whole batch, so its cookies share a creation time.
    const qint64 now = nowSeconds();
    bool domainsChanged = false;
    for (const Cookie &cookie : cookies) {
        const StoredCookie stored{cookie, now};
        // Without a Domain attribute the cookie belongs to this exact host, and its default path
        // comes from the request URL.
        if (!cookie.domain) {
            auto hostEntry = findByKey(m_hostCookies, host);
            if (hostEntry == m_hostCookies.end()) {
                m_hostCookies.append({host, {}});
                hostEntry = m_hostCookies.end() - 1;
            }
            store(hostEntry->second, cookie.path.value_or(defaultPathOf(url)), stored);
            continue;
        }
        // Reduced to the form in which domains are kept and compared: ".Example.com" becomes
        // "example.com".
        QString domain = cookie.domain->toLower();
        if (domain.startsWith(QLatin1Char('.')))
            domain.remove(0, 1);
        // A host may only set cookies for itself or a domain it belongs to.
        if (domain.isEmpty() || !domainMatches(host.toLower(), domain)) {
            qCDebug(lcCookies) << "Ignored a cookie whose domain does not match" << host;
            continue;
        }
        auto entry = std::find_if(m_domainCookies.begin(), m_domainCookies.end(),
                                  [&](const DomainEntry &e) { return e.name == domain; });
        if (entry == m_domainCookies.end()) {
            m_domainCookies.append(DomainEntry{domain, {}});
            entry = m_domainCookies.end() - 1;
        }
        // Unlike a host cookie, a domain cookie without a path applies to the whole site.
        store(entry->paths, cookie.path.value_or(QStringLiteral("/")), stored);
        domainsChanged = true;
    }

    // The host is indexed even if the reply set only domain cookies; persist then finds no host
    // entry and writes none. Marking it loaded matters because memory is now the newer copy: a
    // later ensureHostLoaded would otherwise read the store and append a second entry.
    const bool hostAdded = !m_index.contains(host);
    if (hostAdded) {
        m_index.append(host);
        m_loadedHosts.insert(host);
    }
    co_await persist(host, hostAdded, domainsChanged, generation);
}

QCoro::Task<void> PersistentCookieJar::persist(QString host, bool hostAdded, bool domainsChanged, quint64 generation)
{
    // Every write checks the generation first: a delete-all that began meanwhile wins.
    if (hostAdded && generation == m_generation) {
        nlohmann::ordered_json index = nlohmann::ordered_json::array();
        for (const QString &name : m_index)
            index.push_back(name.toStdString());
        // The index is written before the host's entry. A listed host without an entry loads as
        // having no cookies, whereas an entry whose host is not listed would never be read by
        // ensureHostLoaded.
        co_await m_storage.write(kIndexKey, QString::fromStdString(index.dump()));
    }
    if (generation == m_generation) {
        if (const auto hostEntry = findByKey(m_hostCookies, host); hostEntry != m_hostCookies.end())
            co_await m_storage.write(host, QString::fromStdString(encodePaths(hostEntry->second, nowSeconds()).dump()));
    }
    if (domainsChanged && generation == m_generation) {
        // All domains share one stored entry, so a change to one rewrites them all.
        nlohmann::ordered_json domains = nlohmann::ordered_json::object();
        const qint64 now = nowSeconds();
        for (const DomainEntry &domain : m_domainCookies)
            domains[domain.name.toStdString()] = encodePaths(domain.paths, now);
        co_await m_storage.write(kDomainsKey, QString::fromStdString(domains.dump()));
    }
}

// Memory is emptied and the generation raised before the first wait, so operations already under
// way see the change as soon as they resume.
QCoro::Task<void> PersistentCookieJar::deleteAll()
{
    ++m_generation;
    m_domainCookies.clear();
    m_hostCookies.clear();
    m_loadedHosts.clear();
    m_index.clear();
    // An empty jar counts as read; otherwise the next operation could load entries that are still
    // being deleted.
    m_storeRead = true;
    co_await m_storage.deleteAll();
}
