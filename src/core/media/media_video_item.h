#pragma once

#include <QPointer>
#include <QQuickFramebufferObject>
#include <QtQml/qqmlregistration.h>

#include <memory>

#include "core/media/media_player.h"

class DisplayWakeLock;
class VideoFrameNotifier;

// The video picture of one MediaPlayer, drawn by the engine through its OpenGL render API into
// a texture of the scene graph. The texture is outputSize pixels when that is set (callers pass
// the size they want, zoom included), else the item's size in device pixels; it is stretched
// over the item, so callers keep the item at the video's proportions. Takes no input. Keeps the
// display awake while the player plays, unless the video is decoration (keepsDisplayAwake false).
// A player is drawn by one item at a time: a second item given the same player keeps none.
// A view that moves its video (full screen and back) moves the item, not the player.
class MediaVideoItem : public QQuickFramebufferObject
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(MediaPlayer *player READ player WRITE setPlayer NOTIFY playerChanged)
    Q_PROPERTY(QSize outputSize READ outputSize WRITE setOutputSize NOTIFY outputSizeChanged)
    Q_PROPERTY(bool keepsDisplayAwake READ keepsDisplayAwake WRITE setKeepsDisplayAwake NOTIFY keepsDisplayAwakeChanged)

public:
    explicit MediaVideoItem(QQuickItem *parent = nullptr);
    ~MediaVideoItem() override;

    MediaPlayer *player() const { return m_player; }
    void setPlayer(MediaPlayer *player);
    QSize outputSize() const { return m_outputSize; }
    void setOutputSize(const QSize &size);
    bool keepsDisplayAwake() const { return m_keepsDisplayAwake; }
    void setKeepsDisplayAwake(bool keeps);

    Renderer *createRenderer() const override;

signals:
    void playerChanged();
    void outputSizeChanged();
    void keepsDisplayAwakeChanged();

protected:
    QSGNode *updatePaintNode(QSGNode *node, UpdatePaintNodeData *data) override;
    void itemChange(ItemChange change, const ItemChangeData &value) override;

private:
    friend class MediaVideoRenderer;

    void onOutputReady(const MpvInstance *instance);
    void onOutputFailed(const MpvInstance *instance, const QString &reason);
    void updateWakeLock();

    QPointer<MediaPlayer> m_player;
    QSize m_outputSize;
    std::shared_ptr<VideoFrameNotifier> m_notifier;
    bool m_reportedNoOpenGl = false;
    bool m_keepsDisplayAwake = true;
    // The lock this item holds; released through it, never looked up, as the item may be
    // destroyed after the services.
    QPointer<DisplayWakeLock> m_wakeLock;
};
