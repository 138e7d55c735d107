#pragma once

#include <QColor>
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

#include "shared/utils/eyedropper_picture.h"

// The eyedropper overlay's state: the frozen picture of the window, where the pointer is (in
// the overlay's own coordinates for drawing, in window coordinates for sampling) and the
// colour under it. Window positions are sampled through the capture boundary, so the picked
// pixel is the one drawn under the pointer whatever the zoom.
class EyedropperOverlayState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by EyedropperOverlay.start")
    Q_PROPERTY(bool hasPosition READ hasPosition NOTIFY positionChanged)
    Q_PROPERTY(QPointF overlayPosition READ overlayPosition NOTIFY positionChanged)
    Q_PROPERTY(QPointF windowPosition READ windowPosition NOTIFY positionChanged)
    Q_PROPERTY(QColor colour READ colour NOTIFY positionChanged)
    Q_PROPERTY(QString hexLabel READ hexLabel NOTIFY positionChanged)

public:
    EyedropperOverlayState(EyedropperPicture picture, QQuickItem *boundary, QPointF startPosition,
                           QObject *parent = nullptr);

    const EyedropperPicture &picture() const { return m_picture; }
    bool hasPosition() const { return m_hasPosition; }
    QPointF overlayPosition() const { return m_overlayPosition; }
    QPointF windowPosition() const { return m_windowPosition; }
    QColor colour() const;
    QString hexLabel() const { return EyedropperPicture::hexLabel(colour()); }
    // Column and row of the picture under the window position.
    QPoint cell() const;

    Q_INVOKABLE void moveTo(QPointF overlayPosition, QPointF windowPosition);
    Q_INVOKABLE void pick();
    Q_INVOKABLE void cancel();
    Q_INVOKABLE qreal labelTop(qreal pointerY, qreal boxHeight, qreal overlayHeight) const
    {
        return EyedropperPicture::labelTop(pointerY, boxHeight, overlayHeight);
    }

signals:
    void positionChanged();
    void picked(const QColor &colour);
    void cancelled();

private:
    QPointF inBoundary(QPointF windowPosition) const;

    EyedropperPicture m_picture;
    QPointer<QQuickItem> m_boundary;
    bool m_hasPosition = false;
    QPointF m_overlayPosition;
    QPointF m_windowPosition;
};
