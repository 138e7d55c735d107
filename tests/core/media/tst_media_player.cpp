#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "core/media/media_engine.h"
#include "core/media/media_player.h"
#include "support/posted_events.h"
#include "support/service_fixture.h"

using namespace std::chrono_literals;

// The player core without a picture: local files, assets, failures, and CDN media over TLS from
// the local service with the signed-cookie header.
class TestMediaPlayer : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void localFilePlaysSeeksAndCompletes();
    void unplayableSourceIsAnErrorAndNotPlaying_data();
    void unplayableSourceIsAnErrorAndNotPlaying();
    void cdnMediaCarriesTheCookieHeader_data();
    void cdnMediaCarriesTheCookieHeader();
    void certificateOfAnUntrustedHostIsRefused();

private:
    QString cdnCookieHeader();

    ServiceFixture m_fixture;
    QTemporaryDir m_dir;
    QString m_clip;
};

void TestMediaPlayer::initTestCase()
{
    MediaEngine::initialize();
    m_fixture.start();
    QFile asset(QStringLiteral(":/assets/videos/background.mp4"));
    QVERIFY(asset.open(QIODevice::ReadOnly));
    const QByteArray bytes = asset.readAll();
    m_clip = m_dir.filePath(QStringLiteral("clip.mp4"));
    QFile clip(m_clip);
    QVERIFY(clip.open(QIODevice::WriteOnly));
    clip.write(bytes);
    clip.close();
    m_fixture.service().state().blobs.put(QStringLiteral("assets/videos/clip.mp4"), bytes, "video/mp4");
}

QString TestMediaPlayer::cdnCookieHeader()
{
    const auto issued = m_fixture.service().state().signer.issue(QStringLiteral("/assets/"), {QStringLiteral("/assets/")}, 600s);
    QStringList pairs;
    for (const QByteArray &setCookie : issued.setCookieHeaders)
        pairs.append(QString::fromLatin1(setCookie.left(setCookie.indexOf(';'))));
    return pairs.join(QStringLiteral("; "));
}

void TestMediaPlayer::localFilePlaysSeeksAndCompletes()
{
    MediaPlayer player;
    QSignalSpy errors(&player, &MediaPlayer::errorOccurred);
    player.open(m_clip);
    QTRY_VERIFY_WITH_TIMEOUT(player.isPlaying(), 10000);
    QCOMPARE(player.duration() / 1000, 12000);
    QTRY_VERIFY(player.position() > 100'000);

    player.pause();
    QTRY_VERIFY(!player.isPlaying());
    QFuture<bool> seek = player.seek(11'800'000);
    QTRY_VERIFY(seek.isFinished());
    QVERIFY(seek.result());
    QTRY_VERIFY(player.position() >= 11'700'000);

    // keep-open: the end of the file leaves it loaded, completed and not playing.
    player.play();
    QTRY_VERIFY_WITH_TIMEOUT(player.isCompleted(), 5000);
    QVERIFY(!player.isPlaying());
    QCOMPARE(player.mpvProperty(QStringLiteral("path")).toString(), m_clip);
    QCOMPARE(errors.count(), 0);
}

void TestMediaPlayer::unplayableSourceIsAnErrorAndNotPlaying_data()
{
    QTest::addColumn<QString>("url");
    QTest::newRow("missing file") << m_dir.filePath(QStringLiteral("missing.mp4"));
    QTest::newRow("missing asset") << QStringLiteral("asset:///assets/videos/missing.mp4");
    QTest::newRow("asset outside the assets") << QStringLiteral("asset:///assets/../qt/qml/Corvalen/Main.qml");
    QTest::newRow("not a media file") << QStringLiteral("asset:///assets/icons/play.svg");
    QTest::newRow("nobody listening") << QStringLiteral("https://127.0.0.1:9/media.mp4");
}

void TestMediaPlayer::unplayableSourceIsAnErrorAndNotPlaying()
{
    QFETCH(QString, url);
    MediaPlayer player;
    player.setLoopPlaylist(true);
    QSignalSpy errors(&player, &MediaPlayer::errorOccurred);
    QSignalSpy playing(&player, &MediaPlayer::playingChanged);
    player.open(url);
    QTRY_COMPARE_WITH_TIMEOUT(errors.count(), 1, 10000);
    QVERIFY(!player.errorString().isEmpty());
    QVERIFY(!player.isPlaying());
    // The looping playlist does not retry the failing file: the engine stops and stays idle.
    QTRY_VERIFY(player.mpvProperty(QStringLiteral("idle-active")).toBool());
    deliverPostedEvents();
    QVERIFY(player.mpvProperty(QStringLiteral("idle-active")).toBool());
    QCOMPARE(errors.count(), 1);
    QCOMPARE(playing.count(), 0);
}

void TestMediaPlayer::cdnMediaCarriesTheCookieHeader_data()
{
    QTest::addColumn<bool>("withCookie");
    QTest::newRow("signed cookies") << true;
    QTest::newRow("no cookie") << false;
}

void TestMediaPlayer::cdnMediaCarriesTheCookieHeader()
{
    QFETCH(bool, withCookie);
    // The extra cookie holds a comma: the header must reach the CDN whole.
    const QString cookie = cdnCookieHeader() + QStringLiteral("; note=a,b");
    m_fixture.service().requestLog().clear();
    MediaPlayer player;
    QSignalSpy errors(&player, &MediaPlayer::errorOccurred);
    QVariantMap headers;
    if (withCookie)
        headers.insert(QStringLiteral("Cookie"), cookie);
    player.open(m_fixture.service().baseUrl() + QStringLiteral("/assets/videos/clip.mp4"), headers);
    if (withCookie) {
        QTRY_VERIFY_WITH_TIMEOUT(player.isPlaying(), 10000);
        QCOMPARE(player.duration() / 1000, 12000);
        QCOMPARE(errors.count(), 0);
    } else {
        QTRY_COMPARE_WITH_TIMEOUT(errors.count(), 1, 10000);
        QVERIFY(!player.isPlaying());
    }
    const auto entries = m_fixture.service().requestLog().entries();
    QVERIFY(!entries.isEmpty());
    for (const auto &entry : entries) {
        QCOMPARE(entry.path, QStringLiteral("/assets/videos/clip.mp4"));
        QCOMPARE(QString::fromLatin1(entry.header("cookie")), withCookie ? cookie : QString());
    }
}

void TestMediaPlayer::certificateOfAnUntrustedHostIsRefused()
{
    const QByteArray caFile = qgetenv("CORVALEN_EXTRA_CA_FILE");
    qunsetenv("CORVALEN_EXTRA_CA_FILE");
    AppHosts::reloadForTests();
    MediaPlayer player;
    qputenv("CORVALEN_EXTRA_CA_FILE", caFile);
    AppHosts::reloadForTests();

    QSignalSpy errors(&player, &MediaPlayer::errorOccurred);
    player.open(m_fixture.service().baseUrl() + QStringLiteral("/assets/videos/clip.mp4"),
                {{QStringLiteral("Cookie"), cdnCookieHeader()}});
    QTRY_COMPARE_WITH_TIMEOUT(errors.count(), 1, 10000);
    QVERIFY(!player.isPlaying());
}

QTEST_MAIN(TestMediaPlayer)
#include "tst_media_player.moc"
