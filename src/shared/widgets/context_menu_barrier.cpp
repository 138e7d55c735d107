#include "shared/widgets/context_menu_barrier.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QPointingDevice>
#include <QQuickWindow>

#include "shared/utils/open_menus.h"

ContextMenuBarrier::ContextMenuBarrier(QQuickItem *parent) : QQuickItem(parent)
{
    setAcceptedMouseButtons(Qt::AllButtons);
    setAcceptHoverEvents(true);
    // Without a cursor of its own the one of the item beneath would show through.
    setCursor(Qt::ArrowCursor);
    OpenMenus::add(this, [this] { dismissOnce(); });
}

ContextMenuBarrier::~ContextMenuBarrier()
{
    OpenMenus::remove(this);
}

void ContextMenuBarrier::setDismissOnEscape(bool dismiss)
{
    if (m_dismissOnEscape == dismiss)
        return;
    m_dismissOnEscape = dismiss;
    updateKeyHandler();
    emit dismissOnEscapeChanged();
}

void ContextMenuBarrier::componentComplete()
{
    QQuickItem::componentComplete();
    updateKeyHandler();
}

void ContextMenuBarrier::updateKeyHandler()
{
    const bool wanted = m_dismissOnEscape && isComponentComplete();
    if (wanted == bool(m_keyHandler))
        return;
    if (wanted)
        m_keyHandler = EarlyKeyRegistration(EarlyKeyDispatcher::instance(), [this](QKeyEvent &event) { return handleKeyEvent(event); });
    else
        m_keyHandler.reset();
}

bool ContextMenuBarrier::dismissOnce()
{
    if (m_dismissed)
        return false;
    m_dismissed = true;
    emit dismiss();
    return true;
}

bool ContextMenuBarrier::handleKeyEvent(QKeyEvent &event)
{
    if (event.key() != Qt::Key_Escape)
        return false;
    // Repeats and the release are taken too, so holding Escape closes this menu only.
    if (event.type() == QEvent::KeyPress && !event.isAutoRepeat())
        dismissOnce();
    return true;
}

void ContextMenuBarrier::mousePressEvent(QMouseEvent *event)
{
    m_pressedButtons.insert(event->point(0).id(), event->buttons());
    event->accept();
}

void ContextMenuBarrier::mouseMoveEvent(QMouseEvent *event)
{
    event->accept();
}

void ContextMenuBarrier::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
    // The pointer is up only when its last button is.
    if (event->buttons() != Qt::NoButton)
        return;
    const Qt::MouseButtons pressed = m_pressedButtons.take(event->point(0).id());
    // Only the release that closed the menu replays: one arriving on a barrier that is already
    // dismissed (a replayed click that found it still there) must not replay again.
    if (dismissOnce() && pressed.testFlag(Qt::RightButton))
        replayRightClick(*event);
}

void ContextMenuBarrier::mouseUngrabEvent()
{
    // The press was cancelled; a mouse has one pointer and touches arrive as mouse events.
    m_pressedButtons.clear();
}

void ContextMenuBarrier::wheelEvent(QWheelEvent *event)
{
    event->accept();
}

void ContextMenuBarrier::hoverEnterEvent(QHoverEvent *event)
{
    event->accept();
}

void ContextMenuBarrier::hoverMoveEvent(QHoverEvent *event)
{
    event->accept();
}

void ContextMenuBarrier::hoverLeaveEvent(QHoverEvent *event)
{
    event->accept();
}

void ContextMenuBarrier::replayRightClick(const QMouseEvent &release)
{
    QQuickWindow *target = window();
    if (!target)
        return;
    const QPointF scenePosition = release.scenePosition();
    const QPointF globalPosition = release.globalPosition();
    const quint64 timestamp = release.timestamp();
    const Qt::KeyboardModifiers modifiers = release.modifiers();
    const QPointer<const QPointingDevice> device(release.pointingDevice());

    // The barrier is gone by then, so the replay belongs to the window. The frame's signal may
    // come from the render thread: the queued call brings it back to this one.
    auto *pending = new QObject(target);
    connect(
        target, &QQuickWindow::frameSwapped, pending,
        [=] {
            const QPointingDevice *from = device ? device.data() : QPointingDevice::primaryPointingDevice();
            QMouseEvent press(QEvent::MouseButtonPress, scenePosition, scenePosition, globalPosition, Qt::RightButton,
                              Qt::RightButton, modifiers, from);
            press.setTimestamp(timestamp);
            QCoreApplication::sendEvent(target, &press);
            QMouseEvent up(QEvent::MouseButtonRelease, scenePosition, scenePosition, globalPosition, Qt::RightButton,
                           Qt::NoButton, modifiers, from);
            up.setTimestamp(timestamp);
            QCoreApplication::sendEvent(target, &up);
            pending->deleteLater();
        },
        Qt::ConnectionType(Qt::QueuedConnection | Qt::SingleShotConnection));
    target->update();
}
