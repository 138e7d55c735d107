#pragma once

#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

#include <functional>

#include "shared/services/early_key_dispatcher.h"
#include "features/dashboard/screens/dashboard_screen_state.h"

class QKeyEvent;

// One opening of the add-server dialog: its four flags, its page and its route on the frame's
// page stack, and its Escape handler, which takes every Escape while the dialog is open and
// closes the dialog on a press while no create or join runs. It lives as long as its route.
class AddServerDialog : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Opened by DashboardScreenState::showAddServerMenu")
    Q_PROPERTY(DashboardScreenState *dashboard READ dashboard CONSTANT)
    Q_PROPERTY(bool createValid READ createValid WRITE setCreateValid NOTIFY changed)
    Q_PROPERTY(bool joinValid READ joinValid WRITE setJoinValid NOTIFY changed)
    Q_PROPERTY(bool creating READ creating NOTIFY changed)
    Q_PROPERTY(bool joining READ joining NOTIFY changed)

public:
    ~AddServerDialog() override;

    // Pushes the dialog over the whole window; `closed` runs once its route has gone by any
    // way. Null when there is no page stack to open it on.
    static AddServerDialog *open(DashboardScreenState *dashboard, std::function<void()> closed);

    DashboardScreenState *dashboard() const { return m_dashboard; }
    bool createValid() const { return m_createValid; }
    void setCreateValid(bool valid);
    bool joinValid() const { return m_joinValid; }
    void setJoinValid(bool valid);
    bool creating() const { return m_creating; }
    void setCreating(bool creating);
    bool joining() const { return m_joining; }
    void setJoining(bool joining);

    // Closes this dialog's own route, and only while it is open; never another route.
    void close();

    Q_INVOKABLE void pageBuilt(QQuickItem *page);
    Q_INVOKABLE void create();
    Q_INVOKABLE void join();

signals:
    void changed();

private slots:
    void removeKeyHandler();

private:
    explicit AddServerDialog(DashboardScreenState *dashboard);
    bool handleKeyEvent(const QKeyEvent &event);
    bool isOpen() const;
    void setFlag(bool &flag, bool value);

    QPointer<DashboardScreenState> m_dashboard;
    QPointer<QObject> m_route;
    QPointer<QQuickItem> m_page;
    EarlyKeyRegistration m_keyHandler;
    bool m_createValid = false;
    bool m_joinValid = false;
    bool m_creating = false;
    bool m_joining = false;
};
