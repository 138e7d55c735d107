#pragma once

#include "gif_frame_notifier.h"
#include "shared/services/images/image_codec.h"
#include "shared/services/images/image_loader.h"
#include "shared/utils/clock_timer.h"
#include "shared/utils/gif_playback_rules.h"
#include "shared/widgets/canvas_buffers.h"

#include <QColor>
#include <QPointer>
#include <QQmlComponent>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>

// The one view of raster images from a CDN URL, a local file or bytes in memory. It decodes
// through ImageLoader at its laid-out size in device pixels (decoding again when it grows), and
// plays animated images for a short intro and afterwards only while hovered. The drawn frame is
// a scene-graph texture of its own, drawn once at the item's size in device pixels (without alpha
// over an opaque backdrop). A still picture is kept only in its texture once that is made: one
// decoded at full size and stretched over the box with its encoded bytes, one painted at the
// item's size with its source, to decode it again should the texture be lost or the size change.
class ControlledGifImage : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(QString source READ source WRITE setSource NOTIFY sourceChanged)
    Q_PROPERTY(QByteArray bytes READ bytes WRITE setBytes NOTIFY bytesChanged)
    Q_PROPERTY(QString cookieHeader READ cookieHeader WRITE setCookieHeader NOTIFY cookieHeaderChanged)
    Q_PROPERTY(Fit fit READ fit WRITE setFit NOTIFY fitChanged)
    Q_PROPERTY(QQmlComponent *errorView READ errorView WRITE setErrorView NOTIFY errorViewChanged)
    // Undefined: the view tracks the mouse itself; a boolean: the host's hover state.
    Q_PROPERTY(QVariant hovered READ hovered WRITE setHovered NOTIFY hoveredChanged)
    Q_PROPERTY(bool ignoreIntroBudget READ ignoreIntroBudget WRITE setIgnoreIntroBudget NOTIFY ignoreIntroBudgetChanged)
    // Receives the frame drawn, and none when the image is released. For a still picture kept
    // only in its texture, a copy decoded to cover previewSide × previewSide pixels.
    Q_PROPERTY(GifFrameNotifier *frameNotifier READ frameNotifier WRITE setFrameNotifier NOTIFY frameNotifierChanged)
    Q_PROPERTY(bool decodeFullSize READ decodeFullSize WRITE setDecodeFullSize NOTIFY decodeFullSizeChanged)
    // The application zoom; the decode factor is device pixel ratio times zoom, at least 1.
    Q_PROPERTY(qreal zoom READ zoom WRITE setZoom NOTIFY zoomChanged)
    // Rounds the drawn picture's box, so a host needs no mask layer of its own.
    Q_PROPERTY(qreal cornerRadius READ cornerRadius WRITE setCornerRadius NOTIFY cornerRadiusChanged)
    // Fills what the picture leaves of the box, its letterbox and rounded corners included, so a
    // host's panel need not also be drawn under the picture. Transparent by default.
    Q_PROPERTY(QColor backdrop READ backdrop WRITE setBackdrop NOTIFY backdropChanged)

    Q_PROPERTY(Status status READ status NOTIFY viewChanged)
    Q_PROPERTY(QString errorString READ errorString NOTIFY viewChanged)
    Q_PROPERTY(int frameIndex READ frameIndex NOTIFY viewChanged)
    Q_PROPERTY(int frameCount READ frameCount NOTIFY viewChanged)
    Q_PROPERTY(bool playing READ playing NOTIFY viewChanged)
    Q_PROPERTY(QSize loadedDecodeSize READ loadedDecodeSize NOTIFY viewChanged)

public:
    enum class Fit { Cover, Contain, Fill };
    Q_ENUM(Fit)
    enum class Status { Empty, Ready, Error };
    Q_ENUM(Status)

    static constexpr int previewSide = 512;

    explicit ControlledGifImage(QQuickItem *parent = nullptr);
    ~ControlledGifImage() override;

    QString source() const { return m_source; }
    void setSource(const QString &source);
    QByteArray bytes() const { return m_bytes; }
    void setBytes(const QByteArray &bytes);
    QString cookieHeader() const { return m_cookieHeader; }
    void setCookieHeader(const QString &cookieHeader);
    Fit fit() const { return m_fit; }
    void setFit(Fit fit);
    QQmlComponent *errorView() const { return m_errorView; }
    void setErrorView(QQmlComponent *component);
    QVariant hovered() const { return m_hovered; }
    void setHovered(const QVariant &hovered);
    bool ignoreIntroBudget() const { return m_ignoreIntroBudget; }
    void setIgnoreIntroBudget(bool ignore);
    GifFrameNotifier *frameNotifier() const { return m_frameNotifier; }
    void setFrameNotifier(GifFrameNotifier *notifier);
    bool decodeFullSize() const { return m_decodeFullSize; }
    void setDecodeFullSize(bool fullSize);
    qreal zoom() const { return m_zoom; }
    void setZoom(qreal zoom);
    qreal cornerRadius() const { return m_cornerRadius; }
    void setCornerRadius(qreal radius);
    QColor backdrop() const { return m_backdrop; }
    void setBackdrop(const QColor &colour);

    Status status() const;
    QString errorString() const { return m_error; }
    int frameIndex() const { return m_frameIndex; }
    int frameCount() const { return m_image ? m_image->frameCount : 0; }
    bool playing() const { return m_playing; }
    QSize loadedDecodeSize() const { return m_loadedBox.value_or(QSize()); }
    // Whether the shown frame's pixels are held only by its texture (for tests).
    bool frameOnlyInTexture() const { return m_frameInTexture; }

    // Draws the shown frame fitted into the item's box with its corners rounded.
    void paint(QPainter *painter) const;
    // Draws a frame into the box with the fit mode; views that mirror this one draw the same way.
    static void paintFitted(QPainter *painter, const QRectF &box, const QImage &frame, Fit fit);
    // An item made from `component` in `owner`'s context, laid over `owner` at its size and freed
    // with it (for error views and placeholders); null when the component makes no item.
    static QQuickItem *createOverlay(QQmlComponent *component, QQuickItem *owner);

signals:
    void sourceChanged();
    void bytesChanged();
    void cookieHeaderChanged();
    void fitChanged();
    void errorViewChanged();
    void hoveredChanged();
    void ignoreIntroBudgetChanged();
    void frameNotifierChanged();
    void decodeFullSizeChanged();
    void zoomChanged();
    void cornerRadiusChanged();
    void backdropChanged();
    void viewChanged();
    // The image's encoded size, once per image: when a load succeeds while nothing was shown.
    void imageSize(QSize size);

protected:
    QSGNode *updatePaintNode(QSGNode *old, UpdatePaintNodeData *) override;
    void componentComplete() override;
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;
    void itemChange(ItemChange change, const ItemChangeData &value) override;
    void hoverEnterEvent(QHoverEvent *event) override;
    void hoverLeaveEvent(QHoverEvent *event) override;

private:
    bool isNetworkUrl() const;
    std::optional<QString> sourceKey() const;
    ImageLoader::ImageSource bytesLoader() const;
    std::optional<QString> cookie() const;
    bool effectiveHovered() const;
    QImage drawnFrame() const;
    void schedulePublish();
    void publishFrame();

    void onLayout();
    void scheduleLoad();
    void load();
    bool isStaleLoad(quint64 generation) const { return generation != m_loadGeneration; }
    void onLoaded(quint64 generation, bool wasShown, std::optional<QSize> size,
                  const std::shared_ptr<DecodeHandle> &handle, const DecodedImage &image);
    void onLoadFailed(quint64 generation, const std::shared_ptr<DecodeHandle> &handle, const QString &error);
    void requestReload();
    void releaseImage();
    bool drawsWholeFrameAsTexture() const;
    bool keepsFrameOnlyInTexture() const;
    void leaveFrameToTexture(qint64 frameKey);
    void scheduleRedecode();
    void redecode();
    void loadPreview();
    void showError(const QString &error);
    void clearError();

    void play();
    void decodeNextFrame();
    void onFrameDue();
    void showNextFrame();
    void showFirstFrame();
    void stopPlayback();
    void onHoverEnter();
    void onHoverExit();

    QString m_source;
    QByteArray m_bytes;
    QString m_cookieHeader;
    Fit m_fit = Fit::Cover;
    QPointer<QQmlComponent> m_errorView;
    QVariant m_hovered;
    bool m_ignoreIntroBudget = false;
    QPointer<GifFrameNotifier> m_frameNotifier;
    bool m_publishScheduled = false;
    bool m_decodeFullSize = false;
    qreal m_zoom = 1;
    qreal m_cornerRadius = 0;
    QColor m_backdrop = Qt::transparent;

    std::shared_ptr<DecodeHandle> m_handle;
    const std::shared_ptr<CanvasBuffers> m_canvasBuffers = CanvasBuffers::shared();
    std::optional<DecodedImage> m_image;
    QString m_error;
    QPointer<QQuickItem> m_errorItem;
    quint64 m_loadGeneration = 0;
    bool m_needsLoad = true;
    bool m_loadScheduled = false;
    std::optional<QSize> m_decodeBox;
    std::optional<QSize> m_loadedBox;
    // The frame's pixels went with the decode once its texture was made; `m_image` keeps the rest.
    bool m_frameInTexture = false;
    bool m_redecoding = false;
    QImage m_preview;
    bool m_previewLoading = false;
    // Counts the images shown, so a re-decode or preview of one released goes unused.
    quint64 m_shownGeneration = 0;

    int m_frameIndex = 0;
    QImage m_playingFrame;
    int m_shownDurationMs = 0;
    bool m_playing = false;
    ClockTimer m_frameTimer;
    std::unique_ptr<ImageCodec> m_codec;
    int m_codecIndex = -1;
    QImage m_nextFrame;
    int m_nextDurationMs = 0;
    GifPlaybackRules m_rules;
    bool m_mouseHovered = false;
};
