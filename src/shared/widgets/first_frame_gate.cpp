/*
 * Waits for one frame swap of the window the item is in, then stays open for good. Moving to
 * another window before that moves the wait there.
 */
#include "shared/widgets/first_frame_gate.h"

#include <QQuickWindow>

FirstFrameGate::FirstFrameGate(QQuickItem *parent) : QQuickItem(parent) {}

void FirstFrameGate::itemChange(ItemChange change, const ItemChangeData &value)
{
    QQuickItem::itemChange(change, value);
    if (change == ItemSceneChange)
        watch(value.window);
}

void FirstFrameGate::watch(QQuickWindow *window)
{
    if (m_open || window == m_watched)
        return;
    disconnect(m_swap);
    m_watched = window;
    if (!window)
        return;
    // The window swaps on its render thread; the gate opens on its own.
    m_swap = connect(window, &QQuickWindow::frameSwapped, this, &FirstFrameGate::openNow, Qt::QueuedConnection);
    window->update();
}

void FirstFrameGate::openNow()
{
    // A swap queued before the disconnect can still arrive, so a second call must do nothing.
    if (m_open)
        return;
    disconnect(m_swap);
    m_open = true;
    emit openChanged();
}
