#pragma once

#include <QColor>
#include <QSizeF>
#include <QString>

#include <memory>

class QQuickWindow;
class QSGTexture;

// The textures of tinted SVG icons, one per window, file, pixel size and colour while any node
// holds it; the last holder's release deletes it. Used from the window's render thread.
class TintedIconTextures
{
public:
    // The texture of an icon `size` device pixels large, in whole pixels, made on first use;
    // null when the file is not a valid SVG.
    static std::shared_ptr<QSGTexture> get(QQuickWindow *window, const QString &path, QSizeF size, QColor colour);
};
