#pragma once

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <optional>

#include "features/dashboard/screens/selected_server_state.h"
#include "features/dashboard/services/dashboard/server_dashboard_records.h"
#include "features/dashboard/utils/storage_bar/storage_bar_layout.h"


// What the storage footer of the right sidebar shows of the selected server's storage: the
// figure "used / capacity", the bar's pills and the hover breakdown. Without storage data every
// figure counts as 0 and the capacity reads "-".
class ServerStorageTabState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(SelectedServerState *server READ server WRITE setServer NOTIFY serverChanged)
    Q_PROPERTY(QString figureText READ figureText NOTIFY storageChanged)
    // Each {colour, start, end}, the bar's fractions, in the order videos, images, audio, reserved.
    Q_PROPERTY(QVariantList pills READ pills NOTIFY storageChanged)
    Q_PROPERTY(QString videosText READ videosText NOTIFY storageChanged)
    Q_PROPERTY(QString imagesText READ imagesText NOTIFY storageChanged)
    Q_PROPERTY(QString audioText READ audioText NOTIFY storageChanged)
    // The "Uploading" row shows only while uploads hold a reservation.
    Q_PROPERTY(bool showsUploading READ showsUploading NOTIFY storageChanged)
    Q_PROPERTY(QString uploadingText READ uploadingText NOTIFY storageChanged)

public:
    using QObject::QObject;

    SelectedServerState *server() const { return m_server; }
    void setServer(SelectedServerState *server);

    QString figureText() const;
    QVariantList pills() const;
    QString videosText() const;
    QString imagesText() const;
    QString audioText() const;
    bool showsUploading() const { return data().reservedCount > 0; }
    QString uploadingText() const;

    // Bytes in " B" below 1 KiB, else KiB or MiB with one decimal and GiB with two, a unit
    // taken only from its exact power of 1024 on, ties rounded up; integer arithmetic only.
    static QString formatBytes(qint64 bytes);
    // count + " " + label + " - " + the bytes.
    static QString breakdownText(qint64 count, const QString &label, qint64 bytes);
    // What the footer shows of `storage` (none: without data).
    static QString figureTextFor(const std::optional<GetServerStorageData> &storage);
    static QList<StorageBarPill> pillsFor(const std::optional<GetServerStorageData> &storage);
    // The breakdown's rows, the "Uploading" one only while the reserved count is above 0.
    static QStringList breakdownFor(const std::optional<GetServerStorageData> &storage);
    // The usable width of a bar of `width` for `pills` pills with 1 px between neighbours, and
    // where pill `index` starts and how wide it is.
    Q_INVOKABLE double pillX(double start, int index, int pills, double width) const;
    Q_INVOKABLE double pillWidth(double start, double end, int pills, double width) const;

signals:
    void serverChanged();
    void storageChanged();

private:
    std::optional<GetServerStorageData> shown() const;
    GetServerStorageData data() const { return shown().value_or(GetServerStorageData()); }

    QPointer<SelectedServerState> m_server;
    QMetaObject::Connection m_storageConnection;
    QMetaObject::Connection m_loadingConnection;
};
