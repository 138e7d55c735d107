/*
 * Joins the system's certificates and the configured extra file into one PEM file and returns its
 * path. The file is kept in a shared WrittenBundle and reused while the configured path stays the
 * same.
 */
#include "core/media/media_ca_bundle.h"

#include <QDir>
#include <QFile>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QTemporaryFile>

#include <memory>

#include "core/media/media_engine.h"
#include "shared/services/app_hosts.h"
#include "shared/services/app_services.h"

namespace {
struct WrittenBundle
{
    std::unique_ptr<QTemporaryFile> file;
    QString source;
};
} // namespace

QString MediaCaBundle::path()
{
    const QString extra = AppHosts::extraCaFile();
    if (extra.isEmpty())
        return {};
    WrittenBundle &bundle = AppServices::get<WrittenBundle>();
    if (bundle.file && bundle.source == extra)
        return bundle.file->fileName();

    QFile extraFile(extra);
    if (!extraFile.open(QIODevice::ReadOnly)) {
        qCWarning(lcMediaEngine) << "Failed to read the extra CA file:" << extraFile.errorString();
        // Nothing is stored on a failure, so the next call tries again.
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
    // The engine opens the file by its name, so buffered bytes must be written out before the path
    // is returned.
    file->flush();
    // Replacing an earlier bundle also deletes its temporary file.
    bundle.file = std::move(file);
    bundle.source = extra;
    return bundle.file->fileName();
}
