/*
 * Paints an SVG in one colour: each paint loads the file, renders it into a transparent layer,
 * tints the layer and draws it on the item. A new source or colour only schedules that paint
 * through update().
 */
#include "shared/widgets/tinted_icon.h"

#include <QPainter>
#include <QQuickWindow>
#include <QSvgRenderer>
#include <QtMath>

namespace {
QString resourcePath(const QString &source)
{
    // QSvgRenderer opens resources by ":/" path, not by URL: "qrc:/a.svg" becomes ":/a.svg".
    if (source.startsWith(u":/") || source.startsWith(u"qrc:/"))
        return source.startsWith(u"qrc") ? source.mid(3) : source;
    return QStringLiteral(":/") + source;
}
} // namespace

TintedIcon::TintedIcon(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

void TintedIcon::setSource(const QString &source)
{
    if (m_source == source)
        return;
    m_source = source;
    emit sourceChanged();
    update();
}

void TintedIcon::setColor(const QColor &color)
{
    if (m_color == color)
        return;
    m_color = color;
    emit colorChanged();
    update();
}

void TintedIcon::paint(QPainter *painter)
{
    if (m_source.isEmpty() || width() <= 0 || height() <= 0)
        return;
    QSvgRenderer renderer(resourcePath(m_source));
    if (!renderer.isValid())
        return;
    const qreal ratio = window() ? window()->effectiveDevicePixelRatio() : 1.0;
    // Rounded up to whole device pixels so that no edge is lost: 15 units at ratio 1.5 need 22.5,
    // so 23.
    QImage layer(QSize(qCeil(width() * ratio), qCeil(height() * ratio)), QImage::Format_ARGB32_Premultiplied);
    layer.setDevicePixelRatio(ratio);
    layer.fill(Qt::transparent);
    {
        QPainter icon(&layer);
        icon.setRenderHint(QPainter::Antialiasing);
        renderer.render(&icon, QRectF(0, 0, width(), height()));
        // SourceIn keeps the alpha already in the layer and replaces its colour, so smooth edges
        // survive the tint.
        icon.setCompositionMode(QPainter::CompositionMode_SourceIn);
        icon.fillRect(QRectF(0, 0, width(), height()), m_color);
    }
    painter->drawImage(QRectF(0, 0, width(), height()), layer);
}
