#pragma once

#include "http/service_request.h"

#include <QString>
#include <QStringList>

#include <functional>

#include <optional>

// Sample videos and audio made with ffmpeg once and kept in a cache folder, with their ffprobe
// metadata and a video frame as thumbnail. Everything is optional: without ffmpeg there is none.
class SampleMediaCache
{
public:
    explicit SampleMediaCache(QString folder);

    // The file's bytes, made with "ffmpeg <arguments> <file>" when not cached yet.
    std::optional<QByteArray> generated(const QString &fileName, const QStringList &arguments);
    // The same, as the path of the cached file (for objects the CDN reads from disk).
    std::optional<QString> generatedFile(const QString &fileName, const QStringList &arguments);
    // The file's bytes, made by `make` when not cached yet (pictures drawn with Qt).
    QByteArray drawn(const QString &fileName, const std::function<QByteArray()> &make);
    std::optional<Json> probe(const QString &fileName);
    std::optional<QByteArray> frame(const QString &fileName);

private:
    static bool run(const QString &program, const QStringList &arguments, QByteArray *output = nullptr);
    std::optional<QByteArray> readCached(const QString &fileName) const;
    bool writeCached(const QString &fileName, const QByteArray &bytes) const;

    QString m_folder;
    bool m_ready;
};
