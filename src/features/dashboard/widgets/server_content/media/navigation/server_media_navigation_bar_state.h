#pragma once

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>
#include <qcorotask.h>

class DashboardScreenState;

// The navigation bar's refresh: one reload of the selected server's data at a time, keeping
// what is shown. `refreshing` drives the icon's turns; a press while it is set does nothing.
class ServerMediaNavigationBarState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(DashboardScreenState *dashboard READ dashboard WRITE setDashboard NOTIFY dashboardChanged)
    Q_PROPERTY(bool refreshing READ refreshing NOTIFY refreshingChanged)

public:
    using QObject::QObject;

    DashboardScreenState *dashboard() const { return m_dashboard; }
    void setDashboard(DashboardScreenState *dashboard);
    bool refreshing() const { return m_isRefreshing; }

    Q_INVOKABLE void refresh();

signals:
    void dashboardChanged();
    void refreshingChanged();

private:
    QCoro::Task<void> runRefresh();
    void setRefreshing(bool refreshing);

    QPointer<DashboardScreenState> m_dashboard;
    bool m_isRefreshing = false;
};
