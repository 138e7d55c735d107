// Runs against the Secret Service of the test session (scripts/test-session), which sets
// CORVALEN_TEST_SECRET_SERVICE once its keyring is unlocked. Other tests of the session share
// that keyring and its one key, so nothing here removes or replaces it.

#include "keyring_item.h"

#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include "support/await_task.h"
#include "shared/services/secure_storage.h"
#include "store_file.h"

class TestSecureStorageKeyring : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();

    void keyLivesInTheSecretService();

private:
    QString dataPath() const { return m_folder->filePath(QStringLiteral("secure_storage.dat")); }
    QString keyPath() const { return m_folder->filePath(QStringLiteral("secure_storage.key")); }

    std::unique_ptr<QTemporaryDir> m_folder;
};

void TestSecureStorageKeyring::initTestCase()
{
    if (qEnvironmentVariableIsEmpty("CORVALEN_TEST_SECRET_SERVICE"))
        QSKIP("needs the Secret Service of scripts/test-session");
}

void TestSecureStorageKeyring::init()
{
    m_folder = std::make_unique<QTemporaryDir>();
    QVERIFY(m_folder->isValid());
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".")));
}

void TestSecureStorageKeyring::keyLivesInTheSecretService()
{
    {
        SecureStorage storage(m_folder->path());
        awaitTask(storage.write(QStringLiteral("access_token"), QStringLiteral("token")));
    }
    QVERIFY(!QFile::exists(keyPath()));
    const auto key = KeyringItem::key();
    QVERIFY(key);
    QCOMPARE(key->size(), 32);
    QCOMPARE(StoreFile::open(*key, StoreFile::readAll(dataPath())),
             QByteArray(R"({"access_token":"token"})"));

    // A later store reads the same key back.
    SecureStorage storage(m_folder->path());
    QCOMPARE(awaitTask(storage.read(QStringLiteral("access_token"))), QStringLiteral("token"));
    QCOMPARE(KeyringItem::key(), key);
}

QTEST_GUILESS_MAIN(TestSecureStorageKeyring)
#include "tst_secure_storage_keyring.moc"
