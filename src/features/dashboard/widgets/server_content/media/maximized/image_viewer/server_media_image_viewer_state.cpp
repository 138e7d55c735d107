/*
 * Holds the zoom, layout, hover and minimap state of one shown image and turns pointer input into
 * signals for the view. The pointer handlers pass the current transform and the fitted box to
 * image_zoom and store the result through setTransform(), whose transformChanged signal also
 * drives the minimap's visibility and hide timer. A new space, image size or item recomputes the
 * fitted box. An item with an id also starts one detached request that records its view.
 */
#include "server_media_image_viewer_state.h"

#include "shared/services/app_hosts.h"
#include "shared/utils/unhandled_task.h"

#include <chrono>

Q_LOGGING_CATEGORY(lcImageViewer, "corvalen.media.viewer")

using namespace std::chrono_literals;

namespace {

// A metadata value as decimal text: a string as it stands, a number as written.
std::optional<QString> metadataText(const std::optional<JsonObject> &metadata, std::string_view key)
{
    if (!metadata)
        return std::nullopt;
    const std::optional<JsonValue> value = metadata->value(key);
    if (!value)
        return std::nullopt;
    if (value->isString())
        return value->toString();
    // A value that is neither a string nor a number passes through here too; image_zoom ignores it
    // when it does not parse as a positive number.
    return QString::fromUtf8(value->toJsonText());
}

} // namespace

ServerMediaImageViewerState::ServerMediaImageViewerState(ServerMediaItem item, QString mediaCookieHeader, QString serverId,
                                                         RecordServerMediaViewService recordViewService, RefreshAction onRefresh,
                                                         QObject *parent)
    : QObject(parent)
    , m_item(std::move(item))
    , m_mediaCookieHeader(std::move(mediaCookieHeader))
    , m_serverId(std::move(serverId))
    , m_recordViewService(std::move(recordViewService))
    , m_onRefresh(std::move(onRefresh))
    , m_frameNotifier(new GifFrameNotifier(this))
{
    m_previewHideTimer.setSingleShot(true);
    connect(&m_previewHideTimer, &ClockTimer::timeout, this, [this] { setPreviewVisible(false); });
    // Listening to its own signal lets each zoom, pan or reset update the minimap without a
    // separate call.
    connect(this, &ServerMediaImageViewerState::transformChanged, this, &ServerMediaImageViewerState::onTransformationChanged);
    recordView();
}

ServerMediaImageViewerState::~ServerMediaImageViewerState()
{
    m_previewHideTimer.stop();
}

QString ServerMediaImageViewerState::imageAddress() const
{
    // A key such as "assets/a.png" is returned unchanged, while "media/a.png" is put behind the
    // CDN host.
    if (m_item.s3Key.startsWith(QLatin1String("assets/")))
        return m_item.s3Key;
    return QStringLiteral("https://") + AppHosts::cdn() + u'/' + m_item.s3Key;
}

double ServerMediaImageViewerState::getAspectRatio() const
{
    const std::optional<JsonObject> metadata = m_item.metadata();
    return image_zoom::aspectRatio(m_imageSize, metadataText(metadata, "width"), metadataText(metadata, "height"));
}

void ServerMediaImageViewerState::setSpace(QSizeF space)
{
    if (space == m_space)
        return;
    m_space = space;
    updateLayout();
}

void ServerMediaImageViewerState::updateLayout()
{
    // The aspect ratio is read from m_imageSize and m_item, so both must be up to date before this
    // runs.
    const QSizeF fitted = image_zoom::fittedBox(m_space, getAspectRatio());
    m_fitted = fitted;
    emit layoutChanged();
    // The viewport rectangle depends on the fitted box and the minimap size, so it can move
    // although the transform stays the same.
    emit viewportChanged();
}

void ServerMediaImageViewerState::setItem(const ServerMediaItem &item)
{
    const bool another = item.id != m_item.id || item.s3Key != m_item.s3Key;
    m_item = item;
    if (!another)
        return;
    // This must be cleared before recordView() below, which otherwise returns at once.
    m_hasRecordedView = false;
    // Without the old image's size, the ratio comes from the new item's metadata until
    // onImageSize() reports the real one.
    m_imageSize = QSizeF();
    m_previewHideTimer.stop();
    m_isPreviewVisible = false;
    resetZoom();
    emit itemChanged();
    updateLayout();
    recordView();
}

void ServerMediaImageViewerState::resetZoom()
{
    m_previewHideTimer.stop();
    m_isPreviewPressed = false;
    // Compares the combined value: with the pointer still over the main image it stays true, and
    // no hover signal is sent.
    const bool hoverWas = imageHovered();
    m_isHoveringPreview = false;
    if (hoverWas != imageHovered())
        emit hoverChanged();
    m_isPreviewVisible = false;
    emit previewChanged();
    setTransform(ZoomTransform{});
}

void ServerMediaImageViewerState::onImageSize(QSizeF size)
{
    if (size.width() == m_imageSize.width() && size.height() == m_imageSize.height())
        return;
    m_imageSize = size;
    updateLayout();
}

void ServerMediaImageViewerState::setTransform(const ZoomTransform &transform)
{
    // A pan against the edge gives an equal transform and ends here, so it does not restart the
    // hide timer.
    if (transform == m_transform)
        return;
    m_transform = transform;
    emit transformChanged();
    emit viewportChanged();
}

void ServerMediaImageViewerState::onPointerSignal(qreal dy, qreal x, qreal y)
{
    if (const auto next = image_zoom::wheel(m_transform, dy, {x, y}, m_fitted))
        setTransform(*next);
}

void ServerMediaImageViewerState::pan(qreal dx, qreal dy)
{
    setTransform(image_zoom::pan(m_transform, {dx, dy}, m_fitted));
}

void ServerMediaImageViewerState::onPreviewPointerSignal(qreal dy, qreal x, qreal y)
{
    if (const auto next = image_zoom::previewWheel(m_transform, dy, {x, y}, previewSize(), m_fitted))
        setTransform(*next);
}

void ServerMediaImageViewerState::previewPress(qreal x, qreal y)
{
    m_isPreviewPressed = true;
    m_previewHideTimer.stop();
    updatePreviewPosition(x, y);
}

void ServerMediaImageViewerState::updatePreviewPosition(qreal x, qreal y)
{
    const auto next = image_zoom::previewPress(m_transform, {x, y}, previewSize(), m_fitted);
    if (!next)
        return;
    // Marks the minimap as hovered before the transform changes; otherwise that change could start
    // the hide timer while the pointer is still in use there.
    onPreviewEnter();
    setTransform(*next);
}

void ServerMediaImageViewerState::previewRelease()
{
    // Release and exit may come in either order; the later of the two finds both flags clear and
    // starts the hide timer.
    m_isPreviewPressed = false;
    if (!m_isHoveringPreview)
        schedulePreviewAutoHide();
}

void ServerMediaImageViewerState::onPreviewEnter()
{
    if (!m_isHoveringPreview) {
        m_isHoveringPreview = true;
        emit hoverChanged();
    }
    m_previewHideTimer.stop();
    if (zoomed() && !m_isPreviewVisible)
        setPreviewVisible(true);
}

void ServerMediaImageViewerState::onPreviewExit()
{
    if (m_isHoveringPreview) {
        m_isHoveringPreview = false;
        emit hoverChanged();
    }
    if (!m_isPreviewPressed)
        schedulePreviewAutoHide();
}

void ServerMediaImageViewerState::setHoveringMain(bool hovering)
{
    if (hovering == m_isHoveringMain)
        return;
    m_isHoveringMain = hovering;
    emit hoverChanged();
}

void ServerMediaImageViewerState::onTransformationChanged()
{
    if (zoomed()) {
        schedulePreviewAutoHide();
        setPreviewVisible(true);
        return;
    }
    m_previewHideTimer.stop();
    setPreviewVisible(false);
}

void ServerMediaImageViewerState::schedulePreviewAutoHide()
{
    // Stopping first gives a full second after the latest zoom step. While the minimap is pressed
    // or hovered, no timer is left running.
    m_previewHideTimer.stop();
    if (!m_isPreviewPressed && !m_isHoveringPreview)
        m_previewHideTimer.start(1s);
}

void ServerMediaImageViewerState::setPreviewVisible(bool visible)
{
    if (visible == m_isPreviewVisible)
        return;
    m_isPreviewVisible = visible;
    emit previewChanged();
}

void ServerMediaImageViewerState::recordView()
{
    if (m_hasRecordedView)
        return;
    // Set before the request and kept when it fails, so the same item is not recorded twice.
    m_hasRecordedView = true;
    if (m_item.id.isEmpty())
        return;
    UnhandledTask::start(sendViewRecord(m_recordViewService, m_item.id, m_serverId, m_onRefresh));
}

// Runs on after the viewer has gone: the refresh belongs to the dashboard, which checks itself.
QCoro::Task<void> ServerMediaImageViewerState::sendViewRecord(RecordServerMediaViewService service, QString mediaId,
                                                              QString serverId, RefreshAction onRefresh)
{
    // The parameters are taken by value, so the coroutine holds its own copies while it waits.
    try {
        const auto response = co_await service.request(mediaId, serverId);
        // An answer without the counted flag is treated as not counted and causes no refresh.
        if (response.statusCode >= 200 && response.statusCode <= 299 && response.data.counted.value_or(false) && onRefresh)
            onRefresh();
    } catch (...) {
        qCDebug(lcImageViewer).noquote() << "Failed to record image view: " + UnhandledTask::describe(std::current_exception());
    }
}
