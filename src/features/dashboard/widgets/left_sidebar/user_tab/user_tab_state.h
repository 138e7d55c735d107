#pragma once

#include <QJSValue>
#include <QObject>
#include <QPointer>
#include <QQmlComponent>
#include <QQuickItem>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include "core/frame/services/early_key_dispatcher.h"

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
    // The dashboard's log-out: a function whose promise ends when the sign-in screen is shown.
    Q_PROPERTY(QJSValue logOut READ logOut WRITE setLogOut NOTIFY inputsChanged)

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
    QJSValue logOut() const { return m_logOut; }
    void setLogOut(const QJSValue &logOut);
    // username + "#" + identifier.
    QString fullName() const { return m_username + QLatin1Char('#') + m_identifier; }

    Q_INVOKABLE void showMenu();
    Q_INVOKABLE void hideMenu();
    // "Copy Username": hides the menu, then puts the full name on the clipboard.
    Q_INVOKABLE void copyUsername();
    // Runs the log-out and gives what it returned (its promise), undefined when there is none.
    Q_INVOKABLE QJSValue runLogOut();

signals:
    void inputsChanged();
    void menuOpenChanged();
    // The dashboard refetches the user record and rebuilds.
    void userInfoRefreshRequested();
    // The dashboard's avatar source becomes this local path ("" for none).
    void profilePictureChangeRequested(const QString &source);

private:
    bool handleKeyEvent(const QKeyEvent &event);
    void removeKeyHandler();

    QPointer<QQmlComponent> m_menuComponent;
    QPointer<QQuickItem> m_target;
    QString m_username;
    QString m_identifier;
    QJSValue m_logOut;
    // The open menu and its controller, a child of the entry; a closing entry stays a child
    // of this until its animation has ended.
    QPointer<QQuickItem> m_entry;
    QPointer<AnimationController> m_controller;
    EarlyKeyDispatcher::Id m_keyHandler = 0;
};
