#pragma once

#include <QJSValue>
#include <QObject>
#include <QQuickItem>
#include <QString>
#include <QtQml/qqmlregistration.h>

// What one upload dialog was opened with: the server and the caller's two actions.
class ServerMediaUploadRequest : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by ServerMediaUploadMenu.showServerMediaUploadMenu")
    Q_PROPERTY(QString serverId READ serverId CONSTANT)
    Q_PROPERTY(QJSValue uploadedAction READ uploadedAction CONSTANT)
    Q_PROPERTY(QJSValue storageChangedAction READ storageChangedAction CONSTANT)

public:
    ServerMediaUploadRequest(QString serverId, QJSValue uploaded, QJSValue storageChanged)
        : m_serverId(std::move(serverId)), m_uploaded(std::move(uploaded)), m_storageChanged(std::move(storageChanged))
    {
    }

    QString serverId() const { return m_serverId; }
    QJSValue uploadedAction() const { return m_uploaded; }
    QJSValue storageChangedAction() const { return m_storageChanged; }

private:
    QString m_serverId;
    QJSValue m_uploaded;
    QJSValue m_storageChanged;
};

// Opens a server's upload dialog over the window. `uploaded(mediaContext, mediaId)` is called,
// after the dialog has closed, once the API has verified an upload; `storageChanged()` whenever
// the server's storage use changed, also after the dialog is gone. `opened` follows each
// dialog put on the page stack.
class ServerMediaUploadMenu : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    Q_INVOKABLE void showServerMediaUploadMenu(QQuickItem *place, const QString &serverId, const QJSValue &uploaded,
                          const QJSValue &storageChanged);

signals:
    void opened(QQuickItem *place, const QString &serverId, const QJSValue &uploaded, const QJSValue &storageChanged);
};
