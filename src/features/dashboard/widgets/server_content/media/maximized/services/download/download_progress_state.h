#pragma once

#include <QString>
#include <QtGlobal>

#include <algorithm>
#include <optional>

enum class DownloadNotificationStatus { downloading = 0, complete = 1, failed = 2 };

// Where one download of the maximized view stands; a new value replaces the old one whole.
struct DownloadProgressState
{
    DownloadNotificationStatus status = DownloadNotificationStatus::downloading;
    double progress = 0;
    double bytesPerSecond = 0;
    qint64 receivedBytes = 0;
    qint64 totalBytes = 0;

    // The status and, when given, progress and received bytes; the rate and the total kept.
    DownloadProgressState copyWith(DownloadNotificationStatus newStatus, std::optional<double> newProgress = std::nullopt,
                                   std::optional<qint64> newReceived = std::nullopt) const
    {
        return {newStatus, newProgress.value_or(progress), bytesPerSecond, newReceived.value_or(receivedBytes), totalBytes};
    }

    bool operator==(const DownloadProgressState &) const = default;
};

// The name the save dialog proposes for an item's file: its display name trimmed, each
// character a file name cannot hold (and each control character) as "_", and "download" for
// a name that is empty or only dots.
inline QString proposedDownloadName(const QString &displayName)
{
    QString name = displayName.trimmed();
    for (QChar &c : name) {
        const char16_t u = c.unicode();
        if (u < 0x20 || u == 0x7F || u == u'\\' || u == u'/' || u == u':' || u == u'*' || u == u'?' || u == u'"' || u == u'<'
            || u == u'>' || u == u'|')
            c = u'_';
    }
    const bool onlyDots = std::all_of(name.cbegin(), name.cend(), [](QChar c) { return c == u'.'; });
    return onlyDots ? QStringLiteral("download") : name;
}
