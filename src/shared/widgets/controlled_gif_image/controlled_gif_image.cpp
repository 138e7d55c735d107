#include "controlled_gif_image.h"

#include "shared/services/images/future_watch.h"
#include "shared/widgets/texture_holding_node.h"

#include <QGuiApplication>
#include <QLoggingCategory>
#include <QPainter>
#include <QPainterPath>
#include <QQmlContext>
#include <QQuickWindow>
#include <QSGImageNode>
#include <QSGTexture>

Q_LOGGING_CATEGORY(lcGifImage, "corvalen.images.view")

ControlledGifImage::ControlledGifImage(QQuickItem *parent)
    : QQuickItem(parent)
{
    setFlag(ItemHasContents);
    setAcceptHoverEvents(true);
    m_frameTimer.setSingleShot(true);
    connect(&m_frameTimer, &ClockTimer::timeout, this, &ControlledGifImage::onFrameDue);
}

ControlledGifImage::~ControlledGifImage()
{
    blockSignals(true);
    stopPlayback();
    releaseImage();
}

void ControlledGifImage::setSource(const QString &source)
{
    if (source == m_source)
        return;
    m_source = source;
    emit sourceChanged();
    requestReload();
}

void ControlledGifImage::setBytes(const QByteArray &bytes)
{
    // Another array is another picture, even with the same content; the same array is not.
    if (bytes.constData() == m_bytes.constData() && bytes.size() == m_bytes.size())
        return;
    m_bytes = bytes;
    emit bytesChanged();
    requestReload();
}

void ControlledGifImage::setCookieHeader(const QString &cookieHeader)
{
    if (cookieHeader == m_cookieHeader)
        return;
    m_cookieHeader = cookieHeader;
    emit cookieHeaderChanged();
    // A shown image stays; after a failed load (a cookie that was not valid yet) try again.
    if (!m_image)
        requestReload();
}

void ControlledGifImage::setFit(Fit fit)
{
    if (fit == m_fit)
        return;
    m_fit = fit;
    emit fitChanged();
    update();
}

void ControlledGifImage::setErrorView(QQmlComponent *component)
{
    if (component == m_errorView)
        return;
    m_errorView = component;
    emit errorViewChanged();
    if (!m_error.isEmpty())
        showError(m_error);
}

void ControlledGifImage::setHovered(const QVariant &hovered)
{
    const QVariant given = hovered.isValid() && !hovered.isNull() ? QVariant(hovered.toBool()) : QVariant();
    if (given == m_hovered)
        return;
    m_hovered = given;
    setAcceptHoverEvents(!m_hovered.isValid());
    emit hoveredChanged();
    if (!m_hovered.isValid())
        return;
    if (m_hovered.toBool())
        onHoverEnter();
    else
        onHoverExit();
}

void ControlledGifImage::setIgnoreIntroBudget(bool ignore)
{
    if (ignore == m_ignoreIntroBudget)
        return;
    m_ignoreIntroBudget = ignore;
    emit ignoreIntroBudgetChanged();
}

void ControlledGifImage::setFrameNotifier(GifFrameNotifier *notifier)
{
    if (notifier == m_frameNotifier)
        return;
    m_frameNotifier = notifier;
    emit frameNotifierChanged();
    // A mirror keeps the painted frame that was left to its texture: it is decoded again for it.
    if (m_frameNotifier && m_frameInTexture && !drawsWholeFrameAsTexture())
        scheduleRedecode();
    schedulePublish();
}

void ControlledGifImage::setDecodeFullSize(bool fullSize)
{
    if (fullSize == m_decodeFullSize)
        return;
    m_decodeFullSize = fullSize;
    emit decodeFullSizeChanged();
    requestReload();
}

void ControlledGifImage::setZoom(qreal zoom)
{
    if (qFuzzyCompare(zoom, m_zoom))
        return;
    m_zoom = zoom;
    emit zoomChanged();
    onLayout();
}

ControlledGifImage::Status ControlledGifImage::status() const
{
    if (m_image)
        return Status::Ready;
    return m_error.isEmpty() ? Status::Empty : Status::Error;
}

bool ControlledGifImage::isNetworkUrl() const
{
    return m_source.startsWith(QLatin1String("http://")) || m_source.startsWith(QLatin1String("https://"));
}

std::optional<QString> ControlledGifImage::cookie() const
{
    if (m_cookieHeader.isNull())
        return std::nullopt;
    return m_cookieHeader;
}

std::optional<QString> ControlledGifImage::sourceKey() const
{
    if (!m_bytes.isEmpty())
        return std::nullopt;
    if (isNetworkUrl())
        return QStringLiteral("url:") + m_source + QLatin1Char('|') + cookie().value_or(QStringLiteral("null"));
    return QStringLiteral("file:") + m_source;
}

ImageLoader::ImageSource ControlledGifImage::imageSource() const
{
    if (!m_bytes.isEmpty())
        return [bytes = m_bytes] { return ImageLoader::readyBytes(bytes); };
    if (isNetworkUrl())
        return ImageLoader::NetworkImage{m_source, cookie()};
    return ImageLoader::ImageFile{m_source};
}

bool ControlledGifImage::effectiveHovered() const
{
    return m_hovered.isValid() ? m_hovered.toBool() : m_mouseHovered;
}

QImage ControlledGifImage::drawnFrame() const
{
    if (!m_image)
        return {};
    return m_playingFrame.isNull() ? m_image->firstFrame : m_playingFrame;
}

// The notifier learns of a new frame after the frame in which it became the one drawn.
void ControlledGifImage::schedulePublish()
{
    if (!m_frameNotifier || m_publishScheduled)
        return;
    m_publishScheduled = true;
    QMetaObject::invokeMethod(this, &ControlledGifImage::publishFrame, Qt::QueuedConnection);
}

void ControlledGifImage::publishFrame()
{
    m_publishScheduled = false;
    if (m_frameNotifier && keepsFrameOnlyInTexture()) {
        // Mirrors draw a small copy, so that the full frame need not stay for them; till that is
        // decoded they have the full one. It is decoded once the frame is on the GPU, so that
        // its decode does not slow the upload of the first frame.
        if (!m_preview.isNull()) {
            m_frameNotifier->setFrame(m_preview);
            return;
        }
        if (m_frameInTexture)
            loadPreview();
        if (!m_image->firstFrame.isNull())
            m_frameNotifier->setFrame(m_image->firstFrame);
        return;
    }
    const QImage frame = drawnFrame();
    if (m_frameNotifier && !frame.isNull())
        m_frameNotifier->setFrame(frame);
}

void ControlledGifImage::componentComplete()
{
    QQuickItem::componentComplete();
    onLayout();
}

void ControlledGifImage::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    if (m_errorItem)
        m_errorItem->setSize(newGeometry.size());
    if (newGeometry.size() != oldGeometry.size())
        onLayout();
}

void ControlledGifImage::itemChange(ItemChange change, const ItemChangeData &value)
{
    QQuickItem::itemChange(change, value);
    if (change == ItemDevicePixelRatioHasChanged || change == ItemSceneChange)
        onLayout();
}

void ControlledGifImage::onLayout()
{
    if (!isComponentComplete())
        return;
    const qreal ratio = window() ? window()->effectiveDevicePixelRatio() : qGuiApp->devicePixelRatio();
    const qreal factor = std::max<qreal>(1, ratio * m_zoom);
    m_decodeBox = m_decodeFullSize ? std::nullopt : ImageLoader::decodeBox(width(), height(), factor);
    if (m_needsLoad) {
        m_needsLoad = false;
        scheduleLoad();
        return;
    }
    const bool grew = !m_decodeBox
        || (m_loadedBox && (m_decodeBox->width() > m_loadedBox->width() || m_decodeBox->height() > m_loadedBox->height()));
    if (m_image && !m_image->complete && m_loadedBox && grew)
        scheduleLoad();
}

void ControlledGifImage::scheduleLoad()
{
    if (m_loadScheduled)
        return;
    m_loadScheduled = true;
    QMetaObject::invokeMethod(this, &ControlledGifImage::load, Qt::QueuedConnection);
}

void ControlledGifImage::load()
{
    m_loadScheduled = false;
    const quint64 generation = ++m_loadGeneration;
    const bool wasShown = m_image.has_value();
    std::optional<QSize> size = m_decodeBox;
    // A shown image is never replaced by a smaller decode.
    if (wasShown && m_decodeBox && m_loadedBox)
        size = m_decodeBox->expandedTo(*m_loadedBox);
    std::shared_ptr<DecodeHandle> handle = ImageLoader::acquire(size, imageSource(), sourceKey());
    whenFinished(handle->result(), this, [this, generation, wasShown, size, handle](const QFuture<DecodedImage> &result) {
        const QString failure = failureText(result);
        if (failure.isEmpty())
            onLoaded(generation, wasShown, size, handle, result.result());
        else
            onLoadFailed(generation, handle, failure);
    });
}

void ControlledGifImage::onLoaded(quint64 generation, bool wasShown, std::optional<QSize> size,
                                  const std::shared_ptr<DecodeHandle> &handle, const DecodedImage &image)
{
    if (generation != m_loadGeneration) {
        handle->release();
        return;
    }
    if (!wasShown)
        emit imageSize(image.intrinsicSize);
    stopPlayback();
    // The old image goes only now that the new one is ready, so it stays on screen till then.
    releaseImage();
    m_handle = handle;
    m_image = image;
    m_loadedBox = size;
    clearError();
    m_frameIndex = 0;
    m_shownDurationMs = image.firstFrameDurationMs;
    m_rules.restartIntro();
    update();
    schedulePublish();
    emit viewChanged();
    if (image.frameCount > 1)
        play();
}

void ControlledGifImage::onLoadFailed(quint64 generation, const std::shared_ptr<DecodeHandle> &handle,
                                      const QString &error)
{
    handle->release();
    if (generation != m_loadGeneration || m_image)
        return;
    qCDebug(lcGifImage).noquote() << "Failed to load image:" << error;
    showError(error);
}

void ControlledGifImage::requestReload()
{
    ++m_loadGeneration;
    stopPlayback();
    releaseImage();
    clearError();
    m_needsLoad = true;
    update();
    emit viewChanged();
    onLayout();
}

void ControlledGifImage::releaseImage()
{
    if (m_frameNotifier)
        m_frameNotifier->setFrame(QImage());
    ++m_shownGeneration;
    m_frameInTexture = false;
    m_redecoding = false;
    m_preview = QImage();
    m_previewLoading = false;
    m_playingFrame = QImage();
    if (m_handle)
        m_handle->release();
    m_handle.reset();
    m_image.reset();
    m_loadedBox.reset();
}

bool ControlledGifImage::drawsWholeFrameAsTexture() const
{
    return m_decodeFullSize && m_fit == Fit::Fill && m_cornerRadius <= 0 && m_backdrop.alpha() == 0;
}

bool ControlledGifImage::keepsFrameOnlyInTexture() const
{
    if (!m_image || m_image->frameCount != 1)
        return false;
    // A whole frame comes back from its kept bytes. A painted one, decoded at about the size it
    // is drawn at, comes back from its source (for a CDN picture through the byte cache); mirrors
    // keep it, and a full-size decode is kept too, as decoding it again on every resize costs.
    if (drawsWholeFrameAsTexture())
        return !m_image->bytes.isEmpty();
    return !m_decodeFullSize && !m_frameNotifier && (!m_bytes.isEmpty() || !m_source.isEmpty());
}

// Once the texture of a still frame is made, the decoded pixels are a second copy: they go, from
// this view and from the shared decode.
void ControlledGifImage::leaveFrameToTexture(qint64 frameKey)
{
    if (!keepsFrameOnlyInTexture() || m_image->firstFrame.isNull() || m_image->firstFrame.cacheKey() != frameKey)
        return;
    m_image->firstFrame = QImage();
    m_frameInTexture = true;
    if (m_handle)
        m_handle->release();
    m_handle.reset();
    // The renderer keeps what it uploaded until its next frame; one more lets it go.
    update();
    schedulePublish();
}

void ControlledGifImage::scheduleRedecode()
{
    if (m_frameInTexture && !m_redecoding)
        redecode();
}

// The texture that held the only copy is gone (a new scene graph, another way of drawing) or must
// be painted again (another size): the kept bytes, or for a painted frame its source at the
// present decode size, are decoded again.
void ControlledGifImage::redecode()
{
    m_redecoding = true;
    const quint64 shown = m_shownGeneration;
    const bool fromSource = m_image->bytes.isEmpty();
    const std::optional<QSize> size = fromSource ? m_decodeBox : std::nullopt;
    std::shared_ptr<DecodeHandle> handle = fromSource
        ? ImageLoader::acquire(size, imageSource(), sourceKey())
        : ImageLoader::acquire(std::nullopt, [bytes = m_image->bytes] { return ImageLoader::readyBytes(bytes); }, std::nullopt);
    whenFinished(handle->result(), this, [this, shown, handle, fromSource, size](const QFuture<DecodedImage> &result) {
        handle->release();
        if (shown != m_shownGeneration)
            return;
        m_redecoding = false;
        const QString failure = failureText(result);
        if (!failure.isEmpty()) {
            qCDebug(lcGifImage).noquote() << "Failed to decode the image again:" << failure;
            releaseImage();
            showError(failure);
            return;
        }
        const DecodedImage decoded = result.result();
        m_image->firstFrame = decoded.firstFrame;
        if (fromSource) {
            m_image->complete = decoded.complete;
            m_loadedBox = size;
        }
        m_frameInTexture = false;
        update();
        schedulePublish();
    });
}

void ControlledGifImage::loadPreview()
{
    if (m_previewLoading || !m_image)
        return;
    m_previewLoading = true;
    const quint64 shown = m_shownGeneration;
    std::shared_ptr<DecodeHandle> handle = ImageLoader::acquire(QSize(previewSide, previewSide), [bytes = m_image->bytes] {
        return ImageLoader::readyBytes(bytes);
    }, std::nullopt);
    whenFinished(handle->result(), this, [this, shown, handle](const QFuture<DecodedImage> &result) {
        handle->release();
        if (shown != m_shownGeneration)
            return;
        m_previewLoading = false;
        if (!failureText(result).isEmpty())
            return;
        m_preview = result.result().firstFrame;
        schedulePublish();
    });
}

void ControlledGifImage::showError(const QString &error)
{
    m_error = error;
    delete m_errorItem;
    if (m_errorView)
        m_errorItem = createOverlay(m_errorView, this);
    update();
    emit viewChanged();
}

void ControlledGifImage::clearError()
{
    m_error.clear();
    delete m_errorItem;
}

void ControlledGifImage::setCornerRadius(qreal radius)
{
    if (qFuzzyCompare(radius, m_cornerRadius))
        return;
    m_cornerRadius = radius;
    emit cornerRadiusChanged();
    update();
}

void ControlledGifImage::setBackdrop(const QColor &colour)
{
    if (colour == m_backdrop)
        return;
    m_backdrop = colour;
    emit backdropChanged();
    update();
}

namespace {

// How a painted texture was drawn: a texture painted alike needs no frame to draw it again.
struct CanvasLook
{
    QSize pixels;
    ControlledGifImage::Fit fit = ControlledGifImage::Fit::Cover;
    qreal cornerRadius = 0;
    QRgb backdrop = 0;

    bool operator==(const CanvasLook &) const = default;
};

// The largest canvas side, in device pixels, that is drawn from the shared atlas.
constexpr int kAtlasCanvasLimit = 64;

// Holds the texture of the frame drawn: made at the item's size in device pixels (`canvas` says
// how), or for a full-size decode stretched over the box, the frame itself (`frameKey` names it).
struct FrameNode : TextureHoldingNode<std::unique_ptr<QSGTexture>>
{
    qint64 frameKey = 0;
    std::optional<CanvasLook> canvas;
};

} // namespace

QSGNode *ControlledGifImage::updatePaintNode(QSGNode *old, UpdatePaintNodeData *)
{
    auto *node = static_cast<FrameNode *>(old);
    const qreal ratio = window()->effectiveDevicePixelRatio();
    const QSize pixels = (size() * ratio).toSize();
    if ((drawnFrame().isNull() && !m_frameInTexture) || pixels.isEmpty()) {
        delete node;
        return nullptr;
    }
    const bool wholeFrame = drawsWholeFrameAsTexture();
    const CanvasLook look{pixels, m_fit, m_cornerRadius, m_backdrop.rgba()};
    if (m_frameInTexture) {
        // Only the texture holds the picture: it stays while drawn the same way, else the
        // picture is decoded again (this runs on the render thread; the decode starts on the
        // item's own).
        if (wholeFrame && node && node->texture && node->frameKey != 0) {
            node->image->setRect(boundingRect());
            return node;
        }
        if (!wholeFrame && node && node->texture && node->canvas) {
            if (*node->canvas == look)
                return node;
            // Till the new decode is painted, the old picture is stretched over the new box.
            node->image->setRect(QRectF(QPointF(0, 0), QSizeF(pixels) / ratio));
            QMetaObject::invokeMethod(this, &ControlledGifImage::scheduleRedecode, Qt::QueuedConnection);
            return node;
        }
        delete node;
        QMetaObject::invokeMethod(this, &ControlledGifImage::scheduleRedecode, Qt::QueuedConnection);
        return nullptr;
    }
    // A full-size frame goes to the GPU once, as decoded: a host that zooms it moves the node's
    // transform, and neither that nor a new size paints it again.
    if (wholeFrame) {
        const QImage frame = drawnFrame();
        if (!node) {
            node = new FrameNode;
            node->image = window()->createImageNode();
            node->image->setFiltering(QSGTexture::Linear);
            node->appendChildNode(node->image);
        }
        node->canvas.reset();
        if (!node->texture || node->frameKey != frame.cacheKey()) {
            std::unique_ptr<QSGTexture> texture(window()->createTextureFromImage(frame));
            node->image->setTexture(texture.get());
            node->texture = std::move(texture);
            node->frameKey = frame.cacheKey();
            if (keepsFrameOnlyInTexture()) {
                const qint64 key = frame.cacheKey();
                QMetaObject::invokeMethod(this, [this, key] { leaveFrameToTexture(key); }, Qt::QueuedConnection);
            }
        }
        node->image->setRect(boundingRect());
        return node;
    }
    if (node)
        node->frameKey = 0;
    // Over an opaque backdrop every pixel is opaque: a texture without alpha is drawn in the
    // renderer's opaque pass, which blends nothing and hides what lies behind it.
    const bool opaque = m_backdrop.alpha() == 255;
    QImage canvas = m_canvasBuffers->take(pixels, opaque ? QImage::Format_RGB32 : QImage::Format_ARGB32_Premultiplied);
    if (canvas.isNull()) {
        delete node;
        return nullptr;
    }
    canvas.setDevicePixelRatio(ratio);
    if (!opaque)
        canvas.fill(Qt::transparent);
    {
        QPainter painter(&canvas);
        paint(&painter);
    }
    const qint64 frameKey = drawnFrame().cacheKey();
    if (!node) {
        node = new FrameNode;
        node->image = window()->createImageNode();
        node->image->setFiltering(QSGTexture::Linear);
        node->appendChildNode(node->image);
    }
    // A small canvas (an avatar) goes into the shared atlas, so a list's avatars are one draw
    // together; a large one keeps a texture of its own, as an upload into the atlas stalls the
    // frame it lands in.
    const bool small = pixels.width() <= kAtlasCanvasLimit && pixels.height() <= kAtlasCanvasLimit;
    std::unique_ptr<QSGTexture> texture(
        small ? window()->createTextureFromImage(canvas, QQuickWindow::TextureCanUseAtlas) : window()->createTextureFromImage(canvas));
    node->image->setTexture(texture.get());
    node->texture = std::move(texture);
    node->canvas = look;
    // Drawn at the canvas's size, as a painted item draws its texture: whole device pixels.
    node->image->setRect(QRectF(QPointF(0, 0), QSizeF(pixels) / ratio));
    if (keepsFrameOnlyInTexture())
        QMetaObject::invokeMethod(this, [this, frameKey] { leaveFrameToTexture(frameKey); }, Qt::QueuedConnection);
    return node;
}

void ControlledGifImage::paint(QPainter *painter) const
{
    const bool hasBackdrop = m_backdrop.alpha() > 0;
    if (hasBackdrop)
        painter->fillRect(boundingRect(), m_backdrop);
    paintFitted(painter, boundingRect(), drawnFrame(), m_fit);
    if (m_cornerRadius <= 0)
        return;
    // Replacing the corners afterwards keeps their edge smooth; a clip path would not.
    QPainterPath box;
    box.addRect(boundingRect());
    QPainterPath rounded;
    rounded.addRoundedRect(boundingRect(), m_cornerRadius, m_cornerRadius);
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setCompositionMode(hasBackdrop ? QPainter::CompositionMode_Source : QPainter::CompositionMode_Clear);
    painter->fillPath(box.subtracted(rounded), hasBackdrop ? m_backdrop : QColor(Qt::black));
}

QQuickItem *ControlledGifImage::createOverlay(QQmlComponent *component, QQuickItem *owner)
{
    // A bound component is made only in the context it was declared in.
    QQmlContext *context = component->creationContext() ? component->creationContext() : qmlContext(owner);
    QObject *created = component->create(context);
    auto *item = qobject_cast<QQuickItem *>(created);
    if (!item) {
        delete created;
        return nullptr;
    }
    // An item frees none of its child items, only its child objects.
    item->setParent(owner);
    item->setParentItem(owner);
    item->setSize(owner->size());
    return item;
}

void ControlledGifImage::paintFitted(QPainter *painter, const QRectF &box, const QImage &frame, Fit fit)
{
    if (frame.isNull() || box.width() <= 0 || box.height() <= 0)
        return;
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    const QSizeF imageSize = frame.size();
    switch (fit) {
    case Fit::Fill:
        painter->drawImage(box, frame);
        break;
    case Fit::Contain: {
        const QSizeF fitted = imageSize.scaled(box.size(), Qt::KeepAspectRatio);
        const QRectF target(box.center() - QPointF(fitted.width() / 2, fitted.height() / 2), fitted);
        painter->drawImage(target, frame);
        break;
    }
    case Fit::Cover: {
        const QSizeF part = box.size().scaled(imageSize, Qt::KeepAspectRatio);
        const QRectF source(QPointF((imageSize.width() - part.width()) / 2, (imageSize.height() - part.height()) / 2),
                            part);
        painter->drawImage(box, frame, source);
        break;
    }
    }
}

void ControlledGifImage::play()
{
    if (m_playing || !m_image || m_image->frameCount <= 1 || m_image->bytes.isEmpty())
        return;
    m_playing = true;
    try {
        m_codec = std::make_unique<ImageCodec>(m_image->bytes);
        // Skip to the frame shown, so the next one decoded follows it.
        for (m_codecIndex = 0; m_codecIndex <= m_frameIndex; ++m_codecIndex)
            m_codec->readFrame();
        m_codecIndex = m_frameIndex;
        m_frameTimer.start(m_shownDurationMs);
        decodeNextFrame();
    } catch (const std::exception &error) {
        qCDebug(lcGifImage).noquote() << "Playback ended:" << error.what();
        stopPlayback();
        return;
    }
    emit viewChanged();
}

void ControlledGifImage::decodeNextFrame()
{
    const int next = (m_codecIndex + 1) % m_image->frameCount;
    if (next == 0)
        m_codec = std::make_unique<ImageCodec>(m_image->bytes);
    m_nextFrame = m_codec->readFrame();
    m_nextDurationMs = DecodedImage::frameDuration(m_codec->lastFrameDurationMs());
    m_codecIndex = next;
}

void ControlledGifImage::onFrameDue()
{
    if (!m_playing || !m_image)
        return;
    switch (m_rules.advance(m_frameIndex, m_image->frameCount, m_shownDurationMs, effectiveHovered(),
                            m_ignoreIntroBudget)) {
    case GifPlaybackRules::Step::ShowNext:
        showNextFrame();
        try {
            m_frameTimer.start(m_shownDurationMs);
            decodeNextFrame();
        } catch (const std::exception &error) {
            qCDebug(lcGifImage).noquote() << "Playback ended:" << error.what();
            stopPlayback();
        }
        break;
    case GifPlaybackRules::Step::ShowFirstAndStop:
        showFirstFrame();
        stopPlayback();
        break;
    case GifPlaybackRules::Step::KeepAndStop:
        stopPlayback();
        break;
    }
}

void ControlledGifImage::showNextFrame()
{
    m_playingFrame = m_nextFrame;
    m_nextFrame = QImage();
    m_frameIndex = (m_frameIndex + 1) % m_image->frameCount;
    m_shownDurationMs = m_nextDurationMs;
    update();
    schedulePublish();
    emit viewChanged();
}

void ControlledGifImage::showFirstFrame()
{
    m_playingFrame = QImage();
    m_frameIndex = 0;
    m_shownDurationMs = m_image ? m_image->firstFrameDurationMs : 0;
    update();
    schedulePublish();
    emit viewChanged();
}

void ControlledGifImage::stopPlayback()
{
    const bool was = m_playing;
    m_frameTimer.stop();
    m_codec.reset();
    m_nextFrame = QImage();
    m_playing = false;
    if (was)
        emit viewChanged();
}

void ControlledGifImage::hoverEnterEvent(QHoverEvent *event)
{
    QQuickItem::hoverEnterEvent(event);
    if (!m_hovered.isValid())
        onHoverEnter();
}

void ControlledGifImage::hoverLeaveEvent(QHoverEvent *event)
{
    QQuickItem::hoverLeaveEvent(event);
    if (!m_hovered.isValid())
        onHoverExit();
}

void ControlledGifImage::onHoverEnter()
{
    m_mouseHovered = true;
    if (m_rules.introOver() && m_image && m_image->frameCount > 1)
        play();
}

void ControlledGifImage::onHoverExit()
{
    m_mouseHovered = false;
    if (m_rules.introOver() && m_image) {
        stopPlayback();
        showFirstFrame();
    }
}
