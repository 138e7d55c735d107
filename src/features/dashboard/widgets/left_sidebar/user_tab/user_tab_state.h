#pragma once

#include <QObject>
#include <QPointer>
#include <QQmlComponent>
#include <QQuickItem>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include "shared/services/early_key_dispatcher.h"
#include "features/dashboard/screens/dashboard_screen_state.h"
#include "features/dashboard/widgets/central_menu/central_menu_state.h"

class AnimationController;
class QKeyEvent;

// The user tab's pop-up menu ("Copy Username"): open exactly while its overlay entry exists.
// Opening makes the entry from `menuComponent` in the frame's overlay host with a fresh
// 300 ms animation, an Escape handler and an OpenMenus entry; hiding drops all three at once
// and removes the entry when the reverse animation has ended, so a new menu may open meanwhile.
// Destroying the state removes everything at once.
class UserTabState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    // Made with the required properties `tabState`, `controller` and `target`.
    Q_PROPERTY(QQmlComponent *menuComponent READ menuComponent WRITE setMenuComponent NOTIFY inputsChanged)
    // The tab's rectangle, which the menu follows.
    Q_PROPERTY(QQuickItem *target READ target WRITE setTarget NOTIFY inputsChanged)
    Q_PROPERTY(QString username READ username WRITE setUsername NOTIFY inputsChanged)
    Q_PROPERTY(QString identifier READ identifier WRITE setIdentifier NOTIFY inputsChanged)
    Q_PROPERTY(bool menuOpen READ menuOpen NOTIFY menuOpenChanged)
    // The dashboard whose log-out "Log Out" runs; null for a tab shown on its own.
    Q_PROPERTY(DashboardScreenState *dashboard READ dashboard WRITE setDashboard NOTIFY inputsChanged)

public:
    explicit UserTabState(QObject *parent = nullptr);
    ~UserTabState() override;

    QQmlComponent *menuComponent() const { return m_menuComponent; }
    void setMenuComponent(QQmlComponent *component);
    QQuickItem *target() const { return m_target; }
    void setTarget(QQuickItem *target);
    QString username() const { return m_username; }
    void setUsername(const QString &username);
    QString identifier() const { return m_identifier; }
    void setIdentifier(const QString &identifier);
    bool menuOpen() const { return m_entry != nullptr; }
    DashboardScreenState *dashboard() const { return m_dashboard; }
    void setDashboard(DashboardScreenState *dashboard);
    // username + "#" + identifier.
    QString fullName() const { return m_username + QLatin1Char('#') + m_identifier; }

    Q_INVOKABLE void showMenu();
    Q_INVOKABLE void hideMenu();
    // "Copy Username": hides the menu, then puts the full name on the clipboard.
    Q_INVOKABLE void copyUsername();
    // "Log Out": asks in `menu`, whose "Yes" awaits the dashboard's log-out. No menu, nothing.
    Q_INVOKABLE void confirmLogOut(CentralMenuState *menu);

signals:
    void inputsChanged();
    void menuOpenChanged();
    // The dashboard refetches the user record and rebuilds.
    void userInfoRefresh();
    // The dashboard's avatar source becomes this local path ("" for none).
    void profilePictureChanged(const QString &source);

private:
    bool handleKeyEvent(const QKeyEvent &event);
    void removeKeyHandler();

    QPointer<QQmlComponent> m_menuComponent;
    QPointer<QQuickItem> m_target;
    QString m_username;
    QString m_identifier;
    QPointer<DashboardScreenState> m_dashboard;
    // The open menu and its controller, a child of the entry; a closing entry stays a child
    // of this until its animation has ended.
    QPointer<QQuickItem> m_entry;
    QPointer<AnimationController> m_controller;
    EarlyKeyRegistration m_keyHandler;
};
