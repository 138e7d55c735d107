#include <QEventLoop>
#include <QTest>
#include <QTimer>

#include <memory>

#include "shared/utils/sleep_for.h"
#include "support/test_clock.h"

using namespace std::chrono_literals;

// The owner-bound sleep that polling loops wait on: it wakes inside a running event loop on
// the real clock, on the test clock at its deadline, and at once when its owner goes.
class TestSleepFor : public QObject
{
    Q_OBJECT
private slots:
    void wakesInsideARunningEventLoop();
    void wakesAtTheTestClocksDeadline();
    void ownerGoneEndsTheSleepAtOnce();
};

namespace {

QCoro::Task<void> sleepThenMark(QObject *owner, std::chrono::milliseconds delay, bool *woke)
{
    co_await sleepFor(owner, delay);
    *woke = true;
}

} // namespace

void TestSleepFor::wakesInsideARunningEventLoop()
{
    // Two sleeps in a row, as a polling loop takes them, on Qt's own timers from inside exec()
    // as the product runs. Zero-length sleeps fall due at the loop's next turns, so the wait is
    // counted in turns of the loop, not in time.
    QObject owner;
    QEventLoop loop;
    int wakes = 0;
    auto twice = [&]() -> QCoro::Task<void> {
        co_await sleepFor(&owner, 0ms);
        ++wakes;
        co_await sleepFor(&owner, 0ms);
        ++wakes;
    };
    auto task = twice();
    QTimer turns;
    turns.setInterval(0);
    int turnsTaken = 0;
    connect(&turns, &QTimer::timeout, &loop, [&] {
        if (task.isReady() || ++turnsTaken > 100)
            loop.quit();
    });
    turns.start();
    loop.exec();
    QCOMPARE(wakes, 2);
}

void TestSleepFor::wakesAtTheTestClocksDeadline()
{
    TestClock clock;
    QObject owner;
    bool woke = false;
    auto task = sleepThenMark(&owner, 1s, &woke);
    clock.advance(999ms);
    QVERIFY(!woke);
    clock.advance(1ms);
    QVERIFY(woke);
    QCOMPARE(clock.pendingCount(), 0);
}

void TestSleepFor::ownerGoneEndsTheSleepAtOnce()
{
    auto owner = std::make_unique<QObject>();
    bool woke = false;
    auto task = sleepThenMark(owner.get(), 1h, &woke);
    QVERIFY(!woke);
    owner.reset();
    QVERIFY(woke);
    QVERIFY(task.isReady());

    bool wokeWithoutOwner = false;
    auto late = sleepThenMark(nullptr, 1h, &wokeWithoutOwner);
    QVERIFY(wokeWithoutOwner);
}

QTEST_GUILESS_MAIN(TestSleepFor)
#include "tst_sleep_for.moc"
