/*
 * Provides timers and a UTC clock that follow an installed source, or real time when there is
 * none. A timer takes the source current at its start and keeps it until stopped or detached.
 */
#include "shared/utils/clock_timer.h"

namespace {

TimerSource *g_source = nullptr;
QDateTime g_utcAtSourceZero;

} // namespace

void TimerSource::install(TimerSource *source)
{
    g_source = source;
    // Dates the source's zero so that utcNow matches real time at installation and then moves only
    // with the source.
    if (source)
        g_utcAtSourceZero = QDateTime::currentDateTimeUtc().addMSecs(-source->now().count());
}

QDateTime TimerSource::utcNow()
{
    return g_source ? g_utcAtSourceZero.addMSecs(g_source->now().count()) : QDateTime::currentDateTimeUtc();
}

TimerSource *TimerSource::installed()
{
    return g_source;
}

ClockTimer::ClockTimer(QObject *parent) : QObject(parent)
{
    connect(&m_timer, &QTimer::timeout, this, &ClockTimer::timeout);
}

ClockTimer::~ClockTimer()
{
    stop();
}

void ClockTimer::start()
{
    stop();
    if (!g_source) {
        m_timer.start();
        return;
    }
    m_source = g_source;
    m_deadline = m_source->now() + std::chrono::milliseconds(m_timer.interval());
    m_source->add(this);
}

void ClockTimer::start(int ms)
{
    m_timer.setInterval(ms);
    start();
}

void ClockTimer::stop()
{
    m_timer.stop();
    if (m_source)
        std::exchange(m_source, nullptr)->remove(this);
}

bool ClockTimer::isActive() const
{
    return m_source || m_timer.isActive();
}

void ClockTimer::expire()
{
    if (!m_source)
        return;
    // State is settled before the signal, so a slot may restart or stop the timer. Repeats count
    // from the old deadline, so delays do not add up, and at least 1 ms keeps a zero interval
    // moving.
    if (m_timer.isSingleShot())
        stop();
    else
        m_deadline += std::chrono::milliseconds(std::max(1, m_timer.interval()));
    emit timeout();
}

void ClockTimer::detach()
{
    m_source = nullptr;
}
