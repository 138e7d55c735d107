/*
 * Checks how key events pass through EarlyKeyDispatcher before a window gets them. init installs
 * the shared dispatcher on a new RecordingWindow, and tests register handlers through the add
 * helper. An event sent to the window goes to the handlers first and ends up in received only if
 * none of them returned true; cleanup then removes the handlers and uninstalls. The last test
 * instead makes its own dispatcher and calls dispatch directly.
 */
#include <QtTest>
#include <QWindow>

#include "shared/services/early_key_dispatcher.h"
#include "shared/services/app_services.h"

// Receives what the handlers let through, like the focused view would.
class RecordingWindow : public QWindow
{
public:
    QList<QEvent::Type> received;

protected:
    void keyPressEvent(QKeyEvent *) override { received.append(QEvent::KeyPress); }
    void keyReleaseEvent(QKeyEvent *) override { received.append(QEvent::KeyRelease); }
};

class TestEarlyKeyDispatcher : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        m_window = std::make_unique<RecordingWindow>();
        EarlyKeyDispatcher::instance().install(m_window.get());
    }

    void cleanup()
    {
        // Handlers capture locals of the test by reference, so none may stay in the shared
        // dispatcher after the test has returned.
        for (auto id : m_ids)
            EarlyKeyDispatcher::instance().remove(id);
        m_ids.clear();
        EarlyKeyDispatcher::instance().install(nullptr);
    }

    void handlersRunInRegistrationOrderUntilOneHandles()
    {
        QStringList calls;
        add([&](QKeyEvent &) { calls << "first"; return false; });
        add([&](QKeyEvent &e) { calls << "second"; return e.key() == Qt::Key_Escape; });
        add([&](QKeyEvent &) { calls << "third"; return false; });

        QTest::keyClick(m_window.get(), Qt::Key_A);
        // keyClick sends a press and a release, so three handlers that let both through make six
        // calls.
        QCOMPARE(calls, QStringList({"first", "second", "third", "first", "second", "third"}));
        QCOMPARE(m_window->received, QList<QEvent::Type>({QEvent::KeyPress, QEvent::KeyRelease}));

        calls.clear();
        m_window->received.clear();
        QTest::keyClick(m_window.get(), Qt::Key_Escape);
        // "second" handles both the press and the release of Escape, so "third" is not reached and
        // the window gets neither.
        QCOMPARE(calls, QStringList({"first", "second", "first", "second"}));
        QVERIFY(m_window->received.isEmpty());
    }

    void pressRepeatAndReleaseAllArrive()
    {
        QList<std::pair<QEvent::Type, bool>> seen;
        add([&](QKeyEvent &e) { seen.append({e.type(), e.isAutoRepeat()}); return false; });
        QTest::sendKeyEvent(QTest::Press, m_window.get(), Qt::Key_Escape, QString(), Qt::NoModifier);
        // Built by hand because the last argument has to mark the press as an auto-repeat.
        QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier, QString(), true);
        QCoreApplication::sendEvent(m_window.get(), &repeat);
        QTest::sendKeyEvent(QTest::Release, m_window.get(), Qt::Key_Escape, QString(), Qt::NoModifier);
        QCOMPARE(seen, (QList<std::pair<QEvent::Type, bool>>{{QEvent::KeyPress, false}, {QEvent::KeyPress, true}, {QEvent::KeyRelease, false}}));
    }

    void handlerRemovedDuringDispatchIsSkipped()
    {
        QStringList calls;
        EarlyKeyDispatcher::Id second = 0;
        // second is captured by reference: it is still 0 when this lambda is made, but holds the
        // real id by the time a key arrives.
        add([&](QKeyEvent &) { calls << "first"; EarlyKeyDispatcher::instance().remove(second); return false; });
        second = add([&](QKeyEvent &) { calls << "second"; return true; });
        QTest::sendKeyEvent(QTest::Press, m_window.get(), Qt::Key_Escape, QString(), Qt::NoModifier);
        QCOMPARE(calls, QStringList({"first"}));
        // The removed handler would have returned true and kept the press from the window, so its
        // arrival confirms the skip. cleanup calls remove once more with the same id.
        QCOMPARE(m_window->received, QList<QEvent::Type>({QEvent::KeyPress}));
    }

    // A registration takes its handler out of the dispatcher it was added to when it is reset,
    // moved over or destroyed, and touches nothing once that dispatcher is gone.
    void registrationLivesWithItsOwner()
    {
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        auto dispatcher = std::make_unique<EarlyKeyDispatcher>();
        int calls = 0;
        const auto handler = [&](QKeyEvent &) { ++calls; return true; };

        EarlyKeyRegistration first(*dispatcher, handler);
        QVERIFY(first);
        QVERIFY(dispatcher->dispatch(escape));
        EarlyKeyRegistration moved = std::move(first);
        QVERIFY(!first);
        // Resetting the moved-from object must leave the handler registered, which the next
        // dispatch confirms by reaching it a second time.
        first.reset();
        QVERIFY(dispatcher->dispatch(escape));
        moved.reset();
        QVERIFY(!dispatcher->dispatch(escape));
        QCOMPARE(calls, 2);

        {
            EarlyKeyRegistration scoped(*dispatcher, handler);
            // The temporary dies at the end of this statement and scoped at the closing brace; the
            // registration now held by moved must outlast both.
            moved = EarlyKeyRegistration(*dispatcher, handler);
        }
        QVERIFY(dispatcher->dispatch(escape));
        QCOMPARE(calls, 3);

        // The dispatcher goes before the registration, so that the reset below runs with nothing
        // left to unregister from.
        dispatcher.reset();
        moved.reset();
        QVERIFY(!moved);
    }

private:
    // Keeps the id for cleanup, which QTest also runs when a failed check ends the test early.
    EarlyKeyDispatcher::Id add(EarlyKeyDispatcher::Handler handler)
    {
        const auto id = EarlyKeyDispatcher::instance().add(std::move(handler));
        m_ids.append(id);
        return id;
    }

    // Declared before the window and therefore destroyed after it.
    AppServices m_services;
    std::unique_ptr<RecordingWindow> m_window;
    QList<EarlyKeyDispatcher::Id> m_ids;
};

QTEST_MAIN(TestEarlyKeyDispatcher)
#include "tst_early_key_dispatcher.moc"
