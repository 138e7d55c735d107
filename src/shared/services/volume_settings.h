#pragma once

#include <QObject>

#include <optional>

#include "shared/utils/clock_timer.h"

// The one player volume (0-100) shared by the inline audio players and the maximized player.
// Loaded at start-up, saved to "volume_settings.json" in the per-user data folder 500 ms after
// the last change. Muting (0) is never stored, so the next start begins at the last audible
// volume. Writes are whole-file and synchronous on the UI thread, so two never overlap.
class VolumeSettings : public QObject
{
    Q_OBJECT
    Q_PROPERTY(double volume READ volume NOTIFY volumeChanged)

public:
    static VolumeSettings &instance();

    // Reads the stored volume; 100 when the file is missing, unreadable or not valid.
    void load();
    double volume() const { return m_volume; }
    // Ignores 0 or less and an unchanged volume; otherwise takes it at once and writes later.
    Q_INVOKABLE void save(double volume);
    // Writes a pending change now (close and update installation call this).
    Q_INVOKABLE void flush();

    static QString filePath();

signals:
    void volumeChanged();

private:
    friend class AppServices;
    VolumeSettings();
    static std::optional<double> readStoredVolume();
    void setVolume(double volume);
    void write();

    double m_volume = 100.0;
    ClockTimer m_saveTimer;
};
