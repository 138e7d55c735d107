/*
 * Settles the hosts and the extra CA file on first use and keeps them in one cached record that
 * the accessors copy from. installExtraCa() changes Qt's default TLS configuration, which affects
 * new connections only, so it has to run before the first one that needs the extra CAs.
 */
#include "shared/services/app_hosts.h"

#include <QFile>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <optional>

namespace {

struct Hosts
{
    QString api;
    QString cdn;
    QString download;
    QString extraCaFile;
};

// Returned by reference, so that hosts() fills and reloadForTests() empties the same object.
std::optional<Hosts> &cached()
{
    static std::optional<Hosts> hosts;
    return hosts;
}

// A release build reads none of the variables: its hosts and trusted CAs cannot be redirected
// from the environment.
constexpr bool developmentOverrides = CORVALEN_DEVELOPMENT_OVERRIDES;

QString fromEnv(const char *name)
{
    return developmentOverrides ? qEnvironmentVariable(name).trimmed() : QString();
}

QString hostFromEnv(const char *name, const char *fallback)
{
    // A variable that is unset, empty or only blanks counts as absent and gives the fallback.
    const QString value = fromEnv(name);
    return value.isEmpty() ? QString::fromUtf8(fallback) : value;
}

const Hosts &hosts()
{
    auto &hosts = cached();
    if (!hosts) {
        hosts = Hosts{hostFromEnv("CORVALEN_API_HOST", CORVALEN_DEFAULT_API_HOST),
                      hostFromEnv("CORVALEN_CDN_HOST", CORVALEN_DEFAULT_CDN_HOST),
                      hostFromEnv("CORVALEN_DOWNLOAD_HOST", CORVALEN_DEFAULT_DOWNLOAD_HOST),
                      fromEnv("CORVALEN_EXTRA_CA_FILE")};
    }
    return *hosts;
}

} // namespace

QString AppHosts::api() { return hosts().api; }
QString AppHosts::cdn() { return hosts().cdn; }
QString AppHosts::download() { return hosts().download; }
QString AppHosts::extraCaFile() { return hosts().extraCaFile; }

bool AppHosts::installExtraCa()
{
    const QString path = extraCaFile();
    // No file configured counts as success; a file that yields no certificate returns false and
    // leaves the TLS configuration as it was.
    if (path.isEmpty())
        return true;
    const QList<QSslCertificate> certificates = QSslCertificate::fromPath(path, QSsl::Pem);
    if (certificates.isEmpty())
        return false;
    // Starting from the current default keeps the CAs that are already in it.
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.addCaCertificates(certificates);
    QSslConfiguration::setDefaultConfiguration(configuration);
    return true;
}

void AppHosts::reloadForTests() { cached().reset(); }
