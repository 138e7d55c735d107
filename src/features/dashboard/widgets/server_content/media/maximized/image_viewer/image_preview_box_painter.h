#pragma once

#include <QColor>
#include <QQuickPaintedItem>
#include <QRectF>
#include <QtQml/qqmlregistration.h>

// The minimap's overlay: everything outside the visible part dimmed, and the visible part
// outlined 1 px wide in the brand gradient at 45°, the stroke kept inside the minimap. It
// repaints only when the rectangle or the dim colour changes.
class ImagePreviewBoxPainter : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(QRectF viewport READ viewport WRITE setViewport NOTIFY viewportChanged)
    Q_PROPERTY(QColor dimColour READ dimColour WRITE setDimColour NOTIFY dimColourChanged)

public:
    explicit ImagePreviewBoxPainter(QQuickItem *parent = nullptr);

    QRectF viewport() const { return m_viewport; }
    void setViewport(const QRectF &viewport);
    QColor dimColour() const { return m_dimColour; }
    void setDimColour(const QColor &colour);

    void paint(QPainter *painter) override;
    // Draws the overlay of `viewport` on a minimap of `size`.
    static void paintOverlay(QPainter *painter, QSizeF size, const QRectF &viewport, const QColor &dimColour);

signals:
    void viewportChanged();
    void dimColourChanged();

private:
    QRectF m_viewport;
    QColor m_dimColour;
};
