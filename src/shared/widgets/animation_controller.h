#pragma once

#include <QObject>
#include <QAbstractAnimation>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

// A value that runs from 0 to 1 (forwards) or back (in reverse) over `duration`, stepped at each
// frame of the animation clock and placed by the time elapsed: the scene graph's clock adds one
// display refresh per frame however long the frame took, so a run over slow frames would last
// several times its duration. Views read `value`, or `curved`: the value through `curve` while
// it runs forwards or rests at 1, through `reverseCurve` while it runs back or rests at 0.
class AnimationController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int duration READ duration WRITE setDuration NOTIFY durationChanged)
    Q_PROPERTY(qreal value READ value NOTIFY valueChanged)
    Q_PROPERTY(qreal curved READ curved NOTIFY valueChanged)
    Q_PROPERTY(QVariantList curve READ curve WRITE setCurve NOTIFY curveChanged)
    Q_PROPERTY(QVariantList reverseCurve READ reverseCurve WRITE setReverseCurve NOTIFY curveChanged)
    Q_PROPERTY(Status status READ status NOTIFY statusChanged)

public:
    enum class Status { Dismissed, Forward, Reverse, Completed };
    Q_ENUM(Status)

    explicit AnimationController(QObject *parent = nullptr);

    int duration() const { return m_duration; }
    void setDuration(int ms);
    qreal value() const { return m_value; }
    qreal curved() const;
    QVariantList curve() const { return m_curve; }
    void setCurve(const QVariantList &curve);
    QVariantList reverseCurve() const { return m_reverseCurve; }
    void setReverseCurve(const QVariantList &curve);
    Status status() const { return m_status; }
    // Moving now; a stopped run keeps the status it had.
    bool isRunning() const { return m_frames.state() == QAbstractAnimation::Running; }

    // Runs to 1 from `from` (from the current value when negative).
    Q_INVOKABLE void forward(qreal from = -1);
    Q_INVOKABLE void reverse();
    Q_INVOKABLE void stop();
    // Sets the value without animating.
    Q_INVOKABLE void setValue(qreal value);

signals:
    void durationChanged();
    void valueChanged();
    void curveChanged();
    void statusChanged();
    // A forward run reached 1 / a reverse run reached 0.
    void completed();
    void dismissed();

private:
    // Calls back at every frame of the animation clock until stopped.
    class FrameTicker : public QAbstractAnimation
    {
    public:
        explicit FrameTicker(AnimationController &owner) : m_owner(owner) {}
        int duration() const override { return -1; }

    protected:
        void updateCurrentTime(int) override { m_owner.step(); }

    private:
        AnimationController &m_owner;
    };

    void runTo(qreal target, Status running);
    void step();
    void setStatus(Status status);
    static qint64 nowMs();

    FrameTicker m_frames{*this};
    qreal m_runFrom = 0;
    qreal m_runTarget = 0;
    qint64 m_runStartMs = 0;
    qint64 m_runMs = 0;
    int m_duration = 300;
    qreal m_value = 0;
    QVariantList m_curve;
    QVariantList m_reverseCurve;
    Status m_status = Status::Dismissed;
    bool m_curvingForward = true;
};
