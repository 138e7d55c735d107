/*
 * Fills a service context with demo accounts, three hand-built servers with media and comments,
 * and then larger servers made by other seeders. seedSampleData drives it all, and the helpers
 * before it write into the stores of the context. Media made by ffmpeg go from the cache through
 * generatedItem into addItem, which stores both bytes and record. When ffmpeg yields nothing,
 * addItem returns null and the helpers for comments and reactions skip that item. Accounts come
 * first, because servers, members and media refer to their ids. Dates are given as ages counted
 * back from now, so the demo looks equally recent whenever it is seeded.
 */
#include "seed/sample_data.h"

#include "media/media_processing.h"
#include "seed/crowd_server.h"
#include "seed/long_thread.h"
#include "seed/sample_archive.h"
#include "seed/sample_images.h"
#include "seed/sample_media_cache.h"
#include "seed/test_clips.h"
#include "seed/test_pictures.h"
#include "service_context.h"

#include <QCryptographicHash>
#include <QUuid>

#include <chrono>

namespace {

using namespace std::chrono_literals;

// Registers the account in the normal way and then overwrites two of its fields: the identifier
// becomes a fixed one, and the creation date moves back by `age`, so 24h * 90 gives an account
// ninety days old. Registration has to succeed, since the account is looked up by the new id and
// used at once. The returned id is what servers, members and media store for this user.
QString addUser(ServiceContext &context, const QString &email, const QString &username, const QString &identifier,
                std::chrono::hours age)
{
    QString id;
    context.accounts.registerAccount(email, username, QStringLiteral("corvalen-demo"), &id);
    Account *account = context.accounts.byId(id);
    account->identifier = identifier;
    account->creationDate = wire_time::now() - age;
    return id;
}

// Creates the server and moves it back in time. The creator is expected as the first member once
// create() returns, and their join date is set to the same moment as the server's creation;
// otherwise the creator would seem to have joined only when the data was seeded.
ServerRecord &addServer(ServiceContext &context, const QString &name, const QString &creator, const QString &accent,
                        std::chrono::hours age)
{
    ServerRecord &server = context.servers.create(name, creator);
    server.creationDate = wire_time::now() - age;
    server.members.first().joinDate = server.creationDate;
    server.accentColour = accent;
    return server;
}

// Membership and admin rights are separate lists, so an admin is entered in both. Nothing here
// looks for an existing entry: call it once for each user and server, and not for the creator, who
// is a member already.
void join(ServerRecord &server, const QString &userId, std::chrono::hours ago, bool admin = false)
{
    server.members.append({userId, wire_time::now() - ago});
    if (admin)
        server.admins.append(userId);
}

// The input of addItem for one media item. Callers fill it by position in braces, so the order of
// the fields matters: a new field belongs at the end, with a default, or the existing lists would
// shift.
struct Item
{
    QString creator;
    QString mediaContext;
    QString title;
    QString description;
    QString fileName;
    QByteArray contentType;
    // Unset means that the file could not be made, and addItem then stores nothing. Callers of
    // generatedItem pass {} here and let it fill the bytes in.
    std::optional<QByteArray> bytes;
    std::chrono::hours age;
    // A value given for an image is kept; without one, addItem enters the size it gets while
    // drawing the thumbnail.
    std::optional<Json> metadata = std::nullopt;
    std::optional<QByteArray> thumbnail = std::nullopt;
};

// Stores the bytes and a ready media record; images get their thumbnail and size drawn here.
MediaRecord *addItem(ServiceContext &context, const ServerRecord &server, Item item)
{
    // Tested before anything is stored, so a failed generation leaves neither a blob nor a record
    // behind.
    if (!item.bytes)
        return nullptr;
    MediaRecord media;
    media.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    media.serverId = server.id;
    media.createdBy = item.creator;
    media.title = item.title;
    // An empty description is stored as absent, not as an empty text.
    media.description = item.description.isEmpty() ? std::nullopt : std::optional<QString>(item.description);
    media.contentType = QString::fromLatin1(item.contentType);
    media.mediaContext = item.mediaContext;
    media.originalFilename = item.fileName;
    media.fileSizeBytes = item.bytes->size();
    media.uploadDate = wire_time::now() - item.age;
    media.status = MediaRecord::Status::Ready;
    // Banners have a folder of their own. The server and media ids follow in the key, so two items
    // with the same file name, even on one server, do not overwrite each other.
    const QString folder = item.mediaContext == QLatin1String("server-banner") ? QStringLiteral("media/banners/")
                                                                               : QStringLiteral("media/server/");
    media.s3Key = folder + server.id + QLatin1Char('/') + media.id + QLatin1Char('/') + objectFileName(item.fileName);
    if (item.contentType.startsWith("image/")) {
        Json size;
        // Images get their thumbnail from their own bytes, whatever the caller passed, and the
        // same call fills `size`. Videos arrive with a frame from generatedItem, and audio has no
        // thumbnail.
        item.thumbnail = MediaProcessor::imageThumbnail(*item.bytes, &size);
        if (!item.metadata)
            item.metadata = size;
    }
    media.metadata = item.metadata;
    // The key is set only when there are thumbnail bytes to store under it, so a record never
    // names a thumbnail that was not written.
    if (item.thumbnail && !item.thumbnail->isEmpty()) {
        media.thumbnailS3Key = MediaProcessor::thumbnailKeyFor(media.s3Key);
        context.blobs.put(*media.thumbnailS3Key, *item.thumbnail, "image/jpeg");
    }
    context.blobs.put(media.s3Key, *item.bytes, item.contentType);
    // The record goes in last, when its blobs are in place. Callers keep the returned pointer to
    // add comments and reactions, some of them after further items were added, so the store must
    // not move its records.
    return &context.media.add(std::move(media));
}

// Completes an item with what the cache makes from the ffmpeg arguments. The order matters:
// generated() has to put the file into the cache folder before probe() and frame() can read it
// there by name. Either of these may fail without losing the item, which then lacks metadata or a
// thumbnail.
Item generatedItem(SampleMediaCache &cache, Item item, const QStringList &ffmpegArguments)
{
    item.bytes = cache.generated(item.fileName, ffmpegArguments);
    if (item.bytes) {
        item.metadata = cache.probe(item.fileName);
        if (item.contentType.startsWith("video/"))
            item.thumbnail = cache.frame(item.fileName);
    }
    return item;
}

// Appends to the item's own list, so comments stay in the order of the calls; the calls below go
// from older to newer. `parent` is the id of the comment being answered, which must therefore
// exist first.
void addComment(MediaRecord *media, const QString &author, const QString &content, std::chrono::hours ago,
                const std::optional<QString> &parent = std::nullopt, bool deleted = false)
{
    if (!media)
        return;
    Comment comment;
    comment.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    comment.createdBy = author;
    comment.creationDate = wire_time::now() - ago;
    comment.content = content;
    comment.parent = parent;
    // A deleted comment stays in the list with its content and is only marked. The author counts
    // as the one who deleted it, ten minutes after writing it, so the deletion never precedes the
    // comment.
    if (deleted) {
        comment.isDeleted = true;
        comment.deletedBy = author;
        comment.deletedAt = comment.creationDate + 10min;
    }
    media->comments.append(comment);
}

// Replaces both lists instead of adding to them, so one call has to name everybody. The lists are
// stored as given: a user may appear among the likers without being a viewer.
void react(MediaRecord *media, const QStringList &viewers, const QStringList &likers)
{
    if (!media)
        return;
    media->viewedBy = viewers;
    media->likedBy = likers;
}

// A banner is an ordinary media item with its own context, tied to the server by its id. It is
// dated twenty days back, which is later than the creation of both servers that get one (80 and 25
// days ago).
void setBanner(ServiceContext &context, ServerRecord &server, const QByteArray &png)
{
    if (MediaRecord *banner = addItem(context, server, {server.creatorId, QStringLiteral("server-banner"), QString(), QString(),
                                                         QStringLiteral("banner.png"), "image/png", png, 24h * 20}))
        server.bannerMediaId = banner->id;
}

// The account must exist already. Picture and thumbnail share a folder with a fresh id, so each
// call writes under new keys. Only the thumbnail itself is wanted here, hence the null in place of
// a size.
void setProfilePicture(ServiceContext &context, const QString &userId, const QByteArray &png)
{
    Account *account = context.accounts.byId(userId);
    const QString base = QStringLiteral("media/users/") + userId + QLatin1Char('/') + QUuid::createUuid().toString(QUuid::WithoutBraces) + QLatin1Char('/');
    account->profilePictureS3Key = base + QStringLiteral("avatar.png");
    account->profilePictureThumbnailS3Key = base + QStringLiteral("thumbnail.jpg");
    context.blobs.put(*account->profilePictureS3Key, png, "image/png");
    context.blobs.put(*account->profilePictureThumbnailS3Key, MediaProcessor::imageThumbnail(png, nullptr), "image/jpeg");
}

// An update manifest that names the running version, so the demo offers no update.
void addUpdateManifest(ServiceContext &context)
{
    const QByteArray installer = "Corvalen sample installer\n";
    // The path starts with a slash as a key of `files`, while the URL is built from the path
    // without it, which is why mid(1) drops the first character below. The hash is taken from the
    // very bytes that are served, so a client that checks the download finds a match.
    const QString installerPath = QStringLiteral("/windows/Corvalen-install-1.0.0.exe");
    context.files.insert(installerPath, {installer, "application/octet-stream"});
    const Json manifest{{"version", "1.0.0"},
                        {"url", context.cdnUrl(installerPath.mid(1)).toStdString()},
                        {"sha256", QCryptographicHash::hash(installer, QCryptographicHash::Sha256).toHex().toStdString()}};
    context.files.insert(QStringLiteral("/windows/latest.json"), {QByteArray::fromStdString(manifest.dump()), "application/json"});
}

// The arguments for one synthetic ffmpeg input. Joining two results gives two inputs, for example
// a picture source and a tone; options placed after them apply to the output file.
QStringList lavfi(const QString &source)
{
    return {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"), source};
}

} // namespace

// About a mebibyte of metadata of every kind a page must show literally: deep nesting, long
// arrays, each number form, escapes and markup.
Json largeMetadata()
{
    std::string text = R"({"format":{"duration":"12.345","bit_rate":30,"ratio":30.0,"big":1e21,"tiny":1e-7,)"
                       R"("id":9007199254740993,"note":"<img src=\"https://example.invalid/x.png\"> <b>bold</b> \t tab"},"frames":[)";
    // The size is tested before each frame, so the text ends up slightly over a mebibyte, and
    // always after a whole frame. Frame 3, for example, has index 3, pts 3.5 and a label with
    // <i>3</i> in it.
    for (int index = 0; text.size() < 1024 * 1024; ++index) {
        if (index > 0)
            text += ',';
        text += R"({"index":)" + std::to_string(index) + R"(,"pts":)" + std::to_string(index) + R"(.5,"flags":[1,2.5,true],)"
                R"("side":{"a":{"b":{"c":{"d":[0.1,0.2,null,false,"\u0007 bell"]}}}},"label":"frame \"<i>)" + std::to_string(index)
                + R"(</i>\""})";
    }
    // Closes the array and the object opened in the first string; without it the parse would fail.
    text += "]}";
    return Json::parse(text);
}

// Runs in order of dependency: accounts, servers, media, and then the servers that reuse media or
// accounts made earlier. The ages fit together: on the three servers built here, each user's
// account is older than their membership. Ines, for example, registered 10 days ago and joined
// Field Recordings 5 days ago.
void seedSampleData(ServiceContext &context, const QString &mediaCacheDir)
{
    // Uploads in the demo get their thumbnails a moment late, as the real service makes them.
    context.thumbnailAfterRequests = 2;
    context.bannerThumbnailAfterRequests = 1;
    const QString demo = addUser(context, QStringLiteral("demo@corvalen.test"), QStringLiteral("demo"), QStringLiteral("DEMO"), 24h * 90);
    const QString mira = addUser(context, QStringLiteral("mira@corvalen.test"), QStringLiteral("mira"), QStringLiteral("M1RA"), 24h * 60);
    const QString tomas = addUser(context, QStringLiteral("tomas@corvalen.test"), QStringLiteral("tomas"), QStringLiteral("T0M5"), 24h * 30);
    const QString ines = addUser(context, QStringLiteral("ines@corvalen.test"), QStringLiteral("ines"), QStringLiteral("1NES"), 24h * 10);
    setProfilePicture(context, demo, sample_images::avatar(QColor(0, 175, 239)));
    setProfilePicture(context, mira, sample_images::avatar(QColor(236, 38, 143)));

    // This reference and those to the next two servers stay in use while more servers are created,
    // so the server store has to keep its records in place.
    ServerRecord &film = addServer(context, QStringLiteral("Film Club"), demo, QStringLiteral("#00AFEF"), 24h * 80);
    join(film, mira, 24h * 50, true);
    join(film, tomas, 24h * 20);

    ServerRecord &field = addServer(context, QStringLiteral("Field Recordings"), mira, QStringLiteral("#FFE800"), 24h * 55);
    join(field, demo, 24h * 40);
    join(field, ines, 24h * 5);

    ServerRecord &pixel = addServer(context, QStringLiteral("Pixel Garden"), tomas, QStringLiteral("#EC268F"), 24h * 25);
    join(pixel, demo, 24h * 15, true);
    // Ines is banned here without ever having been a member, so this server shows a ban with no
    // membership behind it.
    pixel.bans.append({ines, wire_time::now() - 24h * 2});
    pixel.capacityBytes = 200LL * 1024 * 1024;

    setBanner(context, film, sample_images::landscape(1500, 500, QColor(40, 90, 160), QColor(30, 60, 50), "PNG"));
    setBanner(context, pixel, sample_images::orbits(600, QColor(236, 38, 143), "PNG"));

    SampleMediaCache cache(mediaCacheDir);
    // Some test sources deliver RGB frames, for which libx264 would choose a format with full
    // colour resolution that many players cannot decode. yuv420p avoids this but needs an even
    // width and height, as all sizes used with it here have.
    const QStringList h264{QStringLiteral("-c:v"), QStringLiteral("libx264"), QStringLiteral("-preset"), QStringLiteral("veryfast"),
                           QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p")};
    const QStringList aac{QStringLiteral("-c:a"), QStringLiteral("aac"), QStringLiteral("-shortest")};

    // The two sources are endless, so "-t 6" is what ends the file. It follows both inputs and
    // thus limits the output, not one of the sources.
    MediaRecord *pattern = addItem(context, film, generatedItem(cache, {demo, QStringLiteral("server-video"), QStringLiteral("Test pattern"),
        QStringLiteral("Six seconds of colour bars and a tone."), QStringLiteral("test-pattern.mp4"), "video/mp4", {}, 24h * 30},
        lavfi(QStringLiteral("testsrc2=size=1280x720:rate=30")) + lavfi(QStringLiteral("sine=frequency=330:sample_rate=44100"))
            + QStringList{QStringLiteral("-t"), QStringLiteral("6")} + h264 + aac));
    react(pattern, {demo, mira, tomas}, {mira, tomas});
    addComment(pattern, mira, QStringLiteral("Those colours are something else."), 24h * 20);
    // Without ffmpeg there is no record and no first comment to answer. The id is copied before
    // the replies are appended, since appending may move the comments in memory.
    if (pattern) {
        const QString first = pattern->comments.first().id;
        addComment(pattern, demo, QStringLiteral("Straight from the lab."), 24h * 19, first);
        addComment(pattern, tomas, QStringLiteral("Is the tone an A?"), 24h * 18, first, true);
        addComment(pattern, tomas, QStringLiteral("It is an E, 330 Hz."), 24h * 17, first);
    }
    MediaRecord *mandelbrot = addItem(context, film, generatedItem(cache, {mira, QStringLiteral("server-video"), QStringLiteral("Mandelbrot zoom"),
        QString(), QStringLiteral("mandelbrot.mp4"), "video/mp4", {}, 24h * 12},
        lavfi(QStringLiteral("mandelbrot=size=640x360:rate=25")) + lavfi(QStringLiteral("sine=frequency=220:sample_rate=44100"))
            + QStringList{QStringLiteral("-t"), QStringLiteral("5")} + h264 + aac));
    react(mandelbrot, {demo}, {});
    // WebM does not take H.264, so this one is encoded as VP8 instead of using the shared options.
    // It has no audio input.
    addItem(context, film, generatedItem(cache, {tomas, QStringLiteral("server-video"), QStringLiteral("Game of life"),
        QStringLiteral("Cells in WebM."), QStringLiteral("life.webm"), "video/webm", {}, 24h * 3},
        lavfi(QStringLiteral("life=size=480x272:rate=15:mold=10:ratio=0.1")) + QStringList{QStringLiteral("-t"), QStringLiteral("4"),
            QStringLiteral("-c:v"), QStringLiteral("libvpx"), QStringLiteral("-deadline"), QStringLiteral("realtime"),
            QStringLiteral("-b:v"), QStringLiteral("500k"), QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p")}));
    MediaRecord *hills = addItem(context, film, {mira, QStringLiteral("server-image"), QStringLiteral("Evening hills"),
        QStringLiteral("Drawn, not photographed."), QStringLiteral("evening-hills.png"), "image/png",
        sample_images::landscape(1280, 720, QColor(230, 120, 60), QColor(60, 40, 70), "PNG"), 24h * 25});
    react(hills, {demo, tomas}, {demo});
    if (MediaRecord *talk = addItem(context, film, {tomas, QStringLiteral("server-image"), QStringLiteral("Long thread"),
            QStringLiteral("Some four hundred comments."), QStringLiteral("long-thread.png"), "image/png",
            sample_images::landscape(960, 540, QColor(90, 60, 160), QColor(20, 30, 60), "PNG"), 24h * 10}))
        addLongThreadComments(*talk, {tomas, mira, demo, ines});
    addItem(context, film, {demo, QStringLiteral("server-image"), QStringLiteral("Orbits"), QString(), QStringLiteral("orbits.jpg"),
        "image/jpeg", sample_images::orbits(1080, QColor(0, 175, 239), "JPEG"), 24h * 8});
    MediaRecord *dots = addItem(context, film, {tomas, QStringLiteral("server-image"), QStringLiteral("Dancing dots"),
        QStringLiteral("An animated GIF."), QStringLiteral("dots.gif"), "image/gif", sample_images::animatedGif(), 24h * 1});
    react(dots, {mira}, {mira, demo});
    addItem(context, film, generatedItem(cache, {demo, QStringLiteral("server-audio"), QStringLiteral("Tuning fork"), QString(),
        QStringLiteral("tuning-fork.mp3"), "audio/mpeg", {}, 24h * 6},
        lavfi(QStringLiteral("sine=frequency=440:duration=8")) + QStringList{QStringLiteral("-c:a"), QStringLiteral("libmp3lame"),
            QStringLiteral("-b:a"), QStringLiteral("128k")}));

    MediaRecord *rain = addItem(context, field, generatedItem(cache, {mira, QStringLiteral("server-audio"), QStringLiteral("Rain study"),
        QStringLiteral("Pink noise, six seconds."), QStringLiteral("rain-study.flac"), "audio/flac", {}, 24h * 40},
        lavfi(QStringLiteral("anoisesrc=color=pink:duration=6:amplitude=0.2"))));
    react(rain, {demo, ines}, {demo});
    addComment(rain, demo, QStringLiteral("Perfect for focusing."), 24h * 30);
    addItem(context, field, generatedItem(cache, {demo, QStringLiteral("server-audio"), QStringLiteral("High C"), QString(),
        QStringLiteral("high-c.ogg"), "audio/ogg", {}, 24h * 9},
        lavfi(QStringLiteral("sine=frequency=523:duration=5")) + QStringList{QStringLiteral("-c:a"), QStringLiteral("libopus")}));
    addItem(context, field, generatedItem(cache, {ines, QStringLiteral("server-audio"), QStringLiteral("Chirp"), QString(),
        QStringLiteral("chirp.wav"), "audio/wav", {}, 24h * 2},
        lavfi(QStringLiteral("aevalsrc=sin(2*PI*(200+150*t)*t):s=44100:d=4"))));
    addItem(context, field, {ines, QStringLiteral("server-image"), QStringLiteral("Field at dawn"), QString(), QStringLiteral("dawn.jpg"),
        "image/jpeg", sample_images::landscape(1024, 768, QColor(120, 160, 220), QColor(50, 90, 40), "JPEG"), 24h * 4});
    // Metadata given here keeps addItem from entering the picture's size. The tags in the title
    // are part of its text.
    addItem(context, field, {ines, QStringLiteral("server-image"), QStringLiteral("Sensor log <b>raw</b>"),
        QStringLiteral("A picture with a mebibyte of metadata."), QStringLiteral("sensor-log.png"), "image/png",
        sample_images::landscape(640, 360, QColor(200, 200, 120), QColor(40, 40, 40), "PNG"), 24h * 3, largeMetadata()});

    addItem(context, pixel, {tomas, QStringLiteral("server-image"), QStringLiteral("Magenta rings"), QString(), QStringLiteral("rings.png"),
        "image/png", sample_images::orbits(800, QColor(236, 38, 143), "PNG"), 24h * 14});
    addItem(context, pixel, {demo, QStringLiteral("server-image"), QStringLiteral("Loop"), QString(), QStringLiteral("loop.gif"),
        "image/gif", sample_images::animatedGif(), 24h * 5});
    addItem(context, pixel, generatedItem(cache, {tomas, QStringLiteral("server-video"), QStringLiteral("Test card"), QString(),
        QStringLiteral("test-card.mp4"), "video/mp4", {}, 24h * 7},
        lavfi(QStringLiteral("testsrc=size=640x480:rate=25")) + QStringList{QStringLiteral("-t"), QStringLiteral("4")} + h264));

    // Enough to scroll: a thousand items, each with its own thumbnail.
    const auto blobOf = [&context](const MediaRecord *media) {
        // A null record or a missing blob both end as empty bytes, so the archive is filled even
        // without ffmpeg.
        const auto blob = media ? context.blobs.get(media->s3Key) : std::nullopt;
        return blob ? blob->data() : QByteArray();
    };
    addArchiveServer(context, QStringLiteral("Archive"), mira, {demo, tomas}, 1000, blobOf(pattern), blobOf(rain));
    test_pictures::addServer(context, cache, demo, {mira});

    // Members to scroll and administer: 300 of them, a dozen admins (demo one, not the creator)
    // and three bans.
    CrowdOptions crowd;
    // With the three named members and the creator, 296 makes the 300. Demo is listed as an extra
    // member as well as an extra admin.
    crowd.members = 296;
    crowd.admins = 10;
    crowd.bans = 3;
    crowd.extraMembers = {demo, mira, ines};
    crowd.extraAdmins = {demo};
    ServerRecord &town = addCrowdServer(context, QStringLiteral("Town Square"), tomas, crowd);
    town.accentColour = QStringLiteral("#50C878");
    town.inviteRegeneratedAt = wire_time::now() - 24h * 3;
    town.inviteRegeneratedBy = tomas;
    test_clips::addServer(context, cache, demo, {mira});

    addUpdateManifest(context);
}
