// A Secret Service that takes every call and never answers, as a locked keyring waiting on an
// unlock prompt does: the store must give up on it in time and use its key file.

#include "private_bus.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QTest>


#include "support/await_task.h"
#include "shared/services/secure_storage.h"

namespace {

GDBusMessage *dropCalls(GDBusConnection *, GDBusMessage *message, gboolean incoming, gpointer)
{
    if (incoming && g_dbus_message_get_message_type(message) == G_DBUS_MESSAGE_TYPE_METHOD_CALL) {
        g_object_unref(message);
        return nullptr;
    }
    return message;
}

} // namespace

class TestSecureStorageSilentService : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void fallsBackToTheKeyFileInTime();

private:
    PrivateBus m_bus;
};

void TestSecureStorageSilentService::initTestCase()
{
    QVERIFY(m_bus.start());
    QVERIFY(m_bus.connection());
    g_dbus_connection_add_filter(m_bus.connection(), &dropCalls, nullptr, nullptr);
    QVERIFY(m_bus.own("org.freedesktop.secrets"));
}

void TestSecureStorageSilentService::fallsBackToTheKeyFileInTime()
{
    const QRegularExpression warning(QStringLiteral("No Secret Service answered"));
    QTest::ignoreMessage(QtWarningMsg, warning);
    QTest::failOnWarning(warning);
    QTemporaryDir folder;
    SecureStorage storage(folder.path());

    QElapsedTimer clock;
    clock.start();
    awaitTask(storage.write(QStringLiteral("window_w"), QStringLiteral("1280.0")));
    const qint64 firstMs = clock.restart();
    QVERIFY2(firstMs >= 2900 && firstMs < 5000, qPrintable(QString::number(firstMs)));
    QCOMPARE(QFile(folder.filePath(QStringLiteral("secure_storage.key"))).size(), 32);

    // The key is resolved once: later operations do not ask again.
    QCOMPARE(awaitTask(storage.read(QStringLiteral("window_w"))), QStringLiteral("1280.0"));
    QVERIFY(clock.elapsed() < 1000);
}

QTEST_GUILESS_MAIN(TestSecureStorageSilentService)
#include "tst_secure_storage_silent_service.moc"
