#pragma once

#include <QImage>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

// The audio mode's icon: the SVG's shape filled with the looping gradient moved along x by
// `shift` × the icon's width. Only this item repaints as the gradient moves.
class AudioIconPainter : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString source READ source WRITE setSource NOTIFY sourceChanged)
    Q_PROPERTY(qreal shift READ shift WRITE setShift NOTIFY shiftChanged)

public:
    explicit AudioIconPainter(QQuickItem *parent = nullptr);

    QString source() const { return m_source; }
    void setSource(const QString &source);
    qreal shift() const { return m_shift; }
    void setShift(qreal shift);

    void paint(QPainter *painter) override;

signals:
    void sourceChanged();
    void shiftChanged();

private:
    QString m_source;
    qreal m_shift = 0;
    // The icon's shape at the last painted pixel size.
    QImage m_shape;
};
