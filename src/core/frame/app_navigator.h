#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

class QJSEngine;
class QQmlEngine;

// The application's screen below the title bar. Sign-in and log-out replace it; the frame
// swaps the screens with a 300 ms fade.
class AppNavigator : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(Screen screen READ screen NOTIFY screenChanged)
public:
    enum Screen { Auth, Dashboard };
    Q_ENUM(Screen)

    static AppNavigator &instance();
    static AppNavigator *create(QQmlEngine *, QJSEngine *);

    Screen screen() const { return m_screen; }
    // The first screen, before the frame is built.
    void setInitialScreen(Screen screen) { m_screen = screen; }
    Q_INVOKABLE void replaceScreen(AppNavigator::Screen screen);

signals:
    void screenChanged();

private:
    friend class AppServices;
    AppNavigator() = default;
    Screen m_screen = Screen::Auth;
};
