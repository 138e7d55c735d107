// A key file left from a run without a Secret Service, met by an empty keyring of the test's
// own: its key moves into the keyring and the data written with it stays readable.

#include "keyring_item.h"
#include "private_bus.h"

#include <QTest>

#include "support/await_task.h"
#include "shared/services/secure_storage.h"
#include "store_file.h"

class TestSecureStorageKeySeed : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void leftoverKeyFileMovesIntoTheKeyring();

private:
    PrivateBus m_bus;
};

void TestSecureStorageKeySeed::initTestCase()
{
    QVERIFY(m_bus.start());
    QVERIFY(m_bus.startKeyring());
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".")));
}

void TestSecureStorageKeySeed::leftoverKeyFileMovesIntoTheKeyring()
{
    QTemporaryDir folder;
    const QString keyPath = folder.filePath(QStringLiteral("secure_storage.key"));
    const QByteArray key = StoreFile::randomBytes(32);
    StoreFile::writeAll(keyPath, key);
    StoreFile::writeAll(folder.filePath(QStringLiteral("secure_storage.dat")),
                        StoreFile::seal(key, R"({"access_token":"token"})"));
    QCOMPARE(KeyringItem::key(), std::nullopt);

    {
        SecureStorage storage(folder.path());
        QCOMPARE(awaitTask(storage.read(QStringLiteral("access_token"))), QStringLiteral("token"));
    }
    QCOMPARE(KeyringItem::key(), key);
    QVERIFY(!QFile::exists(keyPath));

    // The next run finds the key in the keyring alone.
    SecureStorage storage(folder.path());
    QCOMPARE(awaitTask(storage.read(QStringLiteral("access_token"))), QStringLiteral("token"));
}

QTEST_GUILESS_MAIN(TestSecureStorageKeySeed)
#include "tst_secure_storage_key_seed.moc"
