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

std::optional<Hosts> &cached()
{
    static std::optional<Hosts> hosts;
    return hosts;
}

QString fromEnv(const char *name, const char *fallback)
{
    const QString value = qEnvironmentVariable(name).trimmed();
    return value.isEmpty() ? QString::fromUtf8(fallback) : value;
}

const Hosts &hosts()
{
    auto &hosts = cached();
    if (!hosts) {
        hosts = Hosts{fromEnv("CORVALEN_API_HOST", CORVALEN_DEFAULT_API_HOST),
                      fromEnv("CORVALEN_CDN_HOST", CORVALEN_DEFAULT_CDN_HOST),
                      fromEnv("CORVALEN_DOWNLOAD_HOST", CORVALEN_DEFAULT_DOWNLOAD_HOST),
                      qEnvironmentVariable("CORVALEN_EXTRA_CA_FILE").trimmed()};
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
    if (path.isEmpty())
        return true;
    const QList<QSslCertificate> certificates = QSslCertificate::fromPath(path, QSsl::Pem);
    if (certificates.isEmpty())
        return false;
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.addCaCertificates(certificates);
    QSslConfiguration::setDefaultConfiguration(configuration);
    return true;
}

void AppHosts::reloadForTests() { cached().reset(); }
