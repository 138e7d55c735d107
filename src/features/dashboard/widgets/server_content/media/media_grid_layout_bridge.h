#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

#include "shared/widgets/controlled_gif_image/controlled_gif_image.h"
#include "features/dashboard/widgets/server_content/media/utils/media_grid_layout.h"

// The grid's geometry and the automatic picture fit, for the QML views.
class MediaGridLayoutBridge : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(MediaGridLayout)
    QML_SINGLETON
    // From one column's left edge to the next's.
    Q_PROPERTY(double columnStride READ columnStride CONSTANT)

public:
    using QObject::QObject;

    static double columnStride() { return media_grid_layout::cardWidth + media_grid_layout::spacing; }

    Q_INVOKABLE static int columnCount(double width) { return media_grid_layout::columnCount(width); }
    Q_INVOKABLE static double rowWidth(int columns) { return media_grid_layout::rowWidth(columns); }
    // `explicitFit` below 0 asks for the automatic fit; a picture size with a side below 0 is unknown.
    Q_INVOKABLE static ControlledGifImage::Fit smartFit(int explicitFit, double pictureWidth, double pictureHeight,
                                                        double boxWidth, double boxHeight)
    {
        const std::optional<PictureFit> given = explicitFit < 0 ? std::nullopt : std::optional<PictureFit>(PictureFit(explicitFit));
        const std::optional<QSizeF> picture = pictureWidth < 0 || pictureHeight < 0
            ? std::nullopt
            : std::optional<QSizeF>(QSizeF(pictureWidth, pictureHeight));
        switch (chooseSmartFit(given, picture, QSizeF(boxWidth, boxHeight))) {
        case PictureFit::Cover: return ControlledGifImage::Fit::Cover;
        case PictureFit::Fill: return ControlledGifImage::Fit::Fill;
        case PictureFit::Contain: break;
        }
        return ControlledGifImage::Fit::Contain;
    }
};
