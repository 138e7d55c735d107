#include <QtTest>
#include <QRasterWindow>
#include <QTemporaryDir>

#include "core/window/services/window_lifecycle_service.h"
#include "core/window/services/window_manager.h"
#include "shared/services/app_services.h"
#include "shared/services/secure_storage.h"
#include "support/test_clock.h"

using namespace std::chrono_literals;

// Runs on a real display with a window manager: moves, maximize and close go through it. The
// save delay runs on a test clock; the window manager's answers are waited for.
class TestWindowLifecycleService : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        m_store = std::make_unique<SecureStorage>(m_dir->path());
        m_window = std::make_unique<QRasterWindow>();
        WindowManager &manager = WindowManager::instance();
        manager.attach(m_window.get());
        manager.prepare({QSizeF(1280, 720), false, QSizeF(1280, 720)});
        manager.setPreventClose(true);
        manager.setPosition(QPointF(40, 30));
        manager.show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        // Placed where asked before the service watches it.
        QTRY_COMPARE(m_window->position(), QPoint(40, 30));
        m_clock = std::make_unique<TestClock>();
        m_flushes.clear();
        WindowLifecycleService &service = WindowLifecycleService::instance();
        service.init(manager, *m_store);
        service.setFlushBeforeDestroy([this]() -> QCoro::Task<void> {
            m_flushes.append({m_window->isVisible(), read("window_x")});
            co_return;
        });
        m_destroyed = std::make_unique<QSignalSpy>(&manager, &WindowManager::windowDestroyed);
    }

    void cleanup()
    {
        WindowManager::instance().attach(nullptr);
        m_window.reset();
        m_clock.reset();
    }

    void burstOfMovesSavesOnceAfterTheLast()
    {
        WindowLifecycleService &service = WindowLifecycleService::instance();
        for (int x : {100, 150, 200}) {
            moveTo(x, 60);
            m_clock->advance(180ms);
        }
        // 540 ms after the first move nothing is stored yet: the timer restarted.
        QVERIFY(service.isSavePending());
        m_clock->advance(319ms);
        QVERIFY(service.isSavePending());
        m_clock->advance(1ms);
        QVERIFY(!service.isSavePending());
        QTRY_COMPARE(read("window_x"), std::optional<QString>("200.0"));
        QCOMPARE(read("window_y"), std::optional<QString>("60.0"));
        QCOMPARE(read("window_w"), std::optional<QString>("1280.0"));
        QCOMPARE(read("window_h"), std::optional<QString>("720.0"));
        QCOMPARE(read("window_maximized"), std::optional<QString>("false"));
    }

    void maximizeKeepsRestoredBounds()
    {
        moveTo(120, 80);
        m_clock->advance(500ms);
        QTRY_COMPARE(read("window_x"), std::optional<QString>("120.0"));

        // The maximized window's moves and resizes come in several events: each restarts the
        // delay, and every save of the maximized window stores only that flag.
        WindowManager::instance().maximize();
        QTRY_COMPARE((m_clock->advance(500ms), read("window_maximized")), std::optional<QString>("true"));
        m_clock->advance(500ms);
        QCOMPARE(read("window_x"), std::optional<QString>("120.0"));
        QCOMPARE(read("window_w"), std::optional<QString>("1280.0"));

        // The window manager may still be moving and resizing the restored window after the first
        // save of it; each of its events restarts the delay, so the stored bounds catch up.
        WindowManager::instance().unmaximize();
        QTRY_COMPARE((m_clock->advance(500ms), read("window_maximized")), std::optional<QString>("false"));
        QTRY_COMPARE(m_window->width(), 1280);
        QTRY_COMPARE((m_clock->advance(500ms), read("window_w")), std::optional<QString>("1280.0"));
        QTRY_COMPARE((m_clock->advance(500ms), read("window_x")), std::optional<QString>(QString::number(m_window->x()) + ".0"));
    }

    // A full-screen window is not the one to restore: its screen-sized bounds and its cleared
    // maximized state are left out of the store, which keeps what the window had before.
    void fullScreenKeepsRestoredBounds()
    {
        moveTo(120, 80);
        m_clock->advance(500ms);
        QTRY_COMPARE(read("window_x"), std::optional<QString>("120.0"));

        QSignalSpy resized(&WindowManager::instance(), &WindowManager::resized);
        WindowManager::instance().setFullScreen(true);
        QTRY_VERIFY(WindowManager::instance().isFullScreen());
        QTRY_VERIFY(m_window->width() > 1280 || m_window->height() > 720);
        QTRY_VERIFY(!resized.isEmpty());
        m_clock->advance(500ms);
        QVERIFY(!WindowLifecycleService::instance().isSavePending());
        QCOMPARE(read("window_x"), std::optional<QString>("120.0"));
        QCOMPARE(read("window_w"), std::optional<QString>("1280.0"));
        QCOMPARE(read("window_h"), std::optional<QString>("720.0"));
        QCOMPARE(read("window_maximized"), std::optional<QString>("false"));

        WindowManager::instance().setFullScreen(false);
        QTRY_VERIFY(!WindowManager::instance().isFullScreen());
        QTRY_COMPARE(m_window->width(), 1280);
        QTRY_COMPARE((m_clock->advance(500ms), read("window_w")), std::optional<QString>("1280.0"));
    }

    void closeSoonAfterMoveSavesWhileHiddenThenFlushesThenDestroys()
    {
        moveTo(300, 90);
        QVERIFY(WindowLifecycleService::instance().isSavePending());
        m_window->close();
        QTRY_COMPARE(m_destroyed->count(), 1);
        QCOMPARE(m_flushes.size(), 1);
        QCOMPARE(m_flushes[0].first, false);
        QCOMPARE(m_flushes[0].second, std::optional<QString>("300.0"));
        QVERIFY(!m_window->isVisible());
    }

    void closeWithoutPendingSaveWritesNoWindowKey()
    {
        QCoro::waitFor(m_store->remove(QStringLiteral("window_maximized")));
        m_window->close();
        QTRY_COMPARE(m_destroyed->count(), 1);
        QCOMPARE(m_flushes.size(), 1);
        QCOMPARE(read("window_maximized"), std::nullopt);
        QCOMPARE(read("window_x"), std::nullopt);
    }

    void fullScreenIsPublished()
    {
        BoolNotifier &notifier = WindowLifecycleService::isFullScreenNotifier();
        WindowManager::instance().setFullScreen(true);
        QTRY_VERIFY(notifier.value());
        WindowManager::instance().setFullScreen(false);
        QTRY_VERIFY(!notifier.value());
    }

private:
    // Moves the window and waits until the window manager has moved it.
    void moveTo(int x, int y)
    {
        QSignalSpy moved(&WindowManager::instance(), &WindowManager::moved);
        m_window->setPosition(x, y);
        QTRY_VERIFY(!moved.isEmpty());
        QTRY_COMPARE(m_window->position(), QPoint(x, y));
    }

    std::optional<QString> read(const char *key) { return QCoro::waitFor(m_store->read(QString::fromLatin1(key))); }

    AppServices m_services;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<SecureStorage> m_store;
    std::unique_ptr<QRasterWindow> m_window;
    std::unique_ptr<QSignalSpy> m_destroyed;
    std::unique_ptr<TestClock> m_clock;
    QList<std::pair<bool, std::optional<QString>>> m_flushes;
};

QTEST_MAIN(TestWindowLifecycleService)
#include "tst_window_lifecycle_service.moc"
