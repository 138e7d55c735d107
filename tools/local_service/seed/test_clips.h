#pragma once

#include <QString>
#include <QStringList>

struct ServiceContext;
class SampleMediaCache;

// Clips that try the player, made with ffmpeg once and kept in the cache (the CDN reads them
// from there range by range): a 30 s 1080p H.264 clip with AAC, a 2-minute 640 × 360 clip, a
// 9:16 clip, a 4:3 clip without sound, a 12-minute audio file, an ".mp4" of random bytes and
// an item whose object is missing. Without ffmpeg only the last two exist.
namespace test_clips {

struct Ids
{
    QString server;
    QString fullHd;
    QString twoMinutes;
    QString portrait;
    QString testCard;
    QString longAudio;
    QString shortAudio;
    QString randomBytes;
    QString missingObject;
};

// The server "Test Clips" of `creator`, joined by `members`.
Ids addServer(ServiceContext &context, SampleMediaCache &cache, const QString &creator, const QStringList &members);

} // namespace test_clips
