#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// Replaces a file as a whole: the bytes go to path + ".tmp", are flushed to disk, and that file is
// renamed over the target, which replaces it on every platform. A crash leaves either the old or
// the new content, never a mix. The folder is created when missing.
class AtomicFile
{
public:
    // Nothing on success, else the reason.
    static std::optional<QString> write(const QString &path, const QByteArray &bytes);
};
