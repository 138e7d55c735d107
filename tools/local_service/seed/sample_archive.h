#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

struct ServerRecord;
struct ServiceContext;

// A server with many items to scroll: videos, images and audio, each with its own thumbnail
// (JPEG and WebP of thumbnail size, one animated GIF), dated one hour apart, newest first.
// `videoBytes` and `audioBytes` stand for every item's file of that kind (a picture stands in
// where they are empty); a `mediaContext`
// puts every item in that one tab.
ServerRecord &addArchiveServer(ServiceContext &context, const QString &name, const QString &creator,
                               const QStringList &members, int items, const QByteArray &videoBytes,
                               const QByteArray &audioBytes, const QString &mediaContext = {});
