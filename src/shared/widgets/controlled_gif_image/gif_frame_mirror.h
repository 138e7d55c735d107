#pragma once

#include "controlled_gif_image.h"
#include "gif_frame_notifier.h"

#include <QPointer>
#include <QQmlComponent>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

// Shows elsewhere the frame an image view is drawing. It keeps its own handle on the last frame
// received, so the frame stays valid after the image view has moved on or released it.
class GifFrameMirror : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(GifFrameNotifier *frameNotifier READ frameNotifier WRITE setFrameNotifier NOTIFY frameNotifierChanged)
    Q_PROPERTY(ControlledGifImage::Fit fit READ fit WRITE setFit NOTIFY fitChanged)
    // Shown until the first frame arrives.
    Q_PROPERTY(QQmlComponent *placeholder READ placeholder WRITE setPlaceholder NOTIFY placeholderChanged)

public:
    explicit GifFrameMirror(QQuickItem *parent = nullptr);

    GifFrameNotifier *frameNotifier() const { return m_notifier; }
    void setFrameNotifier(GifFrameNotifier *notifier);
    ControlledGifImage::Fit fit() const { return m_fit; }
    void setFit(ControlledGifImage::Fit fit);
    QQmlComponent *placeholder() const { return m_placeholder; }
    void setPlaceholder(QQmlComponent *component);

    void paint(QPainter *painter) override;

signals:
    void frameNotifierChanged();
    void fitChanged();
    void placeholderChanged();

protected:
    void componentComplete() override;
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;

private:
    void takeFrame();
    void showPlaceholder();

    QPointer<GifFrameNotifier> m_notifier;
    ControlledGifImage::Fit m_fit = ControlledGifImage::Fit::Cover;
    QPointer<QQmlComponent> m_placeholder;
    QPointer<QQuickItem> m_placeholderItem;
    QImage m_frame;
};
