/*
 * Draws a player's picture into a framebuffer of the Qt Quick scene graph, with the work split
 * between an item on the UI thread and a renderer on the render thread. The item attaches itself
 * to the player; at the next sync the renderer picks up the player's handle, makes a render
 * context on it and posts success or failure through the notifier, which the item passes on to the
 * player. After that, an update callback from the engine is queued to the UI thread as an item
 * update, which leads to the next render.
 */
#include "core/media/media_video_item.h"

#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QOpenGLFunctions>
#include <QQuickOpenGLUtils>
#include <QQuickWindow>
#include <QSGGeometryNode>
#include <QSGMaterial>
#include <QSGRendererInterface>
#include <mpv/render_gl.h>

#include "core/media/display_wake_lock.h"
#include "core/media/media_engine.h"

// Carries news from the render thread to the UI thread. It lives on the UI thread; the renderer
// holds it as long as its render context can call back, and it goes by deleteLater.
class VideoFrameNotifier : public QObject
{
    Q_OBJECT

public:
    // Reached from the engine's update callback, outside the UI thread. Queuing the signal matters
    // because QQuickItem::update may only be called on the UI thread.
    void postFrame()
    {
        QMetaObject::invokeMethod(this, &VideoFrameNotifier::frameReady, Qt::QueuedConnection);
    }
    // The handle pointer travels only as an identity: the item compares it with its current
    // player's handle and does not follow it.
    void postReady(const MpvInstance *instance)
    {
        QMetaObject::invokeMethod(this, [this, instance] { emit outputReady(instance); }, Qt::QueuedConnection);
    }
    void postFailed(const MpvInstance *instance, const QString &reason)
    {
        QMetaObject::invokeMethod(this, [this, instance, reason] { emit outputFailed(instance, reason); }, Qt::QueuedConnection);
    }

signals:
    void frameReady();
    void outputReady(const MpvInstance *instance);
    void outputFailed(const MpvInstance *instance, const QString &reason);
};

namespace {

// The engine looks up its OpenGL functions through this while the render context is created, so a
// context must be current on the calling thread; without one it gets null.
void *procAddress(void *, const char *name)
{
    QOpenGLContext *context = QOpenGLContext::currentContext();
    return context ? reinterpret_cast<void *>(context->getProcAddress(name)) : nullptr;
}

// The raw pointer stays valid because the renderer holds a share of the notifier and frees the
// render context, which ends the callbacks, before that share goes.
void onRenderUpdate(void *notifier)
{
    static_cast<VideoFrameNotifier *>(notifier)->postFrame();
}

}  // namespace

// Runs on the scene graph's render thread with its OpenGL context current. It owns the render
// context and frees it before it lets go of the handle.
class MediaVideoRenderer : public QQuickFramebufferObject::Renderer
{
public:
    explicit MediaVideoRenderer(std::shared_ptr<VideoFrameNotifier> notifier) : m_notifier(std::move(notifier)) {}
    ~MediaVideoRenderer() override { freeContext(); }

    // Qt calls this while the UI thread is blocked, which is why the item's private fields can be
    // read here without a lock. render() has no such guarantee and uses only what was copied here.
    void synchronize(QQuickFramebufferObject *item) override
    {
        auto *video = static_cast<MediaVideoItem *>(item);
        std::shared_ptr<MpvInstance> instance = video->m_player ? video->m_player->instance() : nullptr;
        if (instance != m_instance && instance.get() != m_failed) {
            // The old context goes first, since m_context and m_instance describe one pair and
            // createContext fills both.
            freeContext();
            if (instance)
                createContext(std::move(instance));
        }
        if (video->m_outputSize != m_requestedSize) {
            m_requestedSize = video->m_outputSize;
            // Needed because a changed outputSize does not by itself make Qt replace the
            // framebuffer. An unset size needs no call: the texture then follows the item again.
            if (m_requestedSize.isValid())
                invalidateFramebufferObject();
        }
    }

    QOpenGLFramebufferObject *createFramebufferObject(const QSize &size) override
    {
        // With outputSize 1920x1080 on an item of 960x540 device pixels the texture is 1920x1080.
        // A 0x0 size counts as valid and is raised to 1x1, so the framebuffer is never empty.
        const QSize pixels = m_requestedSize.isValid() ? m_requestedSize : size;
        return new QOpenGLFramebufferObject(pixels.expandedTo(QSize(1, 1)));
    }

    void render() override
    {
        QOpenGLFramebufferObject *target = framebufferObject();
        // Until a context exists, or after it failed, the item shows opaque black, not whatever
        // the new framebuffer held.
        if (!m_context) {
            QOpenGLFunctions *gl = QOpenGLContext::currentContext()->functions();
            gl->glClearColor(0, 0, 0, 1);
            gl->glClear(GL_COLOR_BUFFER_BIT);
            return;
        }
        mpv_render_context_update(m_context);
        mpv_opengl_fbo fbo{static_cast<int>(target->handle()), target->width(), target->height(), 0};
        int flipY = 0;
        mpv_render_param params[] = {
            {MPV_RENDER_PARAM_OPENGL_FBO, &fbo},
            {MPV_RENDER_PARAM_FLIP_Y, &flipY},
            {MPV_RENDER_PARAM_INVALID, nullptr},
        };
        mpv_render_context_render(m_context, params);
        // The engine leaves its own OpenGL state behind; the scene graph, drawing next in the same
        // context, expects the defaults.
        QQuickOpenGLUtils::resetOpenGLState();
    }

private:
    // Sets m_context and m_instance together on success and leaves both null on failure. The claim
    // comes before the creation, so two renderers cannot both start making a context on one
    // handle.
    void createContext(std::shared_ptr<MpvInstance> instance)
    {
        if (!instance->claimRenderContext()) {
            m_failed = instance.get();
            m_notifier->postFailed(instance.get(), QStringLiteral("the player is drawn by another video item"));
            return;
        }
        mpv_opengl_init_params glInit{procAddress, nullptr};
        const char *apiType = MPV_RENDER_API_TYPE_OPENGL;
        mpv_render_param params[] = {
            {MPV_RENDER_PARAM_API_TYPE, const_cast<char *>(apiType)},
            {MPV_RENDER_PARAM_OPENGL_INIT_PARAMS, &glInit},
            {MPV_RENDER_PARAM_INVALID, nullptr},
        };
        const int result = mpv_render_context_create(&m_context, instance->handle(), params);
        if (result < 0) {
            m_context = nullptr;
            // The claim is given back, or the handle would count a context that was never made.
            instance->releaseRenderContext();
            m_failed = instance.get();
            m_notifier->postFailed(instance.get(), QString::fromUtf8(mpv_error_string(result)));
            return;
        }
        mpv_render_context_set_update_callback(m_context, onRenderUpdate, m_notifier.get());
        m_instance = std::move(instance);
        // Posted last, when the context can already draw: this is the news that leads to
        // videoOutputReady on the player.
        m_notifier->postReady(m_instance.get());
    }

    // The handle must outlive its context, so the context is freed, then the claim is released,
    // then the share of the handle is dropped. Without a context only the share goes.
    void freeContext()
    {
        if (m_context) {
            mpv_render_context_free(m_context);
            m_context = nullptr;
            m_instance->releaseRenderContext();
        }
        m_instance.reset();
    }

    std::shared_ptr<VideoFrameNotifier> m_notifier;
    std::shared_ptr<MpvInstance> m_instance;
    mpv_render_context *m_context = nullptr;
    const MpvInstance *m_failed = nullptr;  // not tried again
    QSize m_requestedSize;
};

// The last share of the notifier may be dropped by the renderer on the render thread; deleteLater
// moves the deletion to the notifier's own thread.
MediaVideoItem::MediaVideoItem(QQuickItem *parent)
    : QQuickFramebufferObject(parent),
      m_notifier(new VideoFrameNotifier, [](VideoFrameNotifier *notifier) { notifier->deleteLater(); })
{
    connect(m_notifier.get(), &VideoFrameNotifier::frameReady, this, &QQuickItem::update);
    connect(m_notifier.get(), &VideoFrameNotifier::outputReady, this, &MediaVideoItem::onOutputReady);
    connect(m_notifier.get(), &VideoFrameNotifier::outputFailed, this, &MediaVideoItem::onOutputFailed);
}

MediaVideoItem::~MediaVideoItem()
{
    // Detaches from the player and releases the wake lock while the item is still whole.
    setPlayer(nullptr);
}

void MediaVideoItem::setPlayer(MediaPlayer *player)
{
    if (m_player == player)
        return;
    // The new player is asked before anything changes, so a refusal leaves the item with the
    // player it had and emits nothing.
    if (player && !player->videoOutputAttached(this))
        return;
    if (m_player) {
        disconnect(m_player, nullptr, this, nullptr);
        m_player->videoOutputDetached(this);
    }
    m_player = player;
    // The missing OpenGL is reported once for each player set, not at every paint.
    m_reportedNoOpenGl = false;
    if (m_player) {
        connect(m_player, &MediaPlayer::playingChanged, this, &MediaVideoItem::updateWakeLock);
        // The QPointer is already null when destroyed arrives, so the update finds no player and
        // releases the lock.
        connect(m_player, &QObject::destroyed, this, &MediaVideoItem::updateWakeLock);
    }
    updateWakeLock();
    update();
    emit playerChanged();
}

void MediaVideoItem::setOutputSize(const QSize &size)
{
    if (m_outputSize == size)
        return;
    m_outputSize = size;
    // With a fixed size, resizing the item only stretches the texture; otherwise each resize would
    // make a new framebuffer.
    setTextureFollowsItemSize(!size.isValid());
    update();
    emit outputSizeChanged();
}

void MediaVideoItem::setKeepsDisplayAwake(bool keeps)
{
    if (m_keepsDisplayAwake == keeps)
        return;
    m_keepsDisplayAwake = keeps;
    updateWakeLock();
    emit keepsDisplayAwakeChanged();
}

QQuickFramebufferObject::Renderer *MediaVideoItem::createRenderer() const
{
    return new MediaVideoRenderer(m_notifier);
}

QSGNode *MediaVideoItem::updatePaintNode(QSGNode *node, UpdatePaintNodeData *data)
{
    // The engine renders through OpenGL only; any other scene graph gets no picture.
    if (window()->rendererInterface()->graphicsApi() != QSGRendererInterface::OpenGL) {
        if (m_player && !m_reportedNoOpenGl) {
            m_reportedNoOpenGl = true;
            // This runs on the render thread, so the failure goes through the notifier like the
            // renderer's own.
            m_notifier->postFailed(m_player->instance().get(), QStringLiteral("the scene graph does not use OpenGL"));
        }
        delete node;
        return nullptr;
    }
    QSGNode *result = QQuickFramebufferObject::updatePaintNode(node, data);
    // The engine's picture is opaque (black where the video leaves room), but its texture is
    // taken as having alpha: drawn blended, it and everything under it was drawn again for every
    // video frame. Opaque, it is drawn first and what it covers is skipped. Set again whenever
    // the texture is replaced, which sets the flag from the texture.
    if (result && result->type() == QSGNode::GeometryNodeType) {
        QSGMaterial *material = static_cast<QSGGeometryNode *>(result)->opaqueMaterial();
        // Testing the flag first keeps the node from being marked dirty on every frame; the mark
        // is needed for the scene graph to notice the change.
        if (material && material->flags().testFlag(QSGMaterial::Blending)) {
            material->setFlag(QSGMaterial::Blending, false);
            result->markDirty(QSGNode::DirtyMaterial);
        }
    }
    return result;
}

void MediaVideoItem::itemChange(ItemChange change, const ItemChangeData &value)
{
    QQuickFramebufferObject::itemChange(change, value);
    // The lock depends on being in a window, so entering or leaving one has to be checked here.
    if (change == ItemSceneChange)
        updateWakeLock();
}

void MediaVideoItem::onOutputReady(const MpvInstance *instance)
{
    // The news was queued, and the player may have been changed meanwhile; a result for another
    // handle is dropped.
    if (m_player && m_player->instance().get() == instance)
        m_player->videoOutputReady(this);
}

void MediaVideoItem::onOutputFailed(const MpvInstance *instance, const QString &reason)
{
    if (m_player && m_player->instance().get() == instance) {
        qCWarning(lcMediaEngine) << "No video output:" << reason;
        m_player->videoOutputFailed(this, reason);
    }
}

void MediaVideoItem::updateWakeLock()
{
    // Compares what is wanted with what is held, so acquire and release stay paired: a second
    // playingChanged(true) finds the lock held and returns.
    const bool wanted = m_keepsDisplayAwake && m_player && m_player->isPlaying() && window();
    if (wanted == bool(m_wakeLock))
        return;
    if (wanted) {
        m_wakeLock = &DisplayWakeLock::instance();
        m_wakeLock->acquire();
    } else {
        m_wakeLock->release();
        m_wakeLock = nullptr;
    }
}

#include "media_video_item.moc"
