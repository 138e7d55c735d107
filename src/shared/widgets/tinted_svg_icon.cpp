/*
 * Draws a tinted SVG as a scene graph node whose texture comes from TintedIconTextures and may be
 * shared with other icons. The setters only store a value and ask for an update; updatePaintNode
 * then looks up the texture and creates, changes or removes the node.
 */
#include "shared/widgets/tinted_svg_icon.h"

#include "shared/widgets/texture_holding_node.h"
#include "shared/widgets/tinted_icon_textures.h"

#include <QQuickWindow>
#include <QSGImageNode>
#include <QSGTexture>
#include <QUrl>

namespace {

// Turns a URL or asset name into a path: "qrc:/a.svg" gives ":/a.svg" and "assets/a.svg" gives
// ":/assets/a.svg". Other text is taken as a path already.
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

// Holds its icon's shared texture for as long as it draws it.
using IconNode = TextureHoldingNode<std::shared_ptr<QSGTexture>>;

} // namespace

TintedSvgIcon::TintedSvgIcon(QQuickItem *parent) : QQuickItem(parent)
{
    // Without this flag the scene graph does not call updatePaintNode.
    setFlag(ItemHasContents);
}

void TintedSvgIcon::setSource(const QString &source)
{
    if (m_source == source)
        return;
    m_source = source;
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

QSGNode *TintedSvgIcon::updatePaintNode(QSGNode *old, UpdatePaintNodeData *)
{
    auto *node = static_cast<IconNode *>(old);
    const qreal ratio = window()->effectiveDevicePixelRatio();
    const QSizeF drawn = size() * ratio;
    std::shared_ptr<QSGTexture> texture;
    if (!drawn.toSize().isEmpty() && !m_source.isEmpty())
        texture = TintedIconTextures::get(window(), resourcePath(m_source), drawn, m_colour);
    // With no size, source or valid SVG the old node goes, and its hold on the texture with it.
    // Deleting null does nothing.
    if (!texture) {
        delete node;
        return nullptr;
    }
    if (!node) {
        node = new IconNode;
        node->image = window()->createImageNode();
        node->image->setFiltering(QSGTexture::Linear);
        node->appendChildNode(node->image);
    }
    // The image node turns to the new texture first; the assignment after it may release the last
    // hold on the old one.
    if (node->texture != texture) {
        node->image->setTexture(texture.get());
        node->texture = std::move(texture);
    }
    // Drawn at the texture's size, as a painted item draws its own: whole device pixels.
    node->image->setRect(QRectF(QPointF(0, 0), QSizeF(drawn.toSize()) / ratio));
    return node;
}
