#include "shared/widgets/resource_image.h"

#include <QFileInfo>
#include <QImageReader>
#include <QQuickWindow>
#include <QSGImageNode>

ResourceImage::ResourceImage(QQuickItem *parent) : QQuickItem(parent)
{
    setFlag(ItemHasContents);
}

void ResourceImage::setSource(const QString &source)
{
    if (m_source == source)
        return;
    m_source = source;
    m_dirty = true;
    update();
    emit sourceChanged();
}

void ResourceImage::setSourceSize(const QSize &size)
{
    if (m_sourceSize == size)
        return;
    m_sourceSize = size;
    m_dirty = true;
    update();
    emit sourceSizeChanged();
}

QSGNode *ResourceImage::updatePaintNode(QSGNode *old, UpdatePaintNodeData *)
{
    auto *node = static_cast<QSGImageNode *>(old);
    if (m_dirty) {
        m_dirty = false;
        const QString path = m_source.startsWith(QLatin1String("qrc:")) ? m_source.mid(3) : m_source;
        // Told the format, the reader need not load every image format plugin to ask each.
        QImageReader reader(path, QFileInfo(path).suffix().toLatin1());
        reader.setAutoDetectImageFormat(false);
        if (m_sourceSize.isValid())
            reader.setScaledSize(m_sourceSize);
        const QImage image = reader.read();
        if (image.isNull()) {
            delete node;
            return nullptr;
        }
        if (!node) {
            node = window()->createImageNode();
            node->setOwnsTexture(true);
        }
        // No mipmaps: generating them costs the first frame a render pass of its own (some
        // 90 ms on a software renderer), and linear filtering of a picture read at twice the
        // drawn size already averages each 2 x 2 block.
        node->setTexture(window()->createTextureFromImage(image));
        node->setFiltering(QSGTexture::Linear);
    }
    if (node)
        node->setRect(boundingRect());
    return node;
}
