#include "shared/widgets/tinted_svg_icon.h"

#include <QPainter>
#include <QQuickWindow>
#include <QSvgRenderer>

namespace {

QString resourcePath(const QString &source)
{
    if (source.startsWith(QLatin1String("qrc:")))
        return source.mid(3);
    if (source.startsWith(QLatin1String("file:")))
        return QUrl(source).toLocalFile();
    if (source.startsWith(QLatin1String("assets/")))
        return QLatin1String(":/") + source;
    return source;
}

} // namespace

TintedSvgIcon::TintedSvgIcon(QQuickItem *parent) : QQuickPaintedItem(parent), m_renderer(new QSvgRenderer)
{
    setAntialiasing(true);
}

TintedSvgIcon::~TintedSvgIcon()
{
    delete m_renderer;
}

void TintedSvgIcon::setSource(const QString &source)
{
    if (m_source == source)
        return;
    m_source = source;
    m_renderer->load(resourcePath(source));
    emit sourceChanged();
    update();
}

void TintedSvgIcon::setColour(const QColor &colour)
{
    if (m_colour == colour)
        return;
    m_colour = colour;
    emit colourChanged();
    update();
}

void TintedSvgIcon::paint(QPainter *painter)
{
    if (!m_renderer->isValid() || width() <= 0 || height() <= 0)
        return;
    const qreal dpr = window() ? window()->effectiveDevicePixelRatio() : 1.0;
    QImage image((QSizeF(width(), height()) * dpr).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter icon(&image);
        icon.setRenderHint(QPainter::Antialiasing);
        m_renderer->render(&icon, QRectF(QPointF(0, 0), image.size()));
        icon.setCompositionMode(QPainter::CompositionMode_SourceIn);
        icon.fillRect(image.rect(), m_colour);
    }
    image.setDevicePixelRatio(dpr);
    painter->drawImage(QRectF(0, 0, width(), height()), image);
}
