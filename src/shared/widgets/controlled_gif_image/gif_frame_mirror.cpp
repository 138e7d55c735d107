/*
 * Paints the last frame its notifier delivered, through the image view's own fitting code so that
 * both draw alike. Frames enter by takeFrame, on the notifier's signal or as soon as a notifier is
 * assigned, and each one asks for a repaint. Until the first frame arrives a placeholder item lies
 * over this one and follows its size.
 */
#include "gif_frame_mirror.h"

GifFrameMirror::GifFrameMirror(QQuickItem *parent)
    : QQuickPaintedItem(parent)
{
}

void GifFrameMirror::setFrameNotifier(GifFrameNotifier *notifier)
{
    if (notifier == m_notifier)
        return;
    if (m_notifier)
        disconnect(m_notifier, nullptr, this, nullptr);
    m_notifier = notifier;
    if (m_notifier) {
        connect(m_notifier, &GifFrameNotifier::frameChanged, this, &GifFrameMirror::takeFrame);
        // The signal reports only later changes, so a frame the notifier already holds is fetched
        // here.
        takeFrame();
    }
    emit frameNotifierChanged();
}

void GifFrameMirror::setFit(ControlledGifImage::Fit fit)
{
    if (fit == m_fit)
        return;
    m_fit = fit;
    emit fitChanged();
    update();
}

void GifFrameMirror::setPlaceholder(QQmlComponent *component)
{
    if (component == m_placeholder)
        return;
    m_placeholder = component;
    emit placeholderChanged();
    // Before completion this is left to componentComplete, by which time a frame may have made the
    // placeholder needless.
    if (isComponentComplete())
        showPlaceholder();
}

void GifFrameMirror::componentComplete()
{
    QQuickPaintedItem::componentComplete();
    showPlaceholder();
}

void GifFrameMirror::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickPaintedItem::geometryChange(newGeometry, oldGeometry);
    if (m_placeholderItem)
        m_placeholderItem->setSize(newGeometry.size());
}

void GifFrameMirror::takeFrame()
{
    // None means the image view let its frame go; the last frame received stays.
    const QImage frame = m_notifier ? m_notifier->frame() : QImage();
    if (frame.isNull())
        return;
    m_frame = frame;
    // The QPointer turns null on deletion, so repeating this for every later frame is harmless.
    delete m_placeholderItem;
    update();
}

void GifFrameMirror::showPlaceholder()
{
    delete m_placeholderItem;
    if (!m_frame.isNull() || !m_placeholder)
        return;
    m_placeholderItem = ControlledGifImage::createOverlay(m_placeholder, this);
}

void GifFrameMirror::paint(QPainter *painter)
{
    ControlledGifImage::paintFitted(painter, boundingRect(), m_frame, m_fit);
}
