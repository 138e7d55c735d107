/*
 * Checks which hosts and which extra CA file AppHosts reports, and whether a TLS request trusts
 * that CA. A local service takes the place of the hosts: initTestCase starts it, writes its CA to
 * a temporary file, points the environment at both and makes AppHosts read again. What the tests
 * then expect depends on the compile-time developmentBuild flag.
 */
#include "local_service.h"
#include "shared/services/app_hosts.h"
#include "support/local_hosts.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using Accessor = QString (*)();
// QTest data columns need a metatype, which a plain function pointer type lacks until it is
// declared.
Q_DECLARE_METATYPE(Accessor)

// Built twice from the same unit: as a development build, which follows the override variables,
// and as a release build, which must ignore every one of them, the extra CA above all.
class TestAppHosts : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void overrides_data();
    void overrides();
    void extraCaTrust();

private:
    static constexpr bool developmentBuild = CORVALEN_DEVELOPMENT_OVERRIDES;

    QTemporaryDir m_dir;
    LocalService m_service;
    QString m_caFile;
};

void TestAppHosts::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QVERIFY2(m_service.start(), qPrintable(m_service.errorString()));
    m_caFile = m_dir.filePath(QStringLiteral("ca.pem"));
    QVERIFY(m_service.writeCaCertificate(m_caFile));
    pointHostsAt(m_service.hostAndPort());
    qputenv("CORVALEN_EXTRA_CA_FILE", m_caFile.toLocal8Bit());
    // Comes after the variables are set, so that AppHosts picks up this service's address and CA
    // file.
    AppHosts::reloadForTests();
}

void TestAppHosts::overrides_data()
{
    QTest::addColumn<Accessor>("accessor");
    QTest::addColumn<QString>("overridden");
    QTest::addColumn<QString>("compiledIn");
    // QTest runs data functions after initTestCase, so the service's address and m_caFile are
    // already filled in here.
    const QString service = m_service.hostAndPort();
    QTest::newRow("api") << Accessor(&AppHosts::api) << service << QStringLiteral(CORVALEN_DEFAULT_API_HOST);
    QTest::newRow("cdn") << Accessor(&AppHosts::cdn) << service << QStringLiteral(CORVALEN_DEFAULT_CDN_HOST);
    QTest::newRow("download") << Accessor(&AppHosts::download) << service << QStringLiteral(CORVALEN_DEFAULT_DOWNLOAD_HOST);
    // Unlike the hosts, this has no compiled-in value: a release build must report an empty path.
    QTest::newRow("extra CA file") << Accessor(&AppHosts::extraCaFile) << m_caFile << QString();
}

void TestAppHosts::overrides()
{
    QFETCH(Accessor, accessor);
    QFETCH(QString, overridden);
    QFETCH(QString, compiledIn);
    QCOMPARE(accessor(), developmentBuild ? overridden : compiledIn);
}

// The service's CA, named by CORVALEN_EXTRA_CA_FILE, is trusted only by a development build.
void TestAppHosts::extraCaTrust()
{
    QVERIFY(AppHosts::installExtraCa());
    QNetworkAccessManager network;
    std::unique_ptr<QNetworkReply> reply(network.get(QNetworkRequest(QUrl(m_service.baseUrl() + QStringLiteral("/secure/users/me")))));
    QTRY_VERIFY_WITH_TIMEOUT(reply->isFinished(), 60000);
    if (developmentBuild) {
        // The request carries no credentials, so 401 is the expected answer; getting an HTTP
        // status at all shows that the TLS handshake succeeded.
        QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 401);
    } else {
        QCOMPARE(reply->error(), QNetworkReply::SslHandshakeFailedError);
        // Without a status, the request ended before any HTTP answer came.
        QVERIFY(!reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid());
    }
}

QTEST_GUILESS_MAIN(TestAppHosts)
#include "tst_app_hosts.moc"
