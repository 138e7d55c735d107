/*
 * Derives thumbnails and metadata from stored media objects and writes them back to the blob store
 * and the media record. Images are decoded in-process; then ffprobe, if installed, reads any type
 * of object while the caller waits. For videos ffmpeg grabs a frame in the background, so that
 * thumbnail appears only after process() has returned. A shared path handle keeps the input file
 * in place until the last tool is done with it.
 */
#include "media/media_processing.h"

#include "service_context.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QProcess>
#include <QScopeGuard>
#include <QStandardPaths>

MediaProcessor::MediaProcessor(ServiceContext &context, QObject *parent)
    : QObject(parent)
    , m_context(context)
{
}

// Replaces the last path segment: "a/b/clip.mp4" gives "a/b/thumbnail.jpg". Without a slash
// lastIndexOf returns -1, so left(0) leaves just "thumbnail.jpg". Objects under the same prefix
// share one thumbnail key.
QString MediaProcessor::thumbnailKeyFor(const QString &s3Key)
{
    return s3Key.left(s3Key.lastIndexOf(QLatin1Char('/')) + 1) + QStringLiteral("thumbnail.jpg");
}

namespace {

QByteArray thumbnailFrom(QIODevice *device, Json *metadata)
{
    QImage image = QImageReader(device).read();
    if (image.isNull())
        return {};
    // Taken before scaling, so the metadata holds the size of the original. If decoding fails, it
    // is left untouched and the empty result tells the caller.
    if (metadata)
        *metadata = Json{{"width", image.width()}, {"height", image.height()}};
    // Only shrinks: 1920x1080 becomes 480x270, while a 300 pixel wide image keeps its size.
    if (image.width() > 480)
        image = image.scaledToWidth(480, Qt::SmoothTransformation);
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    image.convertToFormat(QImage::Format_RGB32).save(&buffer, "JPEG", 85);
    return jpeg;
}

} // namespace

QByteArray MediaProcessor::imageThumbnail(const QByteArray &bytes, Json *metadata)
{
    QBuffer buffer;
    // Must come before open(), since QBuffer ignores setData() while it is open.
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return thumbnailFrom(&buffer, metadata);
}

QByteArray MediaProcessor::imageThumbnail(const BlobStore::Blob &blob, Json *metadata)
{
    if (!blob.file)
        return imageThumbnail(blob.bytes, metadata);
    QFile file(*blob.file);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return thumbnailFrom(&file, metadata);
}

// Each step is optional: a missing blob, an undecodable image or an absent ffprobe leaves the
// fields it would have filled as they were. An image goes through ffprobe as well, and a
// successful probe replaces the width and height stored here.
void MediaProcessor::process(MediaRecord &media)
{
    const auto blob = m_context.blobs.get(media.s3Key);
    if (!blob)
        return;
    if (media.contentType.startsWith(QLatin1String("image/"))) {
        Json metadata;
        const QByteArray thumbnail = imageThumbnail(*blob, &metadata);
        if (!thumbnail.isEmpty()) {
            const QString key = thumbnailKeyFor(media.s3Key);
            m_context.blobs.put(key, thumbnail, "image/jpeg");
            media.thumbnailS3Key = key;
            media.metadata = metadata;
        }
    }
    if (!m_work.isValid() || QStandardPaths::findExecutable(QStringLiteral("ffprobe")).isEmpty())
        return;
    // An object kept on disk is read where it lies; the file stays while the tools run.
    Copy copy = blob->file;
    if (!copy) {
        const QString file = m_work.filePath(QString::number(++m_files));
        QFile out(file);
        if (!out.open(QIODevice::WriteOnly) || out.write(blob->bytes) != blob->bytes.size())
            return;
        out.close();
        // The deleter removes the temporary file when the last Copy goes. For a video that is
        // after ffmpeg's handler is destroyed; otherwise it is when process() returns.
        copy = Copy(new QString(file), [](const QString *path) {
            QFile::remove(*path);
            delete path;
        });
    }
    probe(media, *copy);
    if (media.contentType.startsWith(QLatin1String("video/")))
        grabFrame(media.id, copy);
}

void MediaProcessor::probe(MediaRecord &media, const QString &file)
{
    // Read before verify answers, as the real service does: a listing right after an upload
    // has the duration and the size.
    QProcess process;
    process.start(QStringLiteral("ffprobe"), {QStringLiteral("-v"), QStringLiteral("quiet"), QStringLiteral("-print_format"),
                                              QStringLiteral("json"), QStringLiteral("-show_format"),
                                              QStringLiteral("-show_streams"), file});
    // Also false when the program could not be started. The second wait lets a killed process be
    // reaped before the QProcess is destroyed.
    if (!process.waitForFinished(kProbeTimeoutMs)) {
        process.kill();
        process.waitForFinished();
        return;
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return;
    const QByteArray output = process.readAllStandardOutput();
    // With exceptions turned off, malformed output yields a discarded value, which the is_object()
    // test then rejects.
    Json metadata = Json::parse(output.constData(), output.constData() + output.size(), nullptr, false);
    if (!metadata.is_object())
        return;
    metadata["format"].erase("filename");  // the service's own temporary path
    media.metadata = metadata;
}

void MediaProcessor::grabFrame(const QString &mediaId, Copy file)
{
    const QString frame = *file + QStringLiteral(".jpg");
    auto *process = new QProcess(this);
    // Captures the media id rather than the record, which may be gone by the time ffmpeg ends, and
    // looks it up again. Capturing file keeps the input on disk while ffmpeg reads it.
    connect(process, &QProcess::finished, this, [this, process, mediaId, frame, file](int code, QProcess::ExitStatus status) {
        process->deleteLater();
        // Declared before the QFile so that it runs after it: the frame is closed first and then
        // removed, on the early return too.
        const auto removeFrame = qScopeGuard([&frame] { QFile::remove(frame); });
        MediaRecord *media = m_context.media.byId(mediaId);
        QFile image(frame);
        if (!media || code != 0 || status != QProcess::NormalExit || !image.open(QIODevice::ReadOnly))
            return;
        const QString key = thumbnailKeyFor(media->s3Key);
        m_context.blobs.put(key, image.readAll(), "image/jpeg");
        media->thumbnailS3Key = key;
    });
    // The -2 keeps the aspect ratio and rounds the height to an even number. Unlike the image
    // path, this also enlarges a video narrower than 480 pixels.
    process->start(QStringLiteral("ffmpeg"), {QStringLiteral("-v"), QStringLiteral("quiet"), QStringLiteral("-y"),
                                              QStringLiteral("-i"), *file, QStringLiteral("-frames:v"), QStringLiteral("1"),
                                              QStringLiteral("-vf"), QStringLiteral("scale=480:-2"), frame});
}
