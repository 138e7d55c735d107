/*
 * Runs one colour pick. The start coroutine grabs the capture boundary into an image, wraps its
 * bytes in a picture, and builds the QML view around a state object holding that picture. From
 * then on events drive it: the state's picked or cancelled signal, or Escape, reaches the
 * session's cleanUp, which schedules the view's deletion and clears the active flag on a later
 * event loop turn. The view owns both state and session, so deleting it ends everything.
 */
#include "shared/widgets/eyedropper/eyedropper_overlay.h"

#include <QCoroSignal>
#include <QKeyEvent>
#include <QLoggingCategory>
#include <QPointer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItemGrabResult>
#include <QQuickWindow>
#include <QTimer>

#include "shared/services/early_key_dispatcher.h"
#include "shared/services/app_services.h"
#include "shared/widgets/frame_overlays.h"
#include "shared/widgets/qml_service.h"
#include "shared/widgets/eyedropper/eyedropper_overlay_state.h"

Q_LOGGING_CATEGORY(lcEyedropper, "corvalen.eyedropper")

using namespace std::chrono_literals;

// One showing of the eyedropper: its Escape handler and overlay, and the clean-up that
// removes both, at most once. It lives as long as its overlay view.
class EyedropperSession : public QObject
{
public:
    EyedropperSession(QQuickItem *view, EyedropperOverlayState *state, EyedropperOverlay::ColourCallback onColour)
        : QObject(view), m_view(view), m_onColour(std::move(onColour))
    {
        m_escapeHandler = EarlyKeyRegistration(EarlyKeyDispatcher::instance(), [this](QKeyEvent &event) {
            if (event.key() != Qt::Key_Escape)
                return false;
            // Escape is claimed in all its events, but only a fresh press ends the session;
            // repeats from a key held down since earlier do not.
            if (event.type() == QEvent::KeyPress && !event.isAutoRepeat())
                cleanUp();
            return true;
        });
        connect(state, &EyedropperOverlayState::picked, this, [this](const QColor &colour) {
            // Called from a local copy, which stays valid even if the callback leads to this
            // session's destruction. Clean-up comes first, so the overlay is already on its way
            // out when the caller gets the colour.
            const auto onColour = m_onColour;
            cleanUp();
            if (onColour)
                onColour(colour);
        });
        connect(state, &EyedropperOverlayState::cancelled, this, &EyedropperSession::cleanUp);
    }

    // Covers a view destroyed from outside, for instance with its layer; without this the active
    // flag would stay set. The view's QPointer is already null by then, so it is not deleted
    // twice.
    ~EyedropperSession() override { cleanUp(); }

    void cleanUp()
    {
        if (m_cleanedUp)
            return;
        m_cleanedUp = true;
        m_escapeHandler.reset();
        // Deferred because this can run inside a signal from the state, which is the view's child
        // and would be destroyed while still emitting.
        if (m_view)
            m_view->deleteLater();
        // Handlers of the event that ended the eyedropper still see it active.
        QTimer::singleShot(0, &EyedropperOverlay::instance(), [] { EyedropperOverlay::instance().setActive(false); });
    }

private:
    QPointer<QQuickItem> m_view;
    EyedropperOverlay::ColourCallback m_onColour;
    EarlyKeyRegistration m_escapeHandler;
    bool m_cleanedUp = false;
};

namespace {

// Unpadded RGBA rows, colour premultiplied by alpha.
QByteArray rgbaBytes(const QImage &captured)
{
    const QImage image = captured.convertToFormat(QImage::Format_RGBA8888_Premultiplied);
    // Widened before multiplying, so row offsets and the total size are computed in qsizetype
    // rather than int.
    const qsizetype row = qsizetype(image.width()) * 4;
    QByteArray bytes(row * image.height(), Qt::Uninitialized);
    for (int y = 0; y < image.height(); ++y)
        std::memcpy(bytes.data() + y * row, image.constScanLine(y), size_t(row));
    return bytes;
}

// The layer the overlay covers the window in: the frame's overlay host when it is in the
// calling view's window, else the window's own content.
QQuickItem *overlayLayerOf(QQuickItem *context)
{
    QQuickWindow *window = context->window();
    if (!window)
        return nullptr;
    QQuickItem *host = FrameOverlays::overlayHost();
    return host && host->window() == window ? host : window->contentItem();
}

} // namespace

EyedropperOverlay &EyedropperOverlay::instance()
{
    return AppServices::get<EyedropperOverlay>();
}

EyedropperOverlay *EyedropperOverlay::create(QQmlEngine *, QJSEngine *)
{
    return qmlService(instance());
}

QQuickItem *EyedropperOverlay::appRepaintBoundary()
{
    return FrameOverlays::repaintBoundary();
}

void EyedropperOverlay::setActive(bool active)
{
    if (m_active == active)
        return;
    m_active = active;
    emit isActiveChanged();
}

QCoro::Task<void> EyedropperOverlay::start(QQuickItem *contextItem, QPointF windowPosition, ColourCallback onColour)
{
    // Either item may be destroyed while the coroutine is suspended below, so both are held weakly
    // and tested again after the wait.
    QPointer<QQuickItem> context = contextItem;
    QPointer<QQuickItem> boundary = appRepaintBoundary();
    if (!boundary || !boundary->window())
        co_return;
    const QSizeF boundarySize = boundary->size();
    // Rounded up so that a fractional edge keeps its pixels: 1280.5 x 720 is grabbed as 1281 x
    // 720. The picture also receives the unrounded size.
    const QSize pictureSize(qCeil(boundarySize.width()), qCeil(boundarySize.height()));
    if (pictureSize.isEmpty())
        co_return;
    // One picture pixel per logical pixel, whatever the screen's pixel ratio.
    const QSharedPointer<QQuickItemGrabResult> grab = boundary->grabToImage(pictureSize);
    if (!grab)
        co_return;
    // Suspends until the grab is ready; after five seconds without the signal the result is empty
    // and nothing is shown.
    const auto ready = co_await qCoro(grab.data(), &QQuickItemGrabResult::ready, 5s);
    if (!ready) {
        qCDebug(lcEyedropper) << "Failed to capture the window for the eyedropper";
        co_return;
    }
    const QImage captured = grab->image();
    if (captured.isNull())
        co_return;
    EyedropperPicture picture(captured.width(), captured.height(), rgbaBytes(captured), boundarySize);
    if (picture.isEmpty() || !context || !boundary)
        co_return;

    QQuickItem *layer = overlayLayerOf(context);
    QQmlEngine *engine = qmlEngine(context);
    if (!layer || !engine)
        co_return;
    // Set before the view is built, so anything evaluated during its creation already sees the
    // eyedropper active. The failure branch below has to reset it, as no session exists yet to do
    // so.
    instance().setActive(true);
    QQmlComponent component(engine, QUrl(QStringLiteral("qrc:/qt/qml/Corvalen/shared/widgets/eyedropper/EyedropperOverlayView.qml")));
    auto *state = new EyedropperOverlayState(std::move(picture), boundary, windowPosition);
    QObject *created = component.createWithInitialProperties(
        {{QStringLiteral("overlayState"), QVariant::fromValue(state)}, {QStringLiteral("startPosition"), windowPosition}});
    auto *view = qobject_cast<QQuickItem *>(created);
    // The component may have produced nothing or an object that is not an item. The state has no
    // parent at this point, so both are deleted by hand.
    if (!view) {
        qCDebug(lcEyedropper).noquote() << "Failed to show the eyedropper:" << component.errorString();
        delete created;
        delete state;
        instance().setActive(false);
        co_return;
    }
    // The view was created with a pointer to the state, so the state must live as long as the view
    // does.
    state->setParent(view);
    // Not leaked: the session makes itself a child of the view.
    new EyedropperSession(view, state, std::move(onColour));
    // Owned by its layer too, so a layer that goes away takes the eyedropper with it.
    view->setParent(layer);
    view->setParentItem(layer);
}

void EyedropperOverlay::start(QQuickItem *context, QPointF windowPosition, const QJSValue &onColour)
{
    if (!context)
        return;
    QJSValue callback = onColour;
    QPointer<QQmlEngine> engine = qmlEngine(context);
    // The returned task is dropped, which does not stop it: a QCoro task starts at once and runs
    // on without its handle. The colour arrives after this method has returned, so the engine
    // needed to convert it is held weakly and checked then. A value that is not a function is
    // ignored, and the pick ends without reporting a colour.
    start(context, windowPosition, [callback, engine](const QColor &colour) mutable {
        if (engine && callback.isCallable())
            callback.call({engine->toScriptValue(colour)});
    });
}
