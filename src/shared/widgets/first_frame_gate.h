#pragma once

#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

// Opens once its window has put a frame on screen, for set-up that would otherwise delay that
// frame and that shows nothing before it anyway. In a window that is already showing, it
// opens with the next frame, which it asks for.
class FirstFrameGate : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool open READ isOpen NOTIFY openChanged)

public:
    explicit FirstFrameGate(QQuickItem *parent = nullptr);

    bool isOpen() const { return m_open; }

signals:
    void openChanged();

protected:
    void itemChange(ItemChange change, const ItemChangeData &value) override;

private:
    void watch(QQuickWindow *window);
    void openNow();

    QPointer<QQuickWindow> m_watched;
    QMetaObject::Connection m_swap;
    bool m_open = false;
};
