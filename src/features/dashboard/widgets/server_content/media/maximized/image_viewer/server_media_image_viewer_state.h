#pragma once

#include <QLoggingCategory>
#include <QObject>
#include <QRectF>
#include <QSizeF>
#include <QtQml/qqmlregistration.h>

#include <functional>

#include "features/dashboard/services/media/media_services.h"
#include "features/dashboard/services/media/server_media_item.h"
#include "features/dashboard/widgets/server_content/media/maximized/image_viewer/utils/image_zoom.h"
#include "shared/utils/clock_timer.h"
#include "shared/widgets/controlled_gif_image/gif_frame_notifier.h"

Q_DECLARE_LOGGING_CATEGORY(lcImageViewer)

// The image viewer's state: the zoom about the pointer, the drag pan, the minimap and its
// auto-hide, and the one view record per item. The maximized view reaches it for Escape.
class ServerMediaImageViewerState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the maximized view")

    Q_PROPERTY(QString imageAddress READ imageAddress NOTIFY itemChanged)
    Q_PROPERTY(QString mediaCookieHeader READ mediaCookieHeader CONSTANT)
    Q_PROPERTY(GifFrameNotifier *frameNotifier READ frameNotifier CONSTANT)
    // The space the viewer is offered; the box is fitted into it at the image's aspect.
    Q_PROPERTY(QSizeF space READ space WRITE setSpace NOTIFY layoutChanged)
    Q_PROPERTY(qreal fittedWidth READ fittedWidth NOTIFY layoutChanged)
    Q_PROPERTY(qreal fittedHeight READ fittedHeight NOTIFY layoutChanged)
    Q_PROPERTY(QSizeF previewSize READ previewSize NOTIFY layoutChanged)
    Q_PROPERTY(qreal scale READ scale NOTIFY transformChanged)
    Q_PROPERTY(qreal tx READ tx NOTIFY transformChanged)
    Q_PROPERTY(qreal ty READ ty NOTIFY transformChanged)
    Q_PROPERTY(bool zoomed READ zoomed NOTIFY transformChanged)
    Q_PROPERTY(bool hasZoomModifications READ hasZoomModifications NOTIFY transformChanged)
    Q_PROPERTY(QRectF viewportRect READ viewportRect NOTIFY viewportChanged)
    Q_PROPERTY(bool previewShown READ previewShown NOTIFY previewChanged)
    Q_PROPERTY(bool imageHovered READ imageHovered NOTIFY hoverChanged)

public:
    using RefreshAction = std::function<void()>;

    ServerMediaImageViewerState(ServerMediaItem item, QString mediaCookieHeader, QString serverId,
                                RecordServerMediaViewService recordViewService, RefreshAction onRefresh,
                                QObject *parent = nullptr);
    ~ServerMediaImageViewerState() override;

    QString imageAddress() const;
    QString mediaCookieHeader() const { return m_mediaCookieHeader; }
    GifFrameNotifier *frameNotifier() const { return m_frameNotifier; }
    QSizeF space() const { return m_space; }
    void setSpace(QSizeF space);
    qreal fittedWidth() const { return m_fitted.width(); }
    qreal fittedHeight() const { return m_fitted.height(); }
    QSizeF previewSize() const { return image_zoom::previewSize(getAspectRatio()); }
    double getAspectRatio() const;
    qreal scale() const { return m_transform.scale; }
    qreal tx() const { return m_transform.tx; }
    qreal ty() const { return m_transform.ty; }
    ZoomTransform transform() const { return m_transform; }
    bool zoomed() const { return image_zoom::isZoomed(m_transform); }
    bool hasZoomModifications() const { return image_zoom::hasZoomModifications(m_transform); }
    QRectF viewportRect() const { return image_zoom::viewportRect(m_transform, m_fitted, previewSize()); }
    bool previewShown() const { return zoomed() && m_isPreviewVisible; }
    bool previewHideScheduled() const { return m_previewHideTimer.isActive(); }
    bool imageHovered() const { return m_isHoveringMain || m_isHoveringPreview; }

    // A new copy of the item: another id or S3 key starts over (zoom, size, view record).
    void setItem(const ServerMediaItem &item);

    Q_INVOKABLE void resetZoom();
    Q_INVOKABLE void onImageSize(QSizeF size);
    Q_INVOKABLE void onPointerSignal(qreal dy, qreal x, qreal y);
    Q_INVOKABLE void pan(qreal dx, qreal dy);
    Q_INVOKABLE void onPreviewPointerSignal(qreal dy, qreal x, qreal y);
    // A press, drag start or drag update at (x, y) in the minimap.
    Q_INVOKABLE void previewPress(qreal x, qreal y);
    Q_INVOKABLE void updatePreviewPosition(qreal x, qreal y);
    // Release, tap cancel, drag end or drag cancel.
    Q_INVOKABLE void previewRelease();
    Q_INVOKABLE void onPreviewEnter();
    Q_INVOKABLE void onPreviewExit();
    Q_INVOKABLE void setHoveringMain(bool hovering);

    // One view record: a refresh when the service counted it; a failure goes to the log. It
    // needs nothing of the viewer, whose answer may come after it has gone.
    static QCoro::Task<void> sendViewRecord(RecordServerMediaViewService service, QString mediaId, QString serverId,
                                            RefreshAction onRefresh);

signals:
    void itemChanged();
    void layoutChanged();
    void transformChanged();
    void viewportChanged();
    void previewChanged();
    void hoverChanged();

private:
    void setTransform(const ZoomTransform &transform);
    void onTransformationChanged();
    void schedulePreviewAutoHide();
    void setPreviewVisible(bool visible);
    void updateLayout();
    void recordView();

    ServerMediaItem m_item;
    const QString m_mediaCookieHeader;
    const QString m_serverId;
    const RecordServerMediaViewService m_recordViewService;
    const RefreshAction m_onRefresh;

    ZoomTransform m_transform;
    GifFrameNotifier *m_frameNotifier;
    bool m_hasRecordedView = false;
    QSizeF m_imageSize;
    QSizeF m_space;
    QSizeF m_fitted;
    ClockTimer m_previewHideTimer;
    bool m_isPreviewVisible = false;
    bool m_isPreviewPressed = false;
    bool m_isHoveringPreview = false;
    bool m_isHoveringMain = false;
};
