/*
 * Serves the binary's Qt resources to mpv as a read-only stream. openAsset() turns the URI into a
 * resource path and gives mpv an open QFile as the cookie; the read, seek and size callbacks work
 * on that file, and the close callback deletes it.
 */
#include "core/media/asset_stream.h"

#include <QDir>
#include <QFile>
#include <mpv/client.h>
#include <mpv/stream_cb.h>

namespace {

const QString kScheme = QStringLiteral("asset://");

int64_t readAsset(void *cookie, char *buffer, uint64_t size)
{
    // QFile returns 0 at the end and -1 on failure, the same values mpv expects.
    return static_cast<QFile *>(cookie)->read(buffer, static_cast<qint64>(size));
}

int64_t seekAsset(void *cookie, int64_t offset)
{
    return static_cast<QFile *>(cookie)->seek(offset) ? offset : MPV_ERROR_GENERIC;
}

int64_t assetSize(void *cookie)
{
    return static_cast<QFile *>(cookie)->size();
}

void closeAsset(void *cookie)
{
    delete static_cast<QFile *>(cookie);
}

int openAsset(void *, char *uri, mpv_stream_cb_info *info)
{
    const QString path = AssetStream::resourcePath(QString::fromUtf8(uri));
    if (path.isEmpty())
        return MPV_ERROR_LOADING_FAILED;
    auto *file = new QFile(path);
    if (!file->open(QIODevice::ReadOnly)) {
        delete file;
        return MPV_ERROR_LOADING_FAILED;
    }
    info->cookie = file;
    info->read_fn = readAsset;
    info->seek_fn = seekAsset;
    info->size_fn = assetSize;
    info->close_fn = closeAsset;
    return 0;
}

}  // namespace

int AssetStream::registerProtocol(mpv_handle *handle)
{
    return mpv_stream_cb_add_ro(handle, "asset", nullptr, openAsset);
}

QString AssetStream::resourcePath(const QString &uri)
{
    if (!uri.startsWith(kScheme))
        return {};
    // Cleaned before the prefix test, so "/assets/../x" becomes "/x" and is refused.
    const QString path = QDir::cleanPath(uri.mid(kScheme.size()));
    if (!path.startsWith(QLatin1String("/assets/")))
        return {};
    // The leading colon selects Qt's resources: "/assets/a.mp4" becomes ":/assets/a.mp4".
    return QLatin1Char(':') + path;
}
