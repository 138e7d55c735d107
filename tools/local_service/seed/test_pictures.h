#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

struct ServiceContext;
class SampleMediaCache;

// Pictures that try the image viewer: a large photo-like JPEG, a portrait, one without size
// metadata, and broken files of every kind a viewer meets.
namespace test_pictures {

// 6000 × 4000 with fine detail everywhere, 4 to 8 MB.
QByteArray largeJpeg();
// A PNG of one row whose header claims `width` × `height`.
QByteArray pngClaiming(quint32 width, quint32 height);

struct Ids
{
    QString server;
    QString large;
    QString portrait;
    QString noSize;
    QString zeroPng;
    QString hugePng;
    QString truncatedJpeg;
    QString missingObject;
    QString binary;
};

// The server "Test Pictures" of `creator`, joined by `members`, holding one item of each.
Ids addServer(ServiceContext &context, SampleMediaCache &cache, const QString &creator, const QStringList &members);

} // namespace test_pictures
