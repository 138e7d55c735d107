/*
 * Seeds a server with media items for trying a player. addServer creates the server, joins the
 * members and passes one Clip after another to add, which fills a MediaRecord, stores the object
 * and returns the new id. A Clip with ffmpeg arguments becomes a file in the SampleMediaCache that
 * the blob store shares; one without them supplies its bytes directly. The small helpers above add
 * build the argument lists. When a clip cannot be generated its id stays empty and the seeding
 * goes on.
 */
#include "seed/test_clips.h"

#include "media/media_processing.h"
#include "media/media_store.h"
#include "seed/sample_media_cache.h"
#include "service_context.h"

#include <QFileInfo>
#include <QRandomGenerator>
#include <QUuid>

#include <chrono>

namespace test_clips {

namespace {

using namespace std::chrono_literals;

// The initialisers in addServer fill this by position, so a new field belongs at the end with a
// default, and a reordered one changes what the existing calls mean.
struct Clip
{
    QString title;
    QString fileName;
    QByteArray contentType;
    QString mediaContext;
    QStringList ffmpegArguments;  // empty: `bytes` instead
    QByteArray bytes;
    // False still adds a Ready record with a key and a size, but puts nothing under that key.
    bool storeObject = true;
};

QStringList lavfi(const QString &source)
{
    return {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"), source};
}

// A keyframe every second, so a seek decodes little.
QStringList h264(int rate)
{
    // The group length counts frames, so passing the frame rate makes it one second: 25 at 25
    // frames per second. The pixel format is named because an RGB test source could otherwise be
    // encoded as 4:4:4, which many players do not decode.
    return {QStringLiteral("-c:v"), QStringLiteral("libx264"), QStringLiteral("-preset"), QStringLiteral("veryfast"),
            QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p"), QStringLiteral("-g"), QString::number(rate)};
}

QStringList aac()
{
    return {QStringLiteral("-c:a"), QStringLiteral("aac"), QStringLiteral("-b:a"), QStringLiteral("96k"), QStringLiteral("-shortest")};
}

// Inputs must come before the options of the output, so the sound source is added ahead of the
// codecs. A call with "640x360", 25, 120 and true gives testsrc2=size=640x360:rate=25, the sine
// input, -t 120, -g 25 and the AAC options.
QStringList video(const QString &size, int rate, int seconds, bool withSound)
{
    QStringList arguments = lavfi(QStringLiteral("testsrc2=size=%1:rate=%2").arg(size).arg(rate));
    if (withSound)
        arguments += lavfi(QStringLiteral("sine=frequency=330:sample_rate=44100"));
    // Neither source has a duration of its own, so ffmpeg would run without end if this limit were
    // missing. Placed after the last input it applies to the output, picture and sound alike.
    arguments += QStringList{QStringLiteral("-t"), QString::number(seconds)} + h264(rate);
    if (withSound)
        arguments += aac();
    return arguments;
}

// Returns the id of the new record, or an empty string if the cache has no file for the clip. That
// exit comes before the first write to the blob store, so a failed clip leaves neither object nor
// record.
QString add(ServiceContext &context, SampleMediaCache &cache, const ServerRecord &server, const QString &creator, const Clip &clip,
            std::chrono::hours age)
{
    MediaRecord media;
    media.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    media.serverId = server.id;
    media.createdBy = creator;
    media.title = clip.title;
    media.contentType = QString::fromLatin1(clip.contentType);
    media.mediaContext = clip.mediaContext;
    media.originalFilename = clip.fileName;
    media.uploadDate = wire_time::now() - age;
    media.status = MediaRecord::Status::Ready;
    media.s3Key = QStringLiteral("media/server/") + server.id + u'/' + media.id + u'/' + objectFileName(clip.fileName);
    if (!clip.ffmpegArguments.isEmpty()) {
        // The file name is how the cache knows the clip: probe and frame below get nothing else,
        // so they have to follow this call and use the same name.
        const std::optional<QString> file = cache.generatedFile(clip.fileName, clip.ffmpegArguments);
        if (!file)
            return {};
        const qint64 size = QFileInfo(*file).size();
        media.fileSizeBytes = size;
        media.metadata = cache.probe(clip.fileName);
        // Audio has no picture to take. A video whose frame cannot be had is still added, just
        // without a thumbnail key.
        if (clip.contentType.startsWith("video/")) {
            if (const std::optional<QByteArray> frame = cache.frame(clip.fileName)) {
                media.thumbnailS3Key = MediaProcessor::thumbnailKeyFor(media.s3Key);
                context.blobs.put(*media.thumbnailS3Key, *frame, "image/jpeg");
            }
        }
        // Passes the path and size, not the contents, so a long clip is not read into memory here.
        context.blobs.putSharedFile(media.s3Key, *file, size, clip.contentType);
    } else {
        // Recorded even if the object is not stored, so the missing item still claims its 1024
        // bytes.
        media.fileSizeBytes = clip.bytes.size();
        if (clip.storeObject)
            context.blobs.put(media.s3Key, clip.bytes, clip.contentType);
    }
    // The id is read from the record that the store returns, because media has been moved from by
    // then.
    return context.media.add(std::move(media)).id;
}

} // namespace

Ids addServer(ServiceContext &context, SampleMediaCache &cache, const QString &creator, const QStringList &members)
{
    ServerRecord &server = context.servers.create(QStringLiteral("Test Clips"), creator);
    server.accentColour = QStringLiteral("#00AFEF");
    // A join date of 24 hours ago lies before the oldest upload, which is 9 hours old.
    for (const QString &member : members)
        server.members.append({member, wire_time::now() - 24h});

    const QString videoContext = QStringLiteral("server-video");
    const QString audioContext = QStringLiteral("server-audio");
    Ids ids;
    ids.server = server.id;
    // The ages fall from 9 to 2 hours, so upload dates rise in the order of these calls.
    ids.fullHd = add(context, cache, server, creator,
                     {QStringLiteral("Full HD"), QStringLiteral("full-hd-30s.mp4"), "video/mp4", videoContext,
                      video(QStringLiteral("1920x1080"), 30, 30, true)}, 9h);
    ids.twoMinutes = add(context, cache, server, creator,
                         {QStringLiteral("Two minutes"), QStringLiteral("two-minutes.mp4"), "video/mp4", videoContext,
                          video(QStringLiteral("640x360"), 25, 120, true)}, 8h);
    ids.portrait = add(context, cache, server, creator,
                       {QStringLiteral("Portrait"), QStringLiteral("portrait-9x16.mp4"), "video/mp4", videoContext,
                        video(QStringLiteral("360x640"), 25, 6, true)}, 7h);
    // Built by hand because video always takes testsrc2. With no second input there is no audio
    // codec to name, and -t 8 at 25 frames per second gives 200 frames.
    ids.testCard = add(context, cache, server, creator,
                       {QStringLiteral("Test card"), QStringLiteral("test-card-4x3.mp4"), "video/mp4", videoContext,
                        lavfi(QStringLiteral("testsrc=size=640x480:rate=25")) + QStringList{QStringLiteral("-t"), QStringLiteral("8")}
                            + h264(25)}, 6h);
    // The duration inside the filter ends the stream, so no -t is needed: 720 seconds at 64 kbit/s
    // come to about 5.8 MB.
    ids.longAudio = add(context, cache, server, creator,
                        {QStringLiteral("Long recording"), QStringLiteral("long-recording.mp3"), "audio/mpeg", audioContext,
                         lavfi(QStringLiteral("sine=frequency=262:duration=720"))
                             + QStringList{QStringLiteral("-c:a"), QStringLiteral("libmp3lame"), QStringLiteral("-b:a"), QStringLiteral("64k")}},
                        5h);
    ids.shortAudio = add(context, cache, server, creator,
                         {QStringLiteral("Short tone"), QStringLiteral("short-tone.mp3"), "audio/mpeg", audioContext,
                          lavfi(QStringLiteral("sine=frequency=440:duration=20"))
                              + QStringList{QStringLiteral("-c:a"), QStringLiteral("libmp3lame"), QStringLiteral("-b:a"), QStringLiteral("64k")}},
                         4h);
    // May start uninitialised because fillRange overwrites it whole: 262144 bytes are 65536 values
    // of four bytes. A size not divisible by four would leave a tail of undefined bytes.
    QByteArray noise(256 * 1024, Qt::Uninitialized);
    // A fixed seed gives the same bytes on every run.
    QRandomGenerator random(37);
    random.fillRange(reinterpret_cast<quint32 *>(noise.data()), noise.size() / 4);
    // The empty argument list sends add to the branch that uses the bytes, so this item gets no
    // metadata and no thumbnail.
    ids.randomBytes = add(context, cache, server, creator,
                          {QStringLiteral("Random bytes"), QStringLiteral("random.mp4"), "video/mp4", videoContext, {}, noise}, 3h);
    ids.missingObject = add(context, cache, server, creator,
                            {QStringLiteral("Missing object"), QStringLiteral("missing.mp4"), "video/mp4", videoContext, {},
                             QByteArray(1024, '\0'), false}, 2h);
    return ids;
}

} // namespace test_clips
