#include "core/media/media_ca_bundle.h"

#include <QDir>
#include <QFile>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QTemporaryFile>

#include <memory>

#include "core/media/media_engine.h"
#include "shared/services/app_hosts.h"

QString MediaCaBundle::path()
{
    static std::unique_ptr<QTemporaryFile> bundle;
    static QString bundleSource;

    const QString extra = AppHosts::extraCaFile();
    if (extra.isEmpty())
        return {};
    if (bundle && bundleSource == extra)
        return bundle->fileName();

    QFile extraFile(extra);
    if (!extraFile.open(QIODevice::ReadOnly)) {
        qCWarning(lcMediaEngine) << "Failed to read the extra CA file:" << extraFile.errorString();
        return extra;
    }
    auto file = std::make_unique<QTemporaryFile>(QDir::temp().filePath(QStringLiteral("corvalen-media-ca-XXXXXX.pem")));
    if (!file->open()) {
        qCWarning(lcMediaEngine) << "Failed to write the media CA file:" << file->errorString();
        return extra;
    }
    for (const QSslCertificate &certificate : QSslConfiguration::systemCaCertificates())
        file->write(certificate.toPem());
    file->write(extraFile.readAll());
    file->write("\n");
    file->flush();
    bundle = std::move(file);
    bundleSource = extra;
    return bundle->fileName();
}
