#pragma once

#include <QImage>
#include <QObject>
#include <QtQml/qqmlregistration.h>

// The frame an image view is drawing, for views that show it elsewhere; a null image while the
// view holds none.
class GifFrameNotifier : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(QImage frame READ frame WRITE setFrame NOTIFY frameChanged)

public:
    using QObject::QObject;

    QImage frame() const { return m_frame; }
    // Frames are told apart by their pixels' identity, not by comparing the pixels.
    void setFrame(const QImage &frame);

signals:
    void frameChanged();

private:
    QImage m_frame;
};
