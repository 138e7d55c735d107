/*
 * Makes sample media with ffmpeg and keeps the results in a folder, so that later runs only read
 * files. Public methods look for a finished file first and otherwise make it, mostly under a
 * temporary name that is renamed once complete, so an interrupted run leaves no half file under
 * the final name. Failure is reported as an empty optional. probe and frame read the media file
 * from the folder, so generated or generatedFile has to come first.
 */
#include "seed/sample_media_cache.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

// An empty folder name, or one that cannot be created, leaves the cache not ready, and
// generatedFile then makes nothing.
SampleMediaCache::SampleMediaCache(QString folder)
    : m_folder(std::move(folder))
    , m_ready(!m_folder.isEmpty() && QDir().mkpath(m_folder))
{
}

// True only if the program was found, ended by itself within two minutes and returned 0. The
// output holds standard output alone, so messages on the error channel do not mix with ffprobe's
// JSON.
bool SampleMediaCache::run(const QString &program, const QStringList &arguments, QByteArray *output)
{
    if (QStandardPaths::findExecutable(program).isEmpty())
        return false;
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return false;
    if (output)
        *output = process.readAllStandardOutput();
    return true;
}

std::optional<QByteArray> SampleMediaCache::readCached(const QString &fileName) const
{
    QFile file(QDir(m_folder).filePath(fileName));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QByteArray bytes = file.readAll();
    // An empty file counts as missing, so it is made again.
    if (bytes.isEmpty())
        return std::nullopt;
    return bytes;
}

bool SampleMediaCache::writeCached(const QString &fileName, const QByteArray &bytes) const
{
    const QString target = QDir(m_folder).filePath(fileName);
    const QString temporary = target + QStringLiteral(".tmp");
    QFile file(temporary);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size() || !file.flush())
        return false;
    file.close();
    // QFile::rename does not overwrite, so the old file has to go first.
    QFile::remove(target);
    return QFile::rename(temporary, target);
}

std::optional<QByteArray> SampleMediaCache::generated(const QString &fileName, const QStringList &arguments)
{
    if (!generatedFile(fileName, arguments))
        return std::nullopt;
    return readCached(fileName);
}

// The file name alone is the key. Changed arguments have no effect while a file of that name
// exists, so delete it or choose a new name.
std::optional<QString> SampleMediaCache::generatedFile(const QString &fileName, const QStringList &arguments)
{
    if (!m_ready)
        return std::nullopt;
    const QString target = QDir(m_folder).filePath(fileName);
    // The size is 0 for a missing file too, so one test covers both cases.
    if (QFileInfo(target).size() > 0)
        return target;
    // ffmpeg picks the container from the extension, so the partial file keeps it.
    const QString partial = QDir(m_folder).filePath(QStringLiteral("partial-") + fileName);
    if (!run(QStringLiteral("ffmpeg"), QStringList{QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y")} + arguments + QStringList{partial}))
        return std::nullopt;
    QFile::remove(target);
    if (!QFile::rename(partial, target))
        return std::nullopt;
    return target;
}

QByteArray SampleMediaCache::drawn(const QString &fileName, const std::function<QByteArray()> &make)
{
    if (auto cached = readCached(fileName))
        return *cached;
    QByteArray bytes = make();
    // Storing is optional here: the picture is returned even if it could not be written.
    if (m_ready)
        writeCached(fileName, bytes);
    return bytes;
}

std::optional<Json> SampleMediaCache::probe(const QString &fileName)
{
    const QString cacheName = fileName + QStringLiteral(".probe.json");
    std::optional<QByteArray> text = readCached(cacheName);
    if (!text) {
        QByteArray output;
        if (!run(QStringLiteral("ffprobe"), {QStringLiteral("-v"), QStringLiteral("quiet"), QStringLiteral("-print_format"),
                                             QStringLiteral("json"), QStringLiteral("-show_format"), QStringLiteral("-show_streams"),
                                             QDir(m_folder).filePath(fileName)},
                 &output))
            return std::nullopt;
        // The raw text is cached, so the path is removed from the parsed copy on each call.
        writeCached(cacheName, output);
        text = output;
    }
    // With exceptions off, broken text gives a discarded value, which is not an object and ends as
    // no metadata.
    Json parsed = Json::parse(text->constData(), text->constData() + text->size(), nullptr, false);
    if (!parsed.is_object())
        return std::nullopt;
    parsed["format"].erase("filename");  // a path on this machine, not part of the item
    return parsed;
}

std::optional<QByteArray> SampleMediaCache::frame(const QString &fileName)
{
    const QString cacheName = fileName + QStringLiteral(".thumb.jpg");
    if (auto cached = readCached(cacheName))
        return cached;
    const QString partial = QDir(m_folder).filePath(QStringLiteral("partial-") + cacheName);
    // Takes the frame at one second, so the video must be longer than that. The width becomes 480
    // and -2 picks an even height that keeps the proportions: 1280x720 gives 480x270.
    if (!run(QStringLiteral("ffmpeg"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y"), QStringLiteral("-ss"),
                                        QStringLiteral("1"), QStringLiteral("-i"), QDir(m_folder).filePath(fileName),
                                        QStringLiteral("-frames:v"), QStringLiteral("1"), QStringLiteral("-vf"),
                                        QStringLiteral("scale=480:-2"), partial}))
        return std::nullopt;
    QFile::remove(QDir(m_folder).filePath(cacheName));
    QFile::rename(partial, QDir(m_folder).filePath(cacheName));
    // Reading the file back also covers a failed rename, which ends as no thumbnail.
    return readCached(cacheName);
}
