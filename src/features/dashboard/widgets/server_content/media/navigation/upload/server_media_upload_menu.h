#pragma once

#include <QJSValue>
#include <QObject>
#include <QQuickItem>
#include <QString>
#include <QtQml/qqmlregistration.h>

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

    Q_INVOKABLE void show(QQuickItem *place, const QString &serverId, const QJSValue &uploaded,
                          const QJSValue &storageChanged);

signals:
    void opened(QQuickItem *place, const QString &serverId, const QJSValue &uploaded, const QJSValue &storageChanged);
};
