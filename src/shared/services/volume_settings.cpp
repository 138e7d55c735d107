/*
 * Holds one volume value, announces its changes and keeps it in a small JSON file. Loading uses
 * the same setter as saving but starts no timer, so reading the file does not write it back. A
 * save takes effect at once and restarts a single-shot timer, so a burst of changes ends in one
 * write, which flush can bring forward.
 */
#include "shared/services/volume_settings.h"

#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QStandardPaths>

#include <nlohmann/json.hpp>

#include <algorithm>

#include "shared/services/app_services.h"
#include "shared/services/json/json_value.h"
#include "shared/utils/atomic_file.h"

namespace {

Q_LOGGING_CATEGORY(lcVolume, "corvalen.volume")

constexpr double kDefaultVolume = 100.0;
constexpr int kSaveDelayMs = 500;

// The stored volume, or nothing when the document does not hold a usable one.
std::optional<double> storedVolume(const QByteArray &text)
{
    const std::optional<JsonObject> document = JsonDocument::parse(text).toObject();
    if (!document)
        return std::nullopt;
    const std::optional<JsonValue> version = document->value("version");
    // An empty optional differs from 1.0, so a version that is not a number is refused too.
    if (!version || version->toDouble() != 1.0)
        return std::nullopt;
    const std::optional<JsonValue> volume = document->value("volume");
    const std::optional<double> value = volume ? volume->toDouble() : std::nullopt;
    // A stored 0 or less counts as no volume, so the clamp below only ever lowers: 150 becomes
    // 100.
    if (!value || !(*value > 0.0))
        return std::nullopt;
    return std::clamp(*value, 0.0, 100.0);
}

} // namespace

VolumeSettings &VolumeSettings::instance()
{
    return AppServices::get<VolumeSettings>();
}

VolumeSettings::VolumeSettings()
{
    m_saveTimer.setSingleShot(true);
    m_saveTimer.setInterval(kSaveDelayMs);
    m_saveTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_saveTimer, &ClockTimer::timeout, this, &VolumeSettings::write);
}

QString VolumeSettings::filePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)
           + QLatin1String("/volume_settings.json");
}

void VolumeSettings::load()
{
    setVolume(readStoredVolume().value_or(kDefaultVolume));
}

std::optional<double> VolumeSettings::readStoredVolume()
{
    const QString path = filePath();
    // A missing file is normal on a first start and is not logged.
    if (!QFileInfo::exists(path))
        return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qCDebug(lcVolume).noquote() << "Failed to read volume settings: " + file.errorString();
        return std::nullopt;
    }
    try {
        return storedVolume(file.readAll());
    } catch (const JsonError &error) {
        qCDebug(lcVolume).noquote() << "Failed to read volume settings: " + error.message();
        return std::nullopt;
    }
}

void VolumeSettings::save(double volume)
{
    // Also refuses NaN, which would otherwise become the shared volume.
    if (!(volume > 0.0))
        return;
    // Capped before the comparison, so 120 at a current 100 is no change and starts no write.
    volume = std::min(volume, 100.0);
    if (volume == m_volume)
        return;
    setVolume(volume);
    m_saveTimer.start();
}

void VolumeSettings::flush()
{
    // The running timer is the only mark of an unsaved change. It is stopped before writing so
    // that its timeout does not write again.
    if (!m_saveTimer.isActive())
        return;
    m_saveTimer.stop();
    write();
}

void VolumeSettings::setVolume(double volume)
{
    if (volume == m_volume)
        return;
    // Set before the signal, so listeners that read volume() get the new value.
    m_volume = volume;
    emit volumeChanged();
}

void VolumeSettings::write()
{
    // ordered_json keeps the key order and writes a whole number as a real ("100.0").
    const nlohmann::ordered_json document = {{"version", 1}, {"volume", m_volume}};
    const std::string text = document.dump();
    // A failed write is only logged; the value stays in memory and is tried again after the next
    // change.
    if (const std::optional<QString> error =
            AtomicFile::write(filePath(), QByteArray::fromStdString(text)))
        qCDebug(lcVolume).noquote() << "Failed to write volume settings: " + *error;
}
