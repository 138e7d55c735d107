/*
 * Dims everything outside a given rectangle and draws a gradient outline around that rectangle.
 * The setters store a changed value, signal it and ask for a repaint, after which paint() hands
 * the item's size and both values to paintOverlay(). That function is static and reads no item
 * state, so it can draw on any painter given to it.
 */
#include "image_preview_box_painter.h"

#include "features/dashboard/widgets/server_content/media/maximized/image_viewer/utils/image_zoom.h"
#include "shared/utils/app_colours.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

ImagePreviewBoxPainter::ImagePreviewBoxPainter(QQuickItem *parent)
    : QQuickPaintedItem(parent)
    , m_dimColour(AppColours::bgAlpha())
{
}

void ImagePreviewBoxPainter::setViewport(const QRectF &viewport)
{
    if (viewport == m_viewport)
        return;
    m_viewport = viewport;
    emit viewportChanged();
    update();
}

void ImagePreviewBoxPainter::setDimColour(const QColor &colour)
{
    if (colour == m_dimColour)
        return;
    m_dimColour = colour;
    emit dimColourChanged();
    update();
}

void ImagePreviewBoxPainter::paint(QPainter *painter)
{
    paintOverlay(painter, size(), m_viewport, m_dimColour);
}

void ImagePreviewBoxPainter::paintOverlay(QPainter *painter, QSizeF size, const QRectF &viewport, const QColor &dimColour)
{
    const std::optional<QRectF> inner = image_zoom::outlineRect(viewport, size);
    if (!inner)
        return;
    painter->setRenderHint(QPainter::Antialiasing);
    QPainterPath dim;
    // With odd-even filling, the area covered by both rectangles counts as outside the path, so
    // the inner one is left undimmed.
    dim.setFillRule(Qt::OddEvenFill);
    dim.addRect(QRectF(QPointF(0, 0), size));
    dim.addRect(*inner);
    painter->fillPath(dim, dimColour);

    // A square around the rectangle's centre, so the gradient runs at 45° whatever its shape.
    const double half = (inner->width() + inner->height()) / 4;
    // For a 60 × 20 outline half is 20, so the gradient runs from 20 left of and 20 below the
    // centre to 20 right of and 20 above it.
    const QPointF centre = inner->center();
    QLinearGradient gradient(centre + QPointF(-half, half), centre + QPointF(half, -half));
    gradient.setSpread(QGradient::PadSpread);
    gradient.setColorAt(0, AppColours::cyan());
    gradient.setColorAt(0.5, AppColours::magenta());
    gradient.setColorAt(1, AppColours::yellow());
    painter->setPen(QPen(QBrush(gradient), 1));
    painter->setBrush(Qt::NoBrush);
    painter->drawRect(*inner);
}
