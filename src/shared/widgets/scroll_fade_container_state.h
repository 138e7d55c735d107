#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

// Whether a vertically scrolling view has content beyond its top and bottom edges. A change is
// applied after the current frame and only when a boundary is crossed, so scrolling does not
// rebuild the container on every step.
class ScrollFadeContainerState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool contentAbove READ contentAbove NOTIFY flagsChanged)
    Q_PROPERTY(bool contentBelow READ contentBelow NOTIFY flagsChanged)

public:
    using QObject::QObject;

    bool contentAbove() const { return m_above; }
    bool contentBelow() const { return m_below; }

    // The metrics of the nearest scrolling view; horizontal views are ignored.
    Q_INVOKABLE void updateScrollState(qreal position, qreal minExtent, qreal maxExtent, bool vertical = true);

signals:
    void flagsChanged();

private:
    bool m_above = false;
    bool m_below = false;
};
