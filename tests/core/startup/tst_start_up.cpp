#include <QEventLoop>
#include <QFile>
#include <QRegularExpression>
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

// Start-up whose main window cannot be built: it logs the QML error and ends the event loop
// with status 1 instead of running on without a window.
class TestStartUp : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void windowThatFailsToLoadEndsTheRunWithItsError();

private:
    AppServices m_services;
    QTemporaryDir m_home;
};

void TestStartUp::initTestCase()
{
    QVERIFY(m_home.isValid());
    isolateUserFolders(m_home.path());
    // Nothing answers here, and nothing is asked before the window.
    pointHostsAt(QStringLiteral("127.0.0.1:9"));
}

void TestStartUp::windowThatFailsToLoadEndsTheRunWithItsError()
{
    const QString path = m_home.filePath(QStringLiteral("Broken.qml"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("import QtQuick\nWindow {\n");
    file.close();

    SecureStorage store(m_home.filePath(QStringLiteral("store")));
    StartUp startUp(store, RefreshAccessTokenService::instance(), SupportedMediaLists::formatsTable());
    startUp.setWindowUrlForTests(QUrl::fromLocalFile(path));
    QTest::ignoreMessage(QtCriticalMsg, QRegularExpression(QStringLiteral("^Cannot create the main window: .*Broken\\.qml")));
    startUp.run();
    QEventLoop loop;
    // Only ends a start-up that never ends the loop itself.
    QTimer::singleShot(120000, &loop, [&loop] { loop.exit(-1); });
    QCOMPARE(loop.exec(), 1);
    QVERIFY(!startUp.window());
}

QTEST_MAIN(TestStartUp)
#include "tst_start_up.moc"
