/*
 * Stores and loads one JSON document per key as a file in the application data folder. Both
 * operations derive the path from the key through filePath, so a document is found again under the
 * key it was written with. Failures are turned into debug log lines; a failed read gives nullopt,
 * as a missing file does.
 */
#include "features/dashboard/services/seen_media/file_seen_media_storage.h"

#include <QFile>
#include <QStandardPaths>

#include "shared/utils/atomic_file.h"

Q_LOGGING_CATEGORY(lcSeenMedia, "corvalen.seenmedia")

namespace {

bool keepsAsIs(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') || u == u'_' || u == u'-';
}

} // namespace

QString FileSeenMediaStorage::filePath(const QString &key)
{
    QString safe = key;
    // Works on single UTF-16 units: "user@1" becomes "user_1", and a character outside the basic
    // plane becomes two underscores.
    for (QChar &c : safe) {
        if (!keepsAsIs(c))
            c = u'_';
    }
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/seen_media_") + safe
           + QStringLiteral(".json");
}

// The arguments are taken by value so that the coroutine frame owns them.
QCoro::Task<void> FileSeenMediaStorage::write(QString key, nlohmann::ordered_json document) const
{
    std::optional<QString> error;
    try {
        // dump() throws if a string is not valid UTF-8, so it has to stay inside the try.
        error = AtomicFile::write(filePath(key), QByteArray::fromStdString(document.dump()));
    } catch (const nlohmann::json::exception &encodingError) {
        error = QString::fromUtf8(encodingError.what());
    }
    if (error)
        qCDebug(lcSeenMedia).noquote() << "Failed to write seen media: " + *error;
    co_return;
}

QCoro::Task<std::optional<JsonObject>> FileSeenMediaStorage::read(QString key) const
{
    QFile file(filePath(key));
    // A missing file is the normal first state, so it is not logged.
    if (!file.exists())
        co_return std::nullopt;
    if (!file.open(QIODevice::ReadOnly)) {
        qCDebug(lcSeenMedia).noquote() << "Failed to read seen media: " + file.errorString();
        co_return std::nullopt;
    }
    const QByteArray bytes = file.readAll();
    // readAll() cannot signal a failure through its result, so the file's error state is checked
    // before the bytes are parsed.
    if (file.error() != QFileDevice::NoError) {
        qCDebug(lcSeenMedia).noquote() << "Failed to read seen media: " + file.errorString();
        co_return std::nullopt;
    }
    try {
        // The decoder rejects text that is not UTF-8 as well as text that is not JSON.
        co_return JsonDocument::parse(bytes).toObject();
    } catch (const JsonError &error) {
        qCDebug(lcSeenMedia).noquote() << "Failed to read seen media: " + error.message();
        co_return std::nullopt;
    }
}
