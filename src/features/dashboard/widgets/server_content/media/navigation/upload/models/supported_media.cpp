/*
 * Holds one fixed table of the media types that can be uploaded and derives the rest from it: file
 * lookup, extension lists, display text, file-dialog patterns and the coloured formats table. The
 * list functions first select entries by media context and then format them, so table order is
 * also display order. Supporting another format takes one new row in the table.
 */
#include "features/dashboard/widgets/server_content/media/navigation/upload/models/supported_media.h"

#include "features/dashboard/widgets/server_content/media/maximized/utils/maximized_media_colours.h"

namespace {

// The values index both arrays in entry(), so the order here must match theirs.
enum class Kind { Video, Image, Audio };

SupportedMedia entry(const char *extension, const char *contentType, Kind kind)
{
    static constexpr const char *contexts[] = {"server-video", "server-image", "server-audio"};
    static constexpr const char *icons[] = {"assets/icons/video.svg", "assets/icons/image.svg",
                                            "assets/icons/audio.svg"};
    const int k = int(kind);
    return {QString::fromLatin1(extension), QString::fromLatin1(contentType), QString::fromLatin1(contexts[k]),
            QString::fromLatin1(icons[k])};
}

QList<const SupportedMedia *> entriesOf(const QString &mediaContext)
{
    // These point into the static table, which is const and lives until the program ends, so they
    // stay valid after the return.
    QList<const SupportedMedia *> entries;
    for (const SupportedMedia &media : supportedMediaTypes()) {
        // A null context, as the overloads without an argument pass, selects the whole table;
        // another one must match exactly, including case.
        if (mediaContext.isNull() || media.mediaContext == mediaContext)
            entries << &media;
    }
    return entries;
}

QStringList withoutDots(const QList<const SupportedMedia *> &entries)
{
    QStringList list;
    for (const SupportedMedia *media : entries) {
        // Works on a copy, because remove() changes the string in place.
        const QString extension = QString(media->extension).remove(QLatin1Char('.'));
        if (!list.contains(extension))
            list << extension;
    }
    return list;
}

QString joinedWithDots(const QList<const SupportedMedia *> &entries)
{
    QStringList list;
    for (const SupportedMedia *media : entries) {
        if (!list.contains(media->extension))
            list << media->extension;
    }
    return list.join(QLatin1String(", "));
}

} // namespace

const QList<SupportedMedia> &supportedMediaTypes()
{
    // Built once on the first call and shared from then on; the pointers handed out elsewhere rely
    // on it not being rebuilt.
    static const QList<SupportedMedia> table = {
        entry(".mp4", "video/mp4", Kind::Video),
        entry(".mov", "video/quicktime", Kind::Video),
        entry(".webm", "video/webm", Kind::Video),
        entry(".mkv", "video/x-matroska", Kind::Video),
        entry(".m4v", "video/x-m4v", Kind::Video),
        entry(".jpg", "image/jpeg", Kind::Image),
        entry(".jpeg", "image/jpeg", Kind::Image),
        entry(".png", "image/png", Kind::Image),
        entry(".gif", "image/gif", Kind::Image),
        entry(".webp", "image/webp", Kind::Image),
        entry(".bmp", "image/bmp", Kind::Image),
        entry(".heic", "image/heic", Kind::Image),
        entry(".heif", "image/heif", Kind::Image),
        entry(".mp3", "audio/mpeg", Kind::Audio),
        entry(".m4a", "audio/mp4", Kind::Audio),
        entry(".wav", "audio/wav", Kind::Audio),
        entry(".flac", "audio/flac", Kind::Audio),
        entry(".ogg", "audio/ogg", Kind::Audio),
        entry(".oga", "audio/ogg", Kind::Audio),
        entry(".opus", "audio/opus", Kind::Audio),
        entry(".aac", "audio/aac", Kind::Audio),
    };
    return table;
}

const SupportedMedia &fallbackMediaType()
{
    // It has no extension and is not in the table, so lookups and lists do not return it. Its
    // context counts it as video, with an icon of its own.
    static const SupportedMedia fallback = {QString(), QStringLiteral("application/octet-stream"),
                                            QStringLiteral("server-video"),
                                            QStringLiteral("assets/icons/media.svg")};
    return fallback;
}

// Gives null for an unknown extension and not the fallback, so the caller must test the result.
const SupportedMedia *getMediaInfo(const QString &fileName)
{
    // The table is in lower case, so "CLIP.MP4" has to be lowered to match.
    const QString name = fileName.toLower();
    for (const SupportedMedia &media : supportedMediaTypes()) {
        // The dot is part of the comparison, so "clipmp4" does not match. No extension is the
        // ending of another, so the table order does not affect the result.
        if (name.endsWith(media.extension))
            return &media;
    }
    return nullptr;
}

namespace SupportedMediaLists {

QStringList extensions()
{
    return withoutDots(entriesOf(QString()));
}

QStringList extensions(const QString &mediaContext)
{
    return withoutDots(entriesOf(mediaContext));
}

QString typesText()
{
    return joinedWithDots(entriesOf(QString()));
}

QString typesText(const QString &mediaContext)
{
    return joinedWithDots(entriesOf(mediaContext));
}

QStringList pillLabels(const QString &mediaContext)
{
    QStringList labels;
    for (const SupportedMedia *media : entriesOf(mediaContext)) {
        // JPG and JPEG are the same format, so one pill stands for both; the other lists keep the
        // two.
        if (media->extension != QLatin1String(".jpeg"))
            labels << QString(media->extension).remove(QLatin1Char('.')).toUpper();
    }
    return labels;
}

QString nameFilterPatterns(const QStringList &extensions)
{
    QStringList patterns;
    for (const QString &extension : extensions) {
        // Both spellings are given for filters that respect case: "mp4" gives "*.mp4 *.MP4". The
        // input must come without dots, as extensions() returns it.
        patterns << QLatin1String("*.") + extension.toLower();
        patterns << QLatin1String("*.") + extension.toUpper();
    }
    return patterns.join(QLatin1Char(' '));
}

SupportedFormatsTable formatsTable()
{
    // These names must equal the contexts in entry(); a mismatch would leave a row without labels.
    return {{
        {pillLabels(QStringLiteral("server-video")), MaximizedMediaColours::metadataPillBgCyan()},
        {pillLabels(QStringLiteral("server-image")), MaximizedMediaColours::metadataPillBgMagenta()},
        {pillLabels(QStringLiteral("server-audio")), MaximizedMediaColours::metadataPillBgYellow()},
    }};
}

} // namespace SupportedMediaLists
