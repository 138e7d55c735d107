#pragma once

#include <QByteArray>
#include <QColor>
#include <QPointF>
#include <QSizeF>
#include <QString>

// The frozen look of the window that the eyedropper picks from: unpadded RGBA rows at one pixel
// per logical pixel of the captured boundary.
class EyedropperPicture
{
public:
    EyedropperPicture() = default;
    EyedropperPicture(int width, int height, QByteArray rgba, QSizeF boundarySize);

    int width() const { return m_width; }
    int height() const { return m_height; }
    QSizeF boundarySize() const { return m_boundarySize; }
    bool isEmpty() const { return m_width <= 0 || m_height <= 0; }

    // Column and row of a position in the boundary's logical pixels, rounded half away from zero
    // and clamped to the picture.
    int columnAt(qreal x) const;
    int rowAt(qreal y) const;
    // The pixel at a column and row (each clamped), opaque: the stored alpha is ignored.
    QColor pixel(int column, int row) const;
    QColor colourAt(QPointF position) const { return pixel(columnAt(position.x()), rowAt(position.y())); }

    // "#" and six upper-case hexadecimal digits.
    static QString hexLabel(const QColor &colour);
    // Top of the label box: 50 below the pointer, or its bottom 50 above the pointer when it would
    // reach below the overlay.
    static qreal labelTop(qreal pointerY, qreal boxHeight, qreal overlayHeight);

private:
    int m_width = 0;
    int m_height = 0;
    QByteArray m_rgba;
    QSizeF m_boundarySize;
};
