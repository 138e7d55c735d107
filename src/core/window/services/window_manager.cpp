/*
 * Drives one top-level QWindow and reports what happens to it. Commands go straight to the window,
 * and their results come back through eventFilter, which turns the window's events into signals.
 * m_lastState is kept so that one state-change event can be split into separate entered and left
 * signals. attach must come first: until then, and again once the window object is deleted
 * (m_window is a QPointer), queries return false or an empty rectangle and commands do nothing,
 * apart from the signal that destroy emits.
 */
#include "core/window/services/window_manager.h"

#include <QColor>
#include <QGuiApplication>
#include <QScreen>
#include <QWindowStateChangeEvent>

#include "shared/services/app_services.h"

WindowManager &WindowManager::instance()
{
    return AppServices::get<WindowManager>();
}

void WindowManager::attach(QWindow *window)
{
    // Taking the filter off the former window stops its events from arriving here; attaching null
    // does only that and resets the state.
    if (m_window)
        m_window->removeEventFilter(this);
    m_window = window;
    // Starts the comparison from the state the window already has, so a window attached while
    // maximized does not raise maximized() at its next state change.
    m_lastState = window ? window->windowStates() : Qt::WindowNoState;
    if (window)
        window->installEventFilter(this);
}

void WindowManager::prepare(const Options &options)
{
    if (!m_window)
        return;
    m_window->setFlag(Qt::FramelessWindowHint, true);
    m_window->setWindowStates(Qt::WindowNoState);
    m_window->resize(options.size.toSize());
    // Has to follow resize, because centre() works from the window's current size.
    if (options.centre)
        centre();
    m_window->setMinimumSize(options.minimumSize.toSize());
    // A Qt Quick window clears to its "color"; the surface needs an alpha channel to show through.
    QSurfaceFormat format = m_window->requestedFormat();
    format.setAlphaBufferSize(8);
    m_window->setFormat(format);
    // Set by name, so no Qt Quick type is needed here.
    m_window->setProperty("color", QColor(Qt::transparent));
}

void WindowManager::setPosition(const QPointF &topLeft)
{
    if (m_window)
        m_window->setPosition(topLeft.toPoint());
}

void WindowManager::centre()
{
    if (!m_window)
        return;
    QScreen *screen = m_window->screen() ? m_window->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    // An 800 x 600 window on an available area of 1920 x 1040 at 0,0 gets its top left at 560,220.
    QRect frame(QPoint(), m_window->size());
    frame.moveCenter(screen->availableGeometry().center());
    m_window->setPosition(frame.topLeft());
}

void WindowManager::show()
{
    if (m_window)
        m_window->setVisible(true);
}

void WindowManager::hide()
{
    if (m_window)
        m_window->setVisible(false);
}

void WindowManager::focus()
{
    if (m_window)
        m_window->requestActivate();
}

void WindowManager::maximize()
{
    // Clearing the minimized flag in the same call also brings a minimized window back, rather
    // than leaving it maximized but out of sight.
    if (m_window)
        m_window->setWindowStates((m_window->windowStates() & ~Qt::WindowMinimized) | Qt::WindowMaximized);
}

void WindowManager::unmaximize()
{
    if (m_window)
        m_window->setWindowStates(m_window->windowStates() & ~Qt::WindowMaximized);
}

void WindowManager::minimize()
{
    // The other flags stay, so a maximized window that is minimized comes back maximized from
    // restore().
    if (m_window)
        m_window->setWindowStates(m_window->windowStates() | Qt::WindowMinimized);
}

void WindowManager::restore()
{
    if (m_window)
        m_window->setWindowStates(m_window->windowStates() & ~Qt::WindowMinimized);
}

void WindowManager::setFullScreen(bool fullScreen)
{
    if (!m_window)
        return;
    const Qt::WindowStates states = m_window->windowStates();
    // Only the full-screen bit changes, so a window that was maximized before is maximized again
    // on leaving.
    m_window->setWindowStates(fullScreen ? (states | Qt::WindowFullScreen) : (states & ~Qt::WindowFullScreen));
}

bool WindowManager::startDragging()
{
    return m_window && m_window->startSystemMove();
}

bool WindowManager::startResizing(Qt::Edges edges)
{
    return m_window && m_window->startSystemResize(edges);
}

void WindowManager::close()
{
    if (m_window)
        m_window->close();
}

void WindowManager::destroy()
{
    if (m_window) {
        // With the filter off first, events sent during the teardown are not reported as signals.
        m_window->removeEventFilter(this);
        m_window->destroy();
    }
    // Emitted even when there was no window.
    emit windowDestroyed();
}

bool WindowManager::isMaximized() const
{
    return m_window && m_window->windowStates().testFlag(Qt::WindowMaximized);
}

bool WindowManager::isMinimized() const
{
    return m_window && m_window->windowStates().testFlag(Qt::WindowMinimized);
}

bool WindowManager::isFullScreen() const
{
    return m_window && m_window->windowStates().testFlag(Qt::WindowFullScreen);
}

bool WindowManager::isVisible() const
{
    return m_window && m_window->isVisible();
}

QRectF WindowManager::bounds() const
{
    return m_window ? QRectF(m_window->geometry()) : QRectF();
}

QList<QRectF> WindowManager::screenAreas()
{
    QList<QRectF> areas;
    for (QScreen *screen : QGuiApplication::screens())
        areas.append(QRectF(screen->availableGeometry()));
    return areas;
}

bool WindowManager::eventFilter(QObject *watched, QEvent *event)
{
    // Returning false lets an event go on to its receiver, so apart from an intercepted close this
    // filter only observes.
    if (watched != m_window)
        return false;
    switch (event->type()) {
    case QEvent::Move:
        emit moved();
        break;
    case QEvent::Resize:
        emit resized();
        break;
    case QEvent::FocusIn:
        emit focused();
        break;
    case QEvent::FocusOut:
        emit blurred();
        break;
    case QEvent::WindowStateChange: {
        const Qt::WindowStates current = m_window->windowStates();
        onStateChanged(m_lastState, current);
        m_lastState = current;
        break;
    }
    case QEvent::Close:
        // ignore() keeps the window open, and returning true ends delivery here. Without
        // interception the event goes on and the window closes as usual.
        if (m_preventClose) {
            event->ignore();
            emit closeRequested();
            return true;
        }
        break;
    default:
        break;
    }
    return false;
}

// Compares flag by flag, so flags that stay set raise nothing: from maximized to maximized plus
// full screen raises only enteredFullScreen. restored means no longer minimized; leaving the
// maximized state is unmaximized.
void WindowManager::onStateChanged(Qt::WindowStates previous, Qt::WindowStates current)
{
    const auto entered = [&](Qt::WindowState state) { return !previous.testFlag(state) && current.testFlag(state); };
    const auto left = [&](Qt::WindowState state) { return previous.testFlag(state) && !current.testFlag(state); };
    if (entered(Qt::WindowFullScreen))
        emit enteredFullScreen();
    if (left(Qt::WindowFullScreen))
        emit leftFullScreen();
    if (entered(Qt::WindowMaximized))
        emit maximized();
    if (left(Qt::WindowMaximized))
        emit unmaximized();
    if (entered(Qt::WindowMinimized))
        emit minimized();
    if (left(Qt::WindowMinimized))
        emit restored();
}
