#pragma once

#include <QObject>
#include <QPointF>
#include <QtQml/qqmlregistration.h>

#include "shared/utils/clock_timer.h"
#include "shared/widgets/animation_controller.h"

// The rules of the hover tooltip: the wait before it shows, re-entry while it fades out, the
// host turning it off or on, and the flip to the right of the target when it would come too
// close to the window's top. Anchors are fractions of a box (0, 0 top-left to 1, 1
// bottom-right). The view inserts and removes the overlay entry when asked.
class AlignedTooltipState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool enabled READ enabled WRITE setEnabled NOTIFY enabledChanged)
    Q_PROPERTY(int waitDuration READ waitDuration WRITE setWaitDuration NOTIFY waitDurationChanged)
    Q_PROPERTY(int duration READ duration WRITE setDuration NOTIFY durationChanged)
    Q_PROPERTY(QPointF targetAnchor READ targetAnchor WRITE setTargetAnchor NOTIFY anchorsChanged)
    Q_PROPERTY(QPointF followerAnchor READ followerAnchor WRITE setFollowerAnchor NOTIFY anchorsChanged)
    Q_PROPERTY(QPointF offset READ offset WRITE setOffset NOTIFY anchorsChanged)
    // Whether an overlay encloses the target.
    Q_PROPERTY(bool overlayAvailable READ overlayAvailable WRITE setOverlayAvailable NOTIFY overlayAvailableChanged)
    Q_PROPERTY(bool hovering READ hovering NOTIFY hoveringChanged)
    Q_PROPERTY(bool inOverlay READ inOverlay NOTIFY inOverlayChanged)
    Q_PROPERTY(bool flipped READ flipped NOTIFY anchorsChanged)
    Q_PROPERTY(QPointF effectiveTargetAnchor READ effectiveTargetAnchor NOTIFY anchorsChanged)
    Q_PROPERTY(QPointF effectiveFollowerAnchor READ effectiveFollowerAnchor NOTIFY anchorsChanged)
    Q_PROPERTY(QPointF effectiveOffset READ effectiveOffset NOTIFY anchorsChanged)
    Q_PROPERTY(AnimationController *controller READ controller CONSTANT)

public:
    explicit AlignedTooltipState(QObject *parent = nullptr);

    bool enabled() const { return m_enabled; }
    void setEnabled(bool enabled);
    int waitDuration() const { return m_waitTimer.interval(); }
    void setWaitDuration(int ms);
    int duration() const { return m_controller.duration(); }
    void setDuration(int ms);
    QPointF targetAnchor() const { return m_targetAnchor; }
    void setTargetAnchor(QPointF anchor);
    QPointF followerAnchor() const { return m_followerAnchor; }
    void setFollowerAnchor(QPointF anchor);
    QPointF offset() const { return m_offset; }
    void setOffset(QPointF offset);
    bool overlayAvailable() const { return m_overlayAvailable; }
    void setOverlayAvailable(bool available);
    bool hovering() const { return m_hovering; }
    bool inOverlay() const { return m_inOverlay; }
    bool flipped() const { return m_flipped; }
    QPointF effectiveTargetAnchor() const;
    QPointF effectiveFollowerAnchor() const;
    QPointF effectiveOffset() const;
    AnimationController *controller() { return &m_controller; }

    Q_INVOKABLE void onEnter();
    Q_INVOKABLE void onExit();
    // The content's first laid-out frame put its top edge less than the margin below the
    // window's top: stand to the right of the target for the rest of this showing.
    Q_INVOKABLE void overflowed();

signals:
    void enabledChanged();
    void waitDurationChanged();
    void durationChanged();
    void anchorsChanged();
    void overlayAvailableChanged();
    void hoveringChanged();
    void inOverlayChanged();
    void insertEntry();
    void removeEntry();

private:
    void showTooltip();
    void hideTooltip();
    void onDismissed();
    void setHovering(bool hovering);
    void setInOverlay(bool inOverlay);

    bool m_enabled = true;
    bool m_hovering = false;
    bool m_inOverlay = false;
    bool m_flipped = false;
    bool m_overlayAvailable = true;
    QPointF m_targetAnchor{0.5, 0};
    QPointF m_followerAnchor{0.5, 1};
    QPointF m_offset;
    ClockTimer m_waitTimer;
    AnimationController m_controller;
};
