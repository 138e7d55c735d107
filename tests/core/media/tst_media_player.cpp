#include <QFile>
#include <QPointer>

#include <cmath>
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
    void openStartsAtTheGivenPosition();
    void audioPlaysWithoutASoundDevice();
    void perUseOptionsReachTheEngine();
    void handedOverPlayerGoesOnForItsNewOwner();

private:
    QString cdnCookieHeader();

    ServiceFixture m_fixture;
    QTemporaryDir m_dir;
    QString m_clip;
    QString m_tone;
};

namespace {

// A mono 16-bit WAV of a 440 Hz sine: audio only, made here, no encoder needed.
QByteArray sineWav(int seconds)
{
    constexpr int rate = 8000;
    const qint32 samples = rate * seconds;
    QByteArray pcm(samples * 2, Qt::Uninitialized);
    for (qint32 i = 0; i < samples; ++i) {
        const qint16 value = qint16(8000 * std::sin(2 * M_PI * 440 * i / rate));
        pcm[2 * i] = char(value & 0xff);
        pcm[2 * i + 1] = char((value >> 8) & 0xff);
    }
    QByteArray wav;
    const auto u32 = [&wav](quint32 v) { for (int b = 0; b < 4; ++b) wav.append(char((v >> (8 * b)) & 0xff)); };
    const auto u16 = [&wav](quint16 v) { wav.append(char(v & 0xff)); wav.append(char(v >> 8)); };
    wav.append("RIFF");
    u32(36 + pcm.size());
    wav.append("WAVEfmt ");
    u32(16);
    u16(1);
    u16(1);
    u32(rate);
    u32(rate * 2);
    u16(2);
    u16(16);
    wav.append("data");
    u32(pcm.size());
    return wav + pcm;
}

}  // namespace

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
    m_tone = m_dir.filePath(QStringLiteral("tone.wav"));
    QFile tone(m_tone);
    QVERIFY(tone.open(QIODevice::WriteOnly));
    tone.write(sineWav(4));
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

void TestMediaPlayer::openStartsAtTheGivenPosition()
{
    MediaPlayer player;
    QList<qint64> positions;
    connect(&player, &MediaPlayer::positionChanged, &player, [&](qint64 position) { positions.append(position); });
    player.open(m_clip, {}, 8'000'000);
    QTRY_VERIFY_WITH_TIMEOUT(player.isPlaying(), 10000);
    QTRY_VERIFY(!positions.isEmpty());
    // Not from the beginning and then a jump: the first position reported is the start.
    QVERIFY2(positions.first() >= 7'900'000, qPrintable(QString::number(positions.first())));

    // The start belongs to that one open: the next file starts at its beginning.
    // The first file goes on reporting its position until the engine has switched, so wait for
    // the new one's; one that also started at 8 s would never report below 4 s.
    positions.clear();
    player.open(m_clip);
    QTRY_VERIFY_WITH_TIMEOUT(!positions.isEmpty() && positions.last() < 4'000'000 && player.isPlaying(), 10000);
}

void TestMediaPlayer::audioPlaysWithoutASoundDevice()
{
    // No such device on any machine: without the fallback the engine drops the only track.
    MediaPlayer player(MpvInstance::Options{{"audio-device", "alsa/corvalen-no-such-device"}});
    QSignalSpy errors(&player, &MediaPlayer::errorOccurred);
    player.open(m_tone);
    QTRY_VERIFY_WITH_TIMEOUT(player.isPlaying(), 10000);
    QCOMPARE(player.duration() / 1000, 4000);
    QTRY_VERIFY(player.position() > 300'000);
    QVERIFY(player.isPlaying());
    QCOMPARE(errors.count(), 0);
}

void TestMediaPlayer::perUseOptionsReachTheEngine()
{
    // The maximized player's set-up: its buffer both ways at creation, then the pause wait and
    // the volume as properties (a text for a number must still be taken).
    MediaPlayer player(MediaPlayer::demuxerBuffer(64 * 1024 * 1024));
    player.setMpvProperty(QStringLiteral("cache-pause-wait"), QStringLiteral("4"));
    player.setVolume(37.5);
    QCOMPARE(player.mpvProperty(QStringLiteral("demuxer-max-bytes")).toLongLong(), 67108864LL);
    QCOMPARE(player.mpvProperty(QStringLiteral("demuxer-max-back-bytes")).toLongLong(), 67108864LL);
    QTRY_COMPARE(player.mpvProperty(QStringLiteral("cache-pause-wait")).toDouble(), 4.0);
    QTRY_COMPARE(player.volume(), 37.5);
}

void TestMediaPlayer::handedOverPlayerGoesOnForItsNewOwner()
{
    auto card = std::make_unique<QObject>();
    QObject view;
    auto *player = new MediaPlayer({}, card.get());
    int seenByCard = 0;
    connect(player, &MediaPlayer::positionChanged, card.get(), [&] { ++seenByCard; });
    player->open(m_tone);
    QTRY_VERIFY_WITH_TIMEOUT(player->isPlaying(), 10000);

    std::unique_ptr<MediaPlayer> taken = player->handOver(card.get());
    QCOMPARE(taken.get(), player);
    QCOMPARE(taken->parent(), nullptr);
    const int cardCount = seenByCard;
    qint64 seenByView = 0;
    connect(taken.get(), &MediaPlayer::positionChanged, &view, [&](qint64 position) { seenByView = position; });
    const qint64 before = taken->position();
    QTRY_VERIFY(seenByView > before);
    QVERIFY(taken->isPlaying());
    QCOMPARE(seenByCard, cardCount);
    // The card going does not take the player with it.
    QPointer<MediaPlayer> alive(taken.get());
    taken.release()->setParent(&view);
    card.reset();
    QVERIFY(alive);
    QVERIFY(alive->isPlaying());
}

QTEST_MAIN(TestMediaPlayer)
#include "tst_media_player.moc"
