/*
 * Maps positions to pixels of a captured RGBA buffer and places and words the label; a position
 * off the picture picks an edge pixel.
 */
#include "shared/utils/eyedropper_picture.h"

#include <cmath>

EyedropperPicture::EyedropperPicture(int width, int height, QByteArray rgba, QSizeF boundarySize)
    : m_width(width), m_height(height), m_rgba(std::move(rgba)), m_boundarySize(boundarySize)
{
    // A buffer too short for its stated size makes the picture empty, so pixel() returns black
    // instead of reading past the end.
    if (m_rgba.size() < qsizetype(width) * height * 4)
        m_width = m_height = 0;
}

int EyedropperPicture::columnAt(qreal x) const
{
    if (m_boundarySize.width() <= 0)
        return 0;
    // With a boundary 200 wide and 400 columns, x = 10.3 gives 20.6 and so column 21.
    return qBound(0, int(std::round(x / m_boundarySize.width() * m_width)), m_width - 1);
}

int EyedropperPicture::rowAt(qreal y) const
{
    if (m_boundarySize.height() <= 0)
        return 0;
    return qBound(0, int(std::round(y / m_boundarySize.height() * m_height)), m_height - 1);
}

QColor EyedropperPicture::pixel(int column, int row) const
{
    if (isEmpty())
        return QColor(Qt::black);
    const qsizetype at = (qsizetype(qBound(0, row, m_height - 1)) * m_width + qBound(0, column, m_width - 1)) * 4;
    const auto *data = reinterpret_cast<const uchar *>(m_rgba.constData());
    return QColor(data[at], data[at + 1], data[at + 2]);
}

QString EyedropperPicture::hexLabel(const QColor &colour)
{
    return QLatin1Char('#') + colour.name(QColor::HexRgb).mid(1).toUpper();
}

qreal EyedropperPicture::labelTop(qreal pointerY, qreal boxHeight, qreal overlayHeight)
{
    const qreal below = pointerY + 50;
    // With the pointer at 700, a box of 40 and an overlay of 768, 750 + 40 is too low, so the top
    // is 610.
    return below + boxHeight > overlayHeight ? pointerY - 50 - boxHeight : below;
}
