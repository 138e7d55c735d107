#pragma once

#include <QAnimationDriver>
#include <QCoreApplication>
#include <QList>

#include <algorithm>
#include <chrono>

#include "shared/utils/clock_timer.h"

// Time that moves only when the test says so: while one exists, ClockTimers started on this
// thread and Qt's animations (QVariantAnimation and the like) run on it. advance() fires due
// timers in deadline order and steps the animations frame by frame, so a test checks what
// holds just before and just after a deadline without waiting for it.
class TestClock final : public TimerSource
{
public:
    // Without `animations`, Qt's animations keep their own driver: for a test whose window has
    // run its animations already, since a driver cannot be swapped then.
    explicit TestClock(bool animations = true) : m_animations(animations)
    {
        TimerSource::install(this);
        if (m_animations)
            m_driver.install();
    }
    ~TestClock() override
    {
        TimerSource::install(nullptr);
        for (ClockTimer *timer : std::as_const(m_timers))
            timer->detach();
        if (m_animations)
            m_driver.uninstall();
    }
    TestClock(const TestClock &) = delete;
    TestClock &operator=(const TestClock &) = delete;

    std::chrono::milliseconds now() const override { return m_now; }
    void add(ClockTimer *timer) override { m_timers.append(timer); }
    void remove(ClockTimer *timer) override { m_timers.removeOne(timer); }

    // Timers waiting to fall due, and the time to the first of them (-1 when none waits).
    int pendingCount() const { return int(m_timers.size()); }
    qint64 msUntilNext() const
    {
        const auto due = std::min_element(m_timers.cbegin(), m_timers.cend(), [](ClockTimer *a, ClockTimer *b) {
            return a->deadline() < b->deadline();
        });
        return due == m_timers.cend() ? -1 : ((*due)->deadline() - m_now).count();
    }

    void advance(std::chrono::milliseconds by)
    {
        const std::chrono::milliseconds end = m_now + by;
        do {
            // Posted work first: an animation started since the last step registers with
            // its driver through a queued call.
            QCoreApplication::sendPostedEvents();
            const std::chrono::milliseconds frame = std::min(end, m_now + kFrame);
            fireUntil(frame);
            m_now = frame;
            m_driver.step(m_now);
        } while (m_now < end);
        QCoreApplication::sendPostedEvents();
    }

private:
    static constexpr std::chrono::milliseconds kFrame{16};

    // Qt's animation timer adds elapsed() to the time it had when the driver started.
    class Driver final : public QAnimationDriver
    {
    public:
        Driver()
        {
            connect(this, &QAnimationDriver::started, this, [this] { m_startedAt = m_now; });
        }
        // Stopped, Qt's timer would take its time from the wall clock.
        void step(std::chrono::milliseconds now)
        {
            m_now = now.count();
            if (isRunning())
                advance();
        }
        qint64 elapsed() const override { return m_now - m_startedAt; }

    private:
        qint64 m_now = 0;
        qint64 m_startedAt = 0;
    };

    void fireUntil(std::chrono::milliseconds limit)
    {
        for (;;) {
            const auto due = std::min_element(m_timers.cbegin(), m_timers.cend(), [](ClockTimer *a, ClockTimer *b) {
                return a->deadline() < b->deadline();
            });
            if (due == m_timers.cend() || (*due)->deadline() > limit)
                return;
            m_now = std::max(m_now, (*due)->deadline());
            (*due)->expire();
            QCoreApplication::sendPostedEvents();
        }
    }

    QList<ClockTimer *> m_timers;
    std::chrono::milliseconds m_now{0};
    bool m_animations;
    Driver m_driver;
};
