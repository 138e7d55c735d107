/*
 * Checks which CA path MediaCaBundle hands out for a given value of CORVALEN_EXTRA_CA_FILE. The
 * tests set or clear the variable through useExtraCa, which also has AppHosts reload, and only
 * then create an AppServices and ask for the path. With a readable extra file the answer is a new
 * file that goes with that AppServices; otherwise it is the configured path itself, or empty.
 */
#include <QFile>
#include <QRegularExpression>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QTemporaryDir>
#include <QTest>

#include "core/media/media_ca_bundle.h"
#include "shared/services/app_hosts.h"
#include "shared/services/app_services.h"

// The media engine's CA file: the system's certificates and the extra ones, written once, gone
// with the owner of the application's services.
class TestMediaCaBundle : public QObject
{
    Q_OBJECT
private slots:
    void init() { QVERIFY(m_dir.isValid()); }
    void cleanup()
    {
        qunsetenv("CORVALEN_EXTRA_CA_FILE");
        AppHosts::reloadForTests();
    }

    void bundleHoldsSystemAndExtraCasUntilTheOwnerGoes()
    {
        const QByteArray extra = "-----BEGIN CERTIFICATE-----\nZXh0cmE=\n-----END CERTIFICATE-----\n";
        const QString extraPath = m_dir.filePath(QStringLiteral("extra.pem"));
        QFile extraFile(extraPath);
        QVERIFY(extraFile.open(QIODevice::WriteOnly));
        extraFile.write(extra);
        extraFile.close();
        useExtraCa(extraPath);

        QString bundlePath;
        {
            // The inner block ends the services before the check that the file is gone.
            AppServices services;
            bundlePath = MediaCaBundle::path();
            QVERIFY(!bundlePath.isEmpty());
            QVERIFY(bundlePath != extraPath);
            QCOMPARE(MediaCaBundle::path(), bundlePath);

            QFile bundle(bundlePath);
            QVERIFY(bundle.open(QIODevice::ReadOnly));
            QByteArray expected;
            for (const QSslCertificate &certificate : QSslConfiguration::systemCaCertificates())
                expected += certificate.toPem();
            // The extra file's bytes come last and unchanged, then one added newline: extra
            // already ends in one, so the bundle ends in two.
            QCOMPARE(bundle.readAll(), expected + extra + "\n");
        }
        QVERIFY(!QFile::exists(bundlePath));
    }

    void withoutAReadableExtraCaThereIsNoBundle_data()
    {
        QTest::addColumn<bool>("configured");
        QTest::newRow("none configured") << false;
        QTest::newRow("unreadable") << true;
    }

    void withoutAReadableExtraCaThereIsNoBundle()
    {
        QFETCH(bool, configured);
        const QString missing = m_dir.filePath(QStringLiteral("missing.pem"));
        useExtraCa(configured ? missing : QString());
        AppServices services;
        // The expected warning has to be announced before path() is called, and QTest fails the
        // row if it does not come.
        if (configured)
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Failed to read the extra CA file:")));
        // An unreadable file is handed on as it is, so the engine reports it.
        QCOMPARE(MediaCaBundle::path(), configured ? missing : QString());
    }

private:
    static void useExtraCa(const QString &path)
    {
        // An empty path removes the variable instead of setting it to an empty text.
        if (path.isEmpty())
            qunsetenv("CORVALEN_EXTRA_CA_FILE");
        else
            qputenv("CORVALEN_EXTRA_CA_FILE", path.toLocal8Bit());
        AppHosts::reloadForTests();
    }

    QTemporaryDir m_dir;
};

QTEST_GUILESS_MAIN(TestMediaCaBundle)
#include "tst_media_ca_bundle.moc"
