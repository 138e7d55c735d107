#include <QtTest>
#include <QRasterWindow>
#include <QTemporaryDir>

#include "core/window/services/window_lifecycle_service.h"
#include "core/window/services/window_manager.h"
#include "shared/services/app_services.h"
#include "shared/services/secure_storage.h"

// Runs on a real display with a window manager: moves, maximize and close go through it.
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
        QTest::qWait(200);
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
    }

    void burstOfMovesSavesOnceAfterTheLast()
    {
        QElapsedTimer clock;
        clock.start();
        for (int x : {100, 150, 200}) {
            m_window->setPosition(x, 60);
            QTest::qWait(180);
        }
        QTRY_COMPARE(m_window->x(), 200);
        // 500 ms after the first move nothing is stored yet: the timer restarted.
        QVERIFY(clock.elapsed() < 800);
        QTest::qWait(250);
        QCOMPARE(read("window_x"), std::nullopt);
        QTRY_COMPARE(read("window_x"), std::optional<QString>("200.0"));
        QCOMPARE(read("window_y"), std::optional<QString>("60.0"));
        QCOMPARE(read("window_w"), std::optional<QString>("1280.0"));
        QCOMPARE(read("window_h"), std::optional<QString>("720.0"));
        QCOMPARE(read("window_maximized"), std::optional<QString>("false"));
    }

    void maximizeKeepsRestoredBounds()
    {
        m_window->setPosition(120, 80);
        QTRY_COMPARE(read("window_x"), std::optional<QString>("120.0"));

        WindowManager::instance().maximize();
        QTRY_COMPARE(read("window_maximized"), std::optional<QString>("true"));
        QTest::qWait(600);
        QCOMPARE(read("window_x"), std::optional<QString>("120.0"));
        QCOMPARE(read("window_w"), std::optional<QString>("1280.0"));

        WindowManager::instance().unmaximize();
        QTRY_COMPARE(read("window_maximized"), std::optional<QString>("false"));
        QCOMPARE(read("window_x"), std::optional<QString>(QString::number(m_window->x()) + ".0"));
        QCOMPARE(read("window_w"), std::optional<QString>("1280.0"));
    }

    void closeSoonAfterMoveSavesWhileHiddenThenFlushesThenDestroys()
    {
        m_window->setPosition(300, 90);
        QTest::qWait(200);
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
        QTest::qWait(600);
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
    std::optional<QString> read(const char *key) { return QCoro::waitFor(m_store->read(QString::fromLatin1(key))); }

    AppServices m_services;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<SecureStorage> m_store;
    std::unique_ptr<QRasterWindow> m_window;
    std::unique_ptr<QSignalSpy> m_destroyed;
    QList<std::pair<bool, std::optional<QString>>> m_flushes;
};

QTEST_MAIN(TestWindowLifecycleService)
#include "tst_window_lifecycle_service.moc"
