#pragma once

#include "cdn/blob_store.h"
#include "http/service_request.h"

#include <QObject>
#include <QString>
#include <QTemporaryDir>

#include <memory>

struct MediaRecord;
struct ServiceContext;

// What the service works out after an upload: an image thumbnail and the ffprobe metadata at
// once, then in the background a video frame as thumbnail (when ffmpeg is installed).
class MediaProcessor : public QObject
{
public:
    MediaProcessor(ServiceContext &context, QObject *parent = nullptr);

    void process(MediaRecord &media);

    static QString thumbnailKeyFor(const QString &s3Key);
    // A JPEG thumbnail at most 480 wide, or empty when the bytes are no image.
    static QByteArray imageThumbnail(const QByteArray &bytes, Json *metadata);
    // The same for a stored object; one kept on disk is decoded from its file, never read whole.
    static QByteArray imageThumbnail(const BlobStore::Blob &blob, Json *metadata);

private:
    // Each job removes the shared copy of the upload when it is the last one to finish.
    using Copy = std::shared_ptr<const QString>;
    static constexpr int kProbeTimeoutMs = 30000;
    static void probe(MediaRecord &media, const QString &file);
    void grabFrame(const QString &mediaId, Copy file);

    ServiceContext &m_context;
    QTemporaryDir m_work;
    int m_files = 0;
};
