#include <QGuiApplication>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QtQml/qqmlextensionplugin.h>

#include "core/startup/start_up.h"
#include "features/auth/services/refresh_access_token_service.h"
#include "features/dashboard/widgets/server_content/media/navigation/upload/models/supported_media.h"
#include "shared/services/app_services.h"
#include "shared/services/secure_storage.h"
#include "support/local_hosts.h"

Q_IMPORT_QML_PLUGIN(CorvalenPlugin)

// A quit request while the client runs, as the system's session end or a host of the start-up
// makes it. Closing is intercepted, so the request's close of the window is refused and the
// close sequence runs in its place; the run must still end by itself once that sequence has
// destroyed the window. A start-up runs once per process, hence a test of its own.
class TestStartUpQuit : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void quitRequestOnceTheFirstScreenShowsEndsTheRun();

private:
    AppServices m_services;
    QTemporaryDir m_home;
};

void TestStartUpQuit::initTestCase()
{
    QVERIFY(m_home.isValid());
    isolateUserFolders(m_home.path());
    // Nothing answers here: no stored session, and the update check fails as offline.
    pointHostsAt(QStringLiteral("127.0.0.1:9"));
}

void TestStartUpQuit::quitRequestOnceTheFirstScreenShowsEndsTheRun()
{
    SecureStorage store(m_home.filePath(QStringLiteral("store")));
    StartUp startUp(store, RefreshAccessTokenService::instance(), SupportedMediaLists::formatsTable());
    bool quitAsked = false;
    const auto quitOnFirstFrame = [&]() -> QCoro::Task<void> {
        co_await startUp.run();
        QQuickWindow *window = startUp.window();
        if (!window)
            co_return;
        QObject::connect(window, &QQuickWindow::frameSwapped, window, [&quitAsked] {
            quitAsked = true;
            QCoreApplication::quit();
        }, Qt::ConnectionType(Qt::QueuedConnection | Qt::SingleShotConnection));
        window->update();
    };
    quitOnFirstFrame();
    // Only ends a run that the quit request left running.
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, [] { QCoreApplication::exit(-1); });
    watchdog.start(120000);
    QCOMPARE(QCoreApplication::exec(), 0);
    QVERIFY(quitAsked);
    // Ended by the close sequence: the window was hidden and its native window destroyed.
    QVERIFY(startUp.window());
    QVERIFY(!startUp.window()->isVisible());
    QVERIFY(!startUp.window()->handle());
}

QTEST_MAIN(TestStartUpQuit)
#include "tst_start_up_quit.moc"
