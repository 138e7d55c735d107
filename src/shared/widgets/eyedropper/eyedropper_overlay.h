#pragma once

#include <QColor>
#include <QCoroTask>
#include <QJSValue>
#include <QObject>
#include <QPointF>
#include <QtQml/qqmlregistration.h>

#include <functional>

class QJSEngine;
class QQmlEngine;
class QQuickItem;

// Picks a colour from anything visible in the window: freezes the content of the frame's
// capture boundary at one pixel per logical pixel, covers the window with a loupe under the
// hidden cursor and hands the colour under the pointer to the caller on a left click. A right
// click or Escape ends it without a colour. While it is shown `isActive` is set, so that the
// click or key press that ends it does not also close the menus beneath.
class EyedropperOverlay : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool isActive READ isActive NOTIFY isActiveChanged)

public:
    using ColourCallback = std::function<void(const QColor &)>;

    static EyedropperOverlay &instance();
    static EyedropperOverlay *create(QQmlEngine *, QJSEngine *);

    // The frame's capture boundary, which encloses the whole window content.
    static QQuickItem *appRepaintBoundary();
    static bool isActive() { return instance().m_active; }

    // Completes once the overlay is shown, or when nothing was shown (no boundary, nothing
    // captured, the calling view gone). The colour arrives later through the callback.
    static QCoro::Task<void> start(QQuickItem *context, QPointF windowPosition, ColourCallback onColour);
    // The same for QML callers; onColour is a function taking the colour.
    Q_INVOKABLE void start(QQuickItem *context, QPointF windowPosition, const QJSValue &onColour);

signals:
    void isActiveChanged();

private:
    friend class EyedropperSession;
    friend class AppServices;
    EyedropperOverlay() = default;
    void setActive(bool active);

    bool m_active = false;
};
