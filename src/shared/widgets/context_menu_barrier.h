#pragma once

#include <QHash>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

#include "shared/services/early_key_dispatcher.h"

class QKeyEvent;

// The invisible layer under an open context menu. The opener puts it over the whole overlay
// host, in the same entry as the menu and below it, and removes the entry in `onDismiss`.
// It takes every pointer event that lands on it, so nothing beneath is pressed, scrolled or
// hovered while the menu is open. Releasing a press on it dismisses the menu; a right click is
// then replayed after the next frame, when the menu is gone, so that right-clicking another
// item opens that item's menu in the same gesture. With `dismissOnEscape` it also takes Escape
// ahead of the focused view. While it exists, OpenMenus can close it (zoom change, new dialog).
class ContextMenuBarrier : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool dismissOnEscape READ dismissOnEscape WRITE setDismissOnEscape NOTIFY dismissOnEscapeChanged)
public:
    explicit ContextMenuBarrier(QQuickItem *parent = nullptr);
    ~ContextMenuBarrier() override;

    bool dismissOnEscape() const { return m_dismissOnEscape; }
    void setDismissOnEscape(bool dismiss);

signals:
    // Emitted once over the barrier's life, whichever way the menu is closed.
    void dismiss();
    void dismissOnEscapeChanged();

protected:
    void componentComplete() override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseUngrabEvent() override;
    void wheelEvent(QWheelEvent *event) override;
    void hoverEnterEvent(QHoverEvent *event) override;
    void hoverMoveEvent(QHoverEvent *event) override;
    void hoverLeaveEvent(QHoverEvent *event) override;

private:
    // True when this call ran `dismiss`.
    bool dismissOnce();
    bool handleKeyEvent(QKeyEvent &event);
    void updateKeyHandler();
    void replayRightClick(const QMouseEvent &release);

    bool m_dismissOnEscape = false;
    bool m_dismissed = false;
    // Buttons held at each pointer's press, by pointer id.
    QHash<int, Qt::MouseButtons> m_pressedButtons;
    EarlyKeyRegistration m_keyHandler;
};
