#pragma once

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>
#include <qcorotask.h>

class SelectedServerState;

// The navigation bar's refresh: one reload of the selected server's data at a time, keeping
// what is shown. `refreshing` drives the icon's turns; a press while it is set does nothing.
class ServerMediaNavigationBarState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(SelectedServerState *server READ server WRITE setServer NOTIFY serverChanged)
    Q_PROPERTY(bool refreshing READ refreshing NOTIFY refreshingChanged)

public:
    using QObject::QObject;

    SelectedServerState *server() const { return m_server; }
    void setServer(SelectedServerState *server);
    bool refreshing() const { return m_isRefreshing; }

    Q_INVOKABLE void refresh();

signals:
    void serverChanged();
    void refreshingChanged();

private:
    QCoro::Task<void> runRefresh();
    void setRefreshing(bool refreshing);

    QPointer<SelectedServerState> m_server;
    bool m_isRefreshing = false;
};
