#pragma once

#include <QLoggingCategory>
#include <QString>
#include <QCoroTask>
#include <optional>

#include <nlohmann/json.hpp>

#include "shared/services/json/json_value.h"

Q_DECLARE_LOGGING_CATEGORY(lcSeenMedia)

// One JSON object per user key, kept as "seen_media_<key>.json" in the per-user
// application-support folder. Knows nothing of the document's content. Errors never reach the
// caller: they are logged and cost only what was not written.
class FileSeenMediaStorage
{
public:
    virtual ~FileSeenMediaStorage() = default;

    // Written whole to "<file>.tmp", flushed and renamed over the file. The write runs to its
    // end without yielding, so two writes of one key never share the temporary file at once.
    virtual QCoro::Task<void> write(QString key, nlohmann::ordered_json document) const;
    // The stored object; none when the file is missing, damaged or holds no object.
    virtual QCoro::Task<std::optional<JsonObject>> read(QString key) const;

    // The key's file, resolving the folder on every call. Every character of the key other
    // than an ASCII letter, digit, "_" or "-" becomes "_".
    static QString filePath(const QString &key);
};
