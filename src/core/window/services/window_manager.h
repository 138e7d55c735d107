#pragma once

#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QSizeF>
#include <QWindow>

#include "shared/services/update/app_window_closer.h"

// The desktop window manager over the one main window: preparation, state changes, queries,
// system move and resize, intercepted close, and the window's events as signals.
class WindowManager : public QObject, public AppWindowCloser
{
    Q_OBJECT
public:
    struct Options
    {
        QSizeF size;
        bool centre = false;
        QSizeF minimumSize;
    };

    static WindowManager &instance();

    // Takes over the window: from here on its events are reported.
    void attach(QWindow *window);
    QWindow *window() const { return m_window; }

    // Hides the system title bar, leaves full screen, maximized and minimized state, sets the
    // size, centres when asked, sets the minimum size and a transparent background.
    void prepare(const Options &options);
    void setPreventClose(bool prevent) { m_preventClose = prevent; }

    void setPosition(const QPointF &topLeft);
    void centre();
    void show();
    void hide();
    void focus();
    void maximize();
    void unmaximize();
    void minimize();
    void restore();
    void setFullScreen(bool fullScreen);
    bool startDragging();
    bool startResizing(Qt::Edges edges);
    // A close request: with closing intercepted it only raises closeRequested.
    void close();
    // Destroys the native window, which ends the application.
    void destroy() override;

    bool isMaximized() const;
    bool isMinimized() const;
    bool isFullScreen() const;
    bool isVisible() const;
    // Left, top, width and height in logical pixels.
    QRectF bounds() const;
    // The available area of every attached screen.
    static QList<QRectF> screenAreas();

signals:
    void moved();
    void resized();
    void maximized();
    void unmaximized();
    void minimized();
    void restored();
    void enteredFullScreen();
    void leftFullScreen();
    void focused();
    void blurred();
    void closeRequested();
    void windowDestroyed();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void onStateChanged(Qt::WindowStates previous, Qt::WindowStates current);

    QPointer<QWindow> m_window;
    bool m_preventClose = false;
    Qt::WindowStates m_lastState = Qt::WindowNoState;
};
