/*
 * Fills a new server with any number of ready media items. Each round of the loop chooses a kind,
 * sets the matching title, type and bytes, stores the object and, for all but audio, a thumbnail,
 * then moves the record into the media store. Full-size files are shared between items of one
 * kind, while still thumbnails are generated on demand, so large archives stay cheap to seed.
 */
#include "seed/sample_archive.h"

#include "seed/sample_images.h"
#include "service_context.h"

#include <QUuid>

#include <chrono>

namespace {

using namespace std::chrono_literals;

// One in ten items is audio, four in ten videos, the rest images.
QString contextOf(int index)
{
    // Indexes 0 to 3 are videos, 4 to 8 images and 9 audio, and then the pattern repeats.
    if (index % 10 == 9)
        return QStringLiteral("server-audio");
    return index % 10 < 4 ? QStringLiteral("server-video") : QStringLiteral("server-image");
}

} // namespace

ServerRecord &addArchiveServer(ServiceContext &context, const QString &name, const QString &creator,
                               const QStringList &members, int items, const QByteArray &videoBytes,
                               const QByteArray &audioBytes, const QString &mediaContext)
{
    ServerRecord &server = context.servers.create(name, creator);
    for (const QString &member : members)
        server.members.append({member, wire_time::now() - 24h * 7});
    // Drawn once before the loop, as a full HD picture for each item would be slow.
    const QByteArray image = sample_images::landscape(1920, 1080, QColor(90, 140, 200), QColor(40, 80, 50), "JPEG");
    const QByteArray gif = sample_images::animatedGif();
    QStringList uploaders = members;
    // With the creator in front the list is never empty, so the modulo that picks an uploader
    // cannot divide by zero.
    uploaders.prepend(creator);
    for (int i = 0; i < items; ++i) {
        MediaRecord media;
        media.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
        media.serverId = server.id;
        media.createdBy = uploaders[i % uploaders.size()];
        // A given context applies to all items; an empty one asks for the mix.
        media.mediaContext = mediaContext.isEmpty() ? contextOf(i) : mediaContext;
        // Without a file of that kind (no ffmpeg), the item is a picture.
        if ((media.mediaContext == QLatin1String("server-video") && videoBytes.isEmpty())
            || (media.mediaContext == QLatin1String("server-audio") && audioBytes.isEmpty()))
            media.mediaContext = QStringLiteral("server-image");
        // The first item is the newest at one hour old, and each further one is an hour older.
        media.uploadDate = wire_time::now() - 1h * (i + 1);
        media.status = MediaRecord::Status::Ready;
        // View counts cycle from nobody to everyone: with three uploaders the items get 0, 1, 2, 3
        // and then 0 viewers again.
        media.viewedBy = uploaders.mid(0, i % (uploaders.size() + 1));
        const QString folder = QStringLiteral("media/server/") + server.id + u'/' + media.id + u'/';
        // In the mix, index 4 is the first image, so an archive of five or more items includes an
        // animation.
        const bool isGif = i == 4;
        QByteArray bytes;
        if (media.mediaContext == QLatin1String("server-video")) {
            media.title = QStringLiteral("Reel %1").arg(i + 1);
            media.contentType = QStringLiteral("video/mp4");
            media.originalFilename = QStringLiteral("reel-%1.mp4").arg(i + 1);
            // Has the shape of ffprobe output, where the duration is a string of seconds. The
            // value is made up and independent of the video's bytes: item 0 gets "30", item 1
            // "67", and none goes above 4029.
            media.metadata = Json{{"format", {{"duration", QByteArray::number(30 + (i * 37) % 4000).toStdString()}}}};
            bytes = videoBytes;
        } else if (media.mediaContext == QLatin1String("server-audio")) {
            media.title = QStringLiteral("Take %1").arg(i + 1);
            media.contentType = QStringLiteral("audio/mpeg");
            media.originalFilename = QStringLiteral("take-%1.mp3").arg(i + 1);
            bytes = audioBytes;
        } else {
            media.title = isGif ? QStringLiteral("Looping dots") : QStringLiteral("Picture %1").arg(i + 1);
            media.contentType = isGif ? QStringLiteral("image/gif") : QStringLiteral("image/jpeg");
            media.originalFilename = isGif ? QStringLiteral("dots.gif") : QStringLiteral("picture-%1.jpg").arg(i + 1);
            bytes = isGif ? gif : image;
        }
        // The file name was set in the branch above, and the key must be complete before the
        // object is stored under it.
        media.s3Key = folder + media.originalFilename;
        media.fileSizeBytes = bytes.size();
        context.blobs.put(media.s3Key, bytes, media.contentType.toLatin1());
        if (media.mediaContext != QLatin1String("server-audio")) {
            // Every thumbnail its own picture: hues walk round the circle, JPEG and WebP in turn. Each is
            // drawn when it is fetched, so the seeding time and memory do not grow with the items.
            const QColor sky = QColor::fromHsv((i * 47) % 360, 120, 210);
            // The ground sits 140 degrees on from the sky, so the two differ in hue. Item 1 has
            // sky 47 and ground 187; at item 8 the sky wraps from 376 to 16. A step of 47 shares
            // no factor with 360, so hues repeat only after 360 items.
            const QColor ground = QColor::fromHsv((i * 47 + 140) % 360, 140, 90);
            const bool webp = i % 2 == 1;
            media.thumbnailS3Key = folder + (isGif ? QStringLiteral("thumbnail.gif") : webp ? QStringLiteral("thumbnail.webp")
                                                                                               : QStringLiteral("thumbnail.jpg"));
            // The GIF thumbnail reuses the bytes already in memory. The generator for the others
            // captures its colours and format by value, because it runs after this round's
            // variables are gone.
            if (isGif)
                context.blobs.put(*media.thumbnailS3Key, gif, "image/gif");
            else
                context.blobs.putGenerated(*media.thumbnailS3Key,
                                           [sky, ground, webp] { return sample_images::landscape(480, 270, sky, ground, webp ? "WEBP" : "JPEG"); },
                                           webp ? "image/webp" : "image/jpeg");
        }
        // Must stay last in the round, since the record is empty or unspecified once it has been
        // moved.
        context.media.add(std::move(media));
    }
    return server;
}
