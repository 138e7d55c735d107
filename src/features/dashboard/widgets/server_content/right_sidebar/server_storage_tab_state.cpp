/*
 * Turns the selected server's storage record into the footer's texts and bar pills. The property
 * getters take a snapshot from shown() and pass it to static functions that depend on their
 * argument alone. A change of server, of its storage or of its loading flag ends in the one
 * storageChanged signal, on which the views read everything again. Byte counts are formatted in
 * integer arithmetic, and the breakdown texts are picked by their row's position.
 */
#include "server_storage_tab_state.h"

#include "features/dashboard/screens/selected_server_state.h"

namespace {

constexpr qint64 kib = 1024;
constexpr qint64 mib = kib * 1024;
constexpr qint64 gib = mib * 1024;

// bytes / unit in steps of 1 / scale, to the nearest step, a tie going up (bytes >= unit).
QString scaled(qint64 bytes, qint64 unit, int decimals, const char *suffix)
{
    const qint64 scale = decimals == 2 ? 100 : 10;
    const qint64 whole = bytes / unit;
    const qint64 rest = bytes % unit;
    // Adding half a unit before dividing rounds to the nearest step. For 1280 bytes in KB, whole
    // is 1 and rest is 256, so steps is 10 + (2560 + 512) / 1024 = 13, shown as 1.3. Scaling just
    // the remainder keeps the product small for large byte counts.
    const qint64 steps = whole * scale + (rest * scale + unit / 2) / unit;
    QString fraction = QString::number(steps % scale);
    // Without the padding, 5 hundredths would read as .5 instead of .05.
    if (decimals == 2 && fraction.size() < 2)
        fraction.prepend(QLatin1Char('0'));
    // Splitting the rounded steps lets a carry reach the whole part: 2047 bytes give 20 steps and
    // read 2.0 KB.
    return QString::number(steps / scale) + QLatin1Char('.') + fraction + QLatin1String(suffix);
}

} // namespace

void ServerStorageTabState::setServer(SelectedServerState *server)
{
    if (m_server == server)
        return;
    // The old server may live on, and its signals must no longer refresh this footer.
    // Disconnecting a connection that was never made is harmless.
    disconnect(m_storageConnection);
    m_server = server;
    disconnect(m_loadingConnection);
    if (server) {
        m_storageConnection = connect(server, &SelectedServerState::storageChanged, this, &ServerStorageTabState::storageChanged);
        // shown() depends on the loading flag too, so a change of it has to refresh the same texts
        // and pills.
        m_loadingConnection = connect(server, &SelectedServerState::sidebarLoadingChanged, this, &ServerStorageTabState::storageChanged);
    }
    emit serverChanged();
    emit storageChanged();
}

std::optional<GetServerStorageData> ServerStorageTabState::shown() const
{
    // A first load reads as without data while the skeletons show.
    if (!m_server || m_server->sidebarLoading())
        return std::nullopt;
    return m_server->storageData();
}

QString ServerStorageTabState::formatBytes(qint64 bytes)
{
    if (bytes < kib)
        return QString::number(bytes) + QStringLiteral(" B");
    // The unit is chosen before rounding, so 1048575 bytes read 1024.0 KB and 1048576 read 1.0 MB.
    if (bytes < mib)
        return scaled(bytes, kib, 1, " KB");
    if (bytes >= gib)
        return scaled(bytes, gib, 2, " GB");
    return scaled(bytes, mib, 1, " MB");
}

QString ServerStorageTabState::breakdownText(qint64 count, const QString &label, qint64 bytes)
{
    return QString::number(count) + QLatin1Char(' ') + label + QStringLiteral(" - ") + formatBytes(bytes);
}

QString ServerStorageTabState::figureTextFor(const std::optional<GetServerStorageData> &storage)
{
    const GetServerStorageData figures = storage.value_or(GetServerStorageData());
    // Space reserved by uploads counts as used. Without data the text is "0 B / -".
    return formatBytes(figures.occupiedBytes + figures.reservedBytes) + QStringLiteral(" / ")
         + (storage ? formatBytes(figures.capacityBytes) : QStringLiteral("-"));
}

QList<StorageBarPill> ServerStorageTabState::pillsFor(const std::optional<GetServerStorageData> &storage)
{
    const GetServerStorageData figures = storage.value_or(GetServerStorageData());
    return layoutStorageBar({{QColor::fromRgba(0xFF00AFEF), figures.videosBytes},
                             {QColor::fromRgba(0xFFEC268F), figures.imagesBytes},
                             {QColor::fromRgba(0xFFFFE800), figures.audioBytes},
                             {QColor::fromRgba(0xFF53535D), figures.reservedBytes}},
                            figures.capacityBytes);
}

QStringList ServerStorageTabState::breakdownFor(const std::optional<GetServerStorageData> &storage)
{
    const GetServerStorageData figures = storage.value_or(GetServerStorageData());
    // The getters below read these rows by index, so their order must stay as it is and the
    // optional row must come last.
    QStringList rows{breakdownText(figures.videosCount, QStringLiteral("Videos"), figures.videosBytes),
                     breakdownText(figures.imagesCount, QStringLiteral("Images"), figures.imagesBytes),
                     breakdownText(figures.audioCount, QStringLiteral("Audio"), figures.audioBytes)};
    if (figures.reservedCount > 0)
        rows.append(breakdownText(figures.reservedCount, QStringLiteral("Uploading"), figures.reservedBytes));
    return rows;
}

QString ServerStorageTabState::figureText() const { return figureTextFor(shown()); }

QVariantList ServerStorageTabState::pills() const
{
    QVariantList pills;
    for (const StorageBarPill &pill : pillsFor(shown()))
        pills.append(QVariantMap{{QStringLiteral("colour"), pill.colour}, {QStringLiteral("start"), pill.start}, {QStringLiteral("end"), pill.end}});
    return pills;
}

QString ServerStorageTabState::videosText() const { return breakdownFor(shown()).value(0); }
QString ServerStorageTabState::imagesText() const { return breakdownFor(shown()).value(1); }
QString ServerStorageTabState::audioText() const { return breakdownFor(shown()).value(2); }
// value() gives an empty string past the end, which covers the time when no uploading row exists.
QString ServerStorageTabState::uploadingText() const { return breakdownFor(shown()).value(3); }

double ServerStorageTabState::pillX(double start, int index, int pills, double width) const
{
    // Four pills in a width of 103 leave 100 after three gaps. A pill of index 2 starting at 0.5
    // then lies at 50 + 2 = 52.
    const double usable = pills > 0 ? width - (pills - 1) : width;
    return start * usable + index;
}

double ServerStorageTabState::pillWidth(double start, double end, int pills, double width) const
{
    // The usable width must match the one in pillX(), or the gaps would drift. With the same 100,
    // a pill from 0.25 to 0.5 is 25 wide.
    const double usable = pills > 0 ? width - (pills - 1) : width;
    return (end - start) * usable;
}
