#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include "shared/utils/supported_formats_table.h"

// One file type accepted for upload: the extension (lower case, with its dot), the content type
// sent to the API and to object storage, the media context it is filed under and its icon.
struct SupportedMedia
{
    QString extension;
    QString contentType;
    QString mediaContext;
    QString iconAsset;
};

// The 21 accepted types in their fixed order; every list below keeps this order.
const QList<SupportedMedia> &supportedMediaTypes();
// What the upload pipeline sends for a name that matches no entry. Never part of the table.
const SupportedMedia &fallbackMediaType();

// The entry whose extension ends the lower-cased name, or nullptr. No trimming, no path handling.
const SupportedMedia *getMediaInfo(const QString &fileName);

namespace SupportedMediaLists {

// Extensions without their dots, repeats dropped: all 21, or those of one media context.
QStringList extensions();
QStringList extensions(const QString &mediaContext);
// Extensions with their dots joined by ", ", for "Supported types: " texts.
QString typesText();
QString typesText(const QString &mediaContext);
// Pill and chip labels of one media context: upper case, without the dot, ".jpeg" left out.
QStringList pillLabels(const QString &mediaContext);
// File-dialog name-filter patterns ("*.mp4 *.MP4 ..."): both cases, since name filters are
// case-sensitive on Linux.
QString nameFilterPatterns(const QStringList &extensions);
// The format pills' chips and chip backgrounds of video, image and audio.
SupportedFormatsTable formatsTable();

} // namespace SupportedMediaLists
