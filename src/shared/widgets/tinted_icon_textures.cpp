#include "shared/widgets/tinted_icon_textures.h"

#include <QHash>
#include <QImage>
#include <QMutex>
#include <QPainter>
#include <QQuickWindow>
#include <QSGTexture>
#include <QSvgRenderer>

namespace {

struct Key
{
    QQuickWindow *window;
    QString path;
    QSizeF size;
    QRgb colour;

    bool operator==(const Key &) const = default;
    friend size_t qHash(const Key &key, size_t seed = 0)
    {
        return qHashMulti(seed, key.window, key.path, key.size.width(), key.size.height(), key.colour);
    }
};

// Windows of their own may render on threads of their own.
QMutex &guard()
{
    static QMutex mutex;
    return mutex;
}

QHash<Key, std::weak_ptr<QSGTexture>> &textures()
{
    static QHash<Key, std::weak_ptr<QSGTexture>> held;
    return held;
}

// The picture at whole pixels, then drawn at the icon's size into a canvas of whole pixels: the
// pixels the icon showed as a painted item of its own.
QImage render(const QString &path, QSizeF size, QColor colour)
{
    QSvgRenderer renderer(path);
    if (!renderer.isValid())
        return {};
    QImage image(size.toSize(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter icon(&image);
        icon.setRenderHint(QPainter::Antialiasing);
        renderer.render(&icon, QRectF(QPointF(0, 0), image.size()));
        icon.setCompositionMode(QPainter::CompositionMode_SourceIn);
        icon.fillRect(image.rect(), colour);
    }
    QImage canvas(size.toSize(), QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    QPainter painter(&canvas);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    painter.drawImage(QRectF(QPointF(0, 0), size), image);
    return canvas;
}

} // namespace

std::shared_ptr<QSGTexture> TintedIconTextures::get(QQuickWindow *window, const QString &path, QSizeF size,
                                                    QColor colour)
{
    const Key key{window, path, size, colour.rgba()};
    QMutexLocker lock(&guard());
    auto &held = textures();
    if (const auto found = held.constFind(key); found != held.cend()) {
        if (std::shared_ptr<QSGTexture> texture = found->lock())
            return texture;
    }
    // Textures whose last icon went (a colour passed by an animation, a closed window) leave no entry.
    held.removeIf([](const auto &entry) { return entry.value().expired(); });
    const QImage image = render(path, size, colour);
    if (image.isNull())
        return nullptr;
    std::shared_ptr<QSGTexture> texture(window->createTextureFromImage(image, QQuickWindow::TextureCanUseAtlas));
    held.insert(key, texture);
    return texture;
}
