#pragma once

#include <QElapsedTimer>
#include <QtGlobal>
#include <chrono>

#include "shared/utils/clock_timer.h"

// A transfer's rate as the upload form and the download button show it: recomputed on the
// first progress event 250 ms or more after the last sample, kept in between.
class TransferRateSampler
{
public:
    explicit TransferRateSampler(std::chrono::milliseconds start) : m_sampleTime(start) {}

    // The rate to show for this event, in bytes per second.
    double onProgress(std::chrono::milliseconds now, qint64 sent)
    {
        const auto elapsed = now - m_sampleTime;
        if (elapsed >= std::chrono::milliseconds(250)) {
            m_speed = std::max(0.0, double(sent - m_sampleBytes) / (double(elapsed.count()) / 1000.0));
            m_sampleTime = now;
            m_sampleBytes = sent;
        }
        return m_speed;
    }

    // The time samples are taken on: a test's clock while one is installed.
    static std::chrono::milliseconds clockNow()
    {
        if (const TimerSource *source = TimerSource::installed())
            return source->now();
        static QElapsedTimer clock;
        if (!clock.isValid())
            clock.start();
        return std::chrono::milliseconds(clock.elapsed());
    }

private:
    std::chrono::milliseconds m_sampleTime;
    qint64 m_sampleBytes = 0;
    double m_speed = 0;
};
