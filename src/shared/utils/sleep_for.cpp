#include "shared/utils/sleep_for.h"

#include <QPointer>

#include <coroutine>

#include "shared/utils/clock_timer.h"

namespace {

class Sleep
{
public:
    Sleep(QObject *owner, std::chrono::milliseconds delay) : m_owner(owner), m_delay(delay) {}

    bool await_ready() const noexcept { return m_owner.isNull(); }

    void await_suspend(std::coroutine_handle<> waiting)
    {
        // A child of the owner, so that the owner's end ends the sleep too. The resume is a
        // direct call: a queued one aimed at the timer would be dropped with it.
        auto *timer = new ClockTimer(m_owner);
        timer->setSingleShot(true);
        QObject::connect(timer, &ClockTimer::timeout, timer, [timer, waiting] {
            QObject::disconnect(timer, &QObject::destroyed, nullptr, nullptr);
            timer->deleteLater();
            waiting.resume();
        });
        QObject::connect(timer, &QObject::destroyed, [waiting] { waiting.resume(); });
        timer->start(m_delay);
    }

    void await_resume() const noexcept {}

private:
    QPointer<QObject> m_owner;
    std::chrono::milliseconds m_delay;
};

} // namespace

QCoro::Task<void> sleepFor(QObject *owner, std::chrono::milliseconds delay)
{
    co_await Sleep(owner, delay);
}
