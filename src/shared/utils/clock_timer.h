#pragma once

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <chrono>
#include <utility>

class ClockTimer;

// Where ClockTimers take their time from instead of QTimer. Only tests install one, so that
// they step time rather than wait for it; the product always runs on QTimer.
class TimerSource
{
public:
    virtual ~TimerSource() = default;

    virtual std::chrono::milliseconds now() const = 0;
    // The timer's deadline is set; the source calls ClockTimer::expire() once it is due.
    virtual void add(ClockTimer *timer) = 0;
    virtual void remove(ClockTimer *timer) = 0;

    // One at a time, on the thread that runs the timers; nullptr goes back to QTimer.
    static void install(TimerSource *source);
    static TimerSource *installed();
    // The time of day in UTC: the system's, or while a source is installed, the system's at its
    // install moved on by the source's time, so expiry dates follow a test's steps.
    static QDateTime utcNow();
};

// A QTimer (single-shot or repeating, same calls) that follows the installed TimerSource when
// it is started while one is installed.
class ClockTimer : public QObject
{
    Q_OBJECT

public:
    explicit ClockTimer(QObject *parent = nullptr);
    ~ClockTimer() override;

    void setSingleShot(bool singleShot) { m_timer.setSingleShot(singleShot); }
    bool isSingleShot() const { return m_timer.isSingleShot(); }
    void setInterval(int ms) { m_timer.setInterval(ms); }
    void setInterval(std::chrono::milliseconds interval) { m_timer.setInterval(interval); }
    int interval() const { return m_timer.interval(); }
    void setTimerType(Qt::TimerType type) { m_timer.setTimerType(type); }

    void start();
    void start(int ms);
    void start(std::chrono::milliseconds interval) { start(int(interval.count())); }
    void stop();
    bool isActive() const;
    std::chrono::milliseconds deadline() const { return m_deadline; }

    // Calls the functor once after the delay, unless the context is gone by then.
    template <typename Functor>
    static void singleShot(std::chrono::milliseconds delay, QObject *context, Functor functor)
    {
        auto *timer = new ClockTimer(context);
        timer->setSingleShot(true);
        connect(timer, &ClockTimer::timeout, context, [timer, functor = std::move(functor)]() mutable {
            timer->deleteLater();
            functor();
        });
        timer->start(int(delay.count()));
    }

    // For the installed source: the deadline has come.
    void expire();
    // For the installed source when it goes: the timer stops without firing.
    void detach();

signals:
    void timeout();

private:
    QTimer m_timer;
    TimerSource *m_source = nullptr;
    std::chrono::milliseconds m_deadline{0};
};
