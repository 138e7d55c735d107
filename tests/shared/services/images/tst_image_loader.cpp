/*
 * Runs the image loader against a local service that stands in for the CDN, and checks downloads,
 * the byte cache, shared decodes and the decode workers from the outside. A test stores a body
 * under a key, or arms a fault for it, asks the loader for the URL, spins the event loop until the
 * future is done, then compares the result with the service's request log and the loader's own
 * counters. The loader is used through static calls, so its cache outlives a test; it is cleared
 * before each run together with the log and the faults. Stored bodies stay, which is why tests use
 * keys of their own. The service has to be up, and its cookies issued, before any test downloads.
 */
#include "support/image_fixtures.h"
#include "local_service.h"
#include "shared/services/app_hosts.h"
#include "shared/services/app_services.h"
#include "shared/services/images/future_watch.h"
#include "shared/services/images/image_codec.h"
#include "shared/services/images/image_loader.h"
#include "support/service_ca.h"

#include <QBuffer>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <fcntl.h>
#include <future>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace std::chrono_literals;

namespace {

// True says only that the future ended, not that it went well: a failed or cancelled one counts as
// finished too, and its result() would then rethrow the stored exception or have nothing to give.
template <typename T> bool waitFor(const QFuture<T> &future)
{
    // qWaitFor handles events between its checks, so network replies and queued calls on this
    // thread still get through. Blocking on the future itself would starve the very work it waits
    // for.
    return QTest::qWaitFor([&] { return future.isFinished(); }, 10000);
}

// Runs the event loop until the future is done; the failure text when it failed, else empty.
template <typename T> QString failureOf(QFuture<T> future)
{
    if (!QTest::qWaitFor([&] { return future.isFinished(); }, 10000)) {
        // Fails the test itself: a caller that expects a failure text would take this one.
        QTest::qFail("the load did not finish in time", __FILE__, __LINE__);
        return QStringLiteral("not finished in time");
    }
    // A failed load keeps its exception in the future, and waitForFinished() rethrows it here. An
    // empty return stands for success, so a failure with an empty text could not be told from one.
    try {
        future.waitForFinished();
        future.result();
    } catch (const std::exception &error) {
        return QString::fromStdString(error.what());
    }
    return {};
}

// A named pipe whose writer hands over its bytes only once let go, so whoever opens it waits
// on it. The writer gives up waiting after a while, so a read on the test's own thread shows
// as a failure instead of a hang.
class HeldFile
{
public:
    // The pipe exists before the thread starts, so either side can open it by its path. The bytes
    // and the waiting end of the promise move into the thread, which leaves this object only the
    // promise to fulfil.
    HeldFile(QString path, QByteArray bytes) : m_path(std::move(path))
    {
        ::mkfifo(QFile::encodeName(m_path).constData(), 0600);
        m_writer = std::thread([this, bytes = std::move(bytes), letGo = m_letGo.get_future()] {
            // Opening a pipe for writing blocks until somebody opens it for reading, so the ten
            // seconds below start to run with the first reader, not with construction.
            const int fd = ::open(QFile::encodeName(m_path).constData(), O_WRONLY);
            // Stored before the first byte is written: a reader that has its bytes can rely on
            // gaveUp() being settled. After a timeout the bytes are written all the same, so the
            // reader ends and the test can report.
            m_gaveUp = letGo.wait_for(10s) == std::future_status::timeout;
            // One write may take fewer bytes than offered, so the loop goes on from where the last
            // one stopped. A failed open, with fd at -1, skips it altogether.
            for (qsizetype written = 0; fd >= 0 && written < bytes.size();) {
                const ssize_t step = ::write(fd, bytes.constData() + written, size_t(bytes.size() - written));
                if (step <= 0)
                    break;
                written += step;
            }
            ::close(fd);
        });
    }
    // The writer thread holds this object's address, so the object must stay where it was built.
    HeldFile(const HeldFile &) = delete;
    HeldFile &operator=(const HeldFile &) = delete;
    ~HeldFile()
    {
        // The order matters: letting go first spares the join a wait of up to ten seconds, and the
        // reader below has to stay open until the writer has ended. That reader never reads, so
        // the bytes must fit in the pipe's own buffer; the tiny PNGs used here do.
        letGo();
        // A reader of our own frees a writer that nobody ever opened the pipe for.
        const int reader = ::open(QFile::encodeName(m_path).constData(), O_RDONLY | O_NONBLOCK);
        m_writer.join();
        ::close(reader);
    }

    const QString &path() const { return m_path; }
    void letGo()
    {
        // A promise can be fulfilled once, and a second set_value() throws. The exchange lets a
        // test call this and the destructor call it again.
        if (!m_wasLetGo.exchange(true))
            m_letGo.set_value();
    }
    // The reader got the bytes only because the writer stopped waiting to be let go.
    bool gaveUp() const { return m_gaveUp; }

private:
    QString m_path;
    std::promise<void> m_letGo;
    std::atomic<bool> m_wasLetGo = false;
    std::atomic<bool> m_gaveUp = false;
    // Uses the members above from its own thread, so it has to be joined before they go; the
    // destructor sees to that.
    std::thread m_writer;
};

// A JPEG of noise, which compresses badly: long enough to be decoded while it arrives.
QByteArray noiseJpeg()
{
    QImage noise(1000, 800, QImage::Format_RGB32);
    // A fixed start value makes the same noise on every run, so the JPEG and its length don't
    // change between runs. The arithmetic wraps at 32 bits, which is well defined for an unsigned
    // type.
    quint32 state = 2024;
    for (int y = 0; y < noise.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(noise.scanLine(y));
        for (int x = 0; x < noise.width(); ++x) {
            state = state * 1664525u + 1013904223u;
            // The upper 24 bits of the state become red, green and blue under a full alpha byte.
            // Writing whole QRgb values into the line works because Format_RGB32 keeps four bytes
            // a pixel.
            line[x] = 0xFF000000u | (state >> 8);
        }
    }
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    // Quality 100 throws away the least of the noise, which keeps the body long.
    noise.save(&buffer, "JPG", 100);
    return jpeg;
}

// The same JPEG with its frame header stating another size.
QByteArray withStatedSize(QByteArray jpeg, quint16 width, quint16 height)
{
    // Needs a baseline JPEG, whose frame header starts with FF C0. After the marker come two bytes
    // of length and one of precision, so the height is at offset 5 and the width at 7, high byte
    // first: 30000 is 0x7530 and goes in as 75 30. The coded picture data stays as it was, so only
    // the stated size changes.
    const qsizetype frame = jpeg.indexOf(QByteArrayView("\xFF\xC0", 2));
    jpeg[frame + 5] = char(height >> 8);
    jpeg[frame + 6] = char(height & 0xFF);
    jpeg[frame + 7] = char(width >> 8);
    jpeg[frame + 8] = char(width & 0xFF);
    return jpeg;
}

} // namespace

// QtTest runs the slots in the order declared, calling init() before each one and again before
// each data row. A slot whose name ends in _data only fills the table for its namesake.
class TestImageLoader : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void joinsDownloadsOfOneUrlAndCookie();
    void servesACachedBodyWhateverTheCookie();
    void cachesByEntrySizeAndTotalInRecencyOrder();
    void aBodyManyReadBuffersLongArrivesWholeAndInOrder();
    void failedDownloadsAreNotCachedAndNotJoined_data();
    void failedDownloadsAreNotCachedAndNotJoined();
    void timedOutDownloadLeavesTheInFlightMap();
    void clearKeepsAnEarlierDownloadOutOfTheCache();
    void cookieGoesOnlyToTheCdnOverTls_data();
    void cookieGoesOnlyToTheCdnOverTls();
    void sharesOneDecodePerSourceAndSize();
    void failedDecodeStartsOverNextTime();
    void readsFilesOnTheDecodeWorker();
    void decodesNobodyHoldsAreSkipped();
    void aLargeDecodeHoldsNoSmallOneUp();
    void decodesAtTheCoveringSizeNeverAbove_data();
    void decodesAtTheCoveringSizeNeverAbove();
    void decodeBoxRoundsUpToMultiplesOf64_data();
    void decodeBoxRoundsUpToMultiplesOf64();
    void hostilePicturesFailBeforeTheyAreDecoded_data();
    void hostilePicturesFailBeforeTheyAreDecoded();
    void decodesALargeJpegWhileItArrives();

private:
    QString cdnUrl(const QString &key) const { return m_service.baseUrl() + QLatin1Char('/') + key; }
    // Every stored body is labelled image/png, also the runs of 'x', the pseudo-random bytes and
    // the JPEG, so no test here can lean on the content type to tell formats apart.
    QString put(const QString &key, const QByteArray &bytes)
    {
        m_service.state().blobs.put(key, bytes, "image/png");
        return cdnUrl(key);
    }
    // Counts since init() last cleared the log. Requests answered with an error count as well,
    // which is how the failure tests see a second attempt.
    qsizetype gets(const QString &key) { return m_service.requestLog().count("GET", QLatin1Char('/') + key); }

    AppServices m_services;
    LocalService m_service;
    QTemporaryDir m_dir;
    QString m_cookie;
    // Signed for the wider /media/ prefix: it opens the same pictures as m_cookie but is a
    // different header, as the tests of joining need.
    QString m_otherCookie;
};

void TestImageLoader::initTestCase()
{
    QVERIFY(m_service.start());
    qputenv("CORVALEN_CDN_HOST", m_service.cdnHost().toUtf8());
    QVERIFY(trustServiceCa(m_service, m_dir.filePath("ca.pem")));
    // Signed cookies as the service issues them for one server's media.
    const auto header = [this](const QString &prefix) {
        // Turns Set-Cookie answers into the value of one Cookie request header: each is cut at its
        // first semicolon, so "a=1; Path=/x" gives "a=1", and the pairs are joined with "; ".
        QStringList pairs;
        for (const QByteArray &setCookie : m_service.state().signer.issue(prefix, {prefix}, 1h).setCookieHeaders)
            pairs.append(QString::fromUtf8(setCookie.left(setCookie.indexOf(';'))));
        return pairs.join(QStringLiteral("; "));
    };
    m_cookie = header(QStringLiteral("/media/server/s1/"));
    m_otherCookie = header(QStringLiteral("/media/"));
    // The timeout is shared by all tests; timedOutDownloadLeavesTheInFlightMap lowers it for one
    // download and puts this value back.
    ImageLoader::setTransferTimeoutForTests(ImageLoader::transferTimeoutMs);
}

void TestImageLoader::init()
{
    // A picture cached by an earlier test would be served without a request and throw the counts
    // off, and a fault not used up would hit the next test's download.
    ImageLoader::clear();
    m_service.requestLog().clear();
    m_service.faults().clear();
}

// All three calls are made before the event loop runs, so none can have finished or been cached.
// The first starts a download, the second joins it, and the third starts its own because its
// cookie differs: two requests for three results.
void TestImageLoader::joinsDownloadsOfOneUrlAndCookie()
{
    const QString key = QStringLiteral("media/server/s1/joined.png");
    const QByteArray png = ImageFixtures::png(8, 8, Qt::red);
    const QString url = put(key, png);
    const auto first = ImageLoader::networkBytes(url, m_cookie);
    const auto second = ImageLoader::networkBytes(url, m_cookie);
    const auto otherCookie = ImageLoader::networkBytes(url, m_otherCookie);
    QVERIFY(waitFor(first) && waitFor(second) && waitFor(otherCookie));
    QCOMPARE(first.result(), png);
    QCOMPARE(second.result(), png);
    QCOMPARE(otherCookie.result(), png);
    QCOMPARE(gets(key), 2);
}

void TestImageLoader::servesACachedBodyWhateverTheCookie()
{
    const QString key = QStringLiteral("media/server/s1/cached.png");
    const QString url = put(key, ImageFixtures::png(4, 4, Qt::green));
    QVERIFY(waitFor(ImageLoader::networkBytes(url, m_cookie)));
    // Without a cookie the service would refuse this picture with a 403, so getting the body shows
    // that it came from the cache, which goes by URL alone.
    const auto again = ImageLoader::networkBytes(url, std::nullopt);
    QVERIFY(waitFor(again));
    QCOMPARE(again.result().size(), ImageFixtures::png(4, 4, Qt::green).size());
    QCOMPARE(gets(key), 1);

    ImageLoader::clear();
    QVERIFY(waitFor(ImageLoader::networkBytes(url, m_cookie)));
    QCOMPARE(gets(key), 2);
}

// Read a bounded piece at a time: every piece, in order, and the last one with the reply's end.
void TestImageLoader::aBodyManyReadBuffersLongArrivesWholeAndInOrder()
{
    // Twelve full read buffers and 4321 bytes more, so the last piece is a partial one. The array
    // may start uninitialized because the loop below writes every byte.
    QByteArray body(qsizetype(ImageLoader::downloadReadBuffer * 12 + 4321), Qt::Uninitialized);
    quint32 state = 12345;
    for (char &byte : body) {
        state = state * 1103515245u + 12345u;
        // The top byte is taken because the low bits of such a generator repeat after a short
        // while. With the high ones, a piece lost, doubled or out of place shows in the
        // comparison.
        byte = char(state >> 24);
    }
    const QString url = put(QStringLiteral("media/server/s1/long"), body);
    const auto bytes = ImageLoader::networkBytes(url, m_cookie);
    QVERIFY(waitFor(bytes));
    QCOMPARE(bytes.result().size(), body.size());
    QVERIFY(bytes.result() == body);
}

void TestImageLoader::cachesByEntrySizeAndTotalInRecencyOrder()
{
    const qsizetype entry = ImageLoader::largestCachedEntry;
    // Gives a bool instead of checking inside: QVERIFY returns only from the function it stands
    // in, so a failure in the lambda would not stop the test.
    const auto load = [&](const QString &name, qsizetype size) {
        const QString url = put(QStringLiteral("media/server/s1/") + name, QByteArray(size, 'x'));
        const auto bytes = ImageLoader::networkBytes(url, m_cookie);
        // Held at their size, no room to spare: the total counts what the cache holds.
        return waitFor(bytes) && bytes.result().size() == size && bytes.result().capacity() == size;
    };
    // One byte over the largest entry: the caller still gets the body, but nothing is kept.
    QVERIFY(load(QStringLiteral("too-big"), entry + 1));
    QCOMPARE(ImageLoader::cachedBytes(), 0);

    // Eight entries of exactly 2 MiB fill the 16 MiB total exactly.
    for (int i = 0; i < 8; ++i)
        QVERIFY(load(QStringLiteral("e%1").arg(i), entry));
    QCOMPARE(ImageLoader::cachedBytes(), ImageLoader::largestCacheTotal);
    QCOMPARE(ImageLoader::cachedUrls().size(), 8);

    // A hit makes e0 the most recent, so a ninth entry evicts e1, the least recently used.
    QVERIFY(waitFor(ImageLoader::networkBytes(cdnUrl(QStringLiteral("media/server/s1/e0")), m_cookie)));
    QVERIFY(load(QStringLiteral("small"), 10));
    // Listed from the least to the most recently used. After the eviction that is e2 to e7, then
    // e0 moved back by its hit, then small.
    const QList<QString> urls = ImageLoader::cachedUrls();
    QVERIFY(!urls.contains(cdnUrl(QStringLiteral("media/server/s1/e1"))));
    QCOMPARE(urls.first(), cdnUrl(QStringLiteral("media/server/s1/e2")));
    QCOMPARE(urls.last(), cdnUrl(QStringLiteral("media/server/s1/small")));
    QCOMPARE(urls.at(urls.size() - 2), cdnUrl(QStringLiteral("media/server/s1/e0")));
    // Ten bytes over a full cache cost one whole entry: e1 goes, and seven entries of 2 MiB and
    // the ten bytes stay.
    QCOMPARE(ImageLoader::cachedBytes(), 7 * entry + 10);
}

void TestImageLoader::failedDownloadsAreNotCachedAndNotJoined_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("withCookie");
    QTest::newRow("403 without signed cookies") << 403 << false;
    // 204 and 304 are no errors in HTTP, but they bring no picture, and the loader is to report
    // them as failures like the 500.
    QTest::newRow("204") << 204 << true;
    QTest::newRow("304") << 304 << true;
    QTest::newRow("500") << 500 << true;
}

void TestImageLoader::failedDownloadsAreNotCachedAndNotJoined()
{
    QFETCH(int, status);
    QFETCH(bool, withCookie);
    const QString key = QStringLiteral("media/server/s1/failing-%1.png").arg(status);
    const QString url = put(key, ImageFixtures::png(4, 4, Qt::blue));
    // The fault is good for one request, so the second download of these rows succeeds. The 403
    // needs no fault: the service refuses a request without cookies each time.
    if (status != 403)
        m_service.faults().failWith(QLatin1Char('/') + key, status, {}, 1);
    const std::optional<QString> cookie = withCookie ? std::optional(m_cookie) : std::nullopt;
    QCOMPARE(failureOf(ImageLoader::networkBytes(url, cookie)),
             QStringLiteral("Failed to load image, status code: %1").arg(status));
    QCOMPARE(ImageLoader::cachedBytes(), 0);
    // The next request downloads again instead of joining the failed one.
    const QString again = failureOf(ImageLoader::networkBytes(url, cookie));
    QCOMPARE(gets(key), 2);
    // With a cookie only the armed fault stood in the way, so the second attempt has no failure
    // text; without one it fails again.
    QCOMPARE(again.isEmpty(), withCookie);
}

void TestImageLoader::timedOutDownloadLeavesTheInFlightMap()
{
    const QString key = QStringLiteral("media/server/s1/stalled.png");
    const QString url = put(key, ImageFixtures::png(4, 4, Qt::blue));
    m_service.faults().hold(QLatin1Char('/') + key, 1);
    ImageLoader::setTransferTimeoutForTests(300);
    const QString error = failureOf(ImageLoader::networkBytes(url, m_cookie));
    // Put back before the first check, since a failing QVERIFY leaves the function at once and
    // would hand the 300 ms to the tests that follow.
    ImageLoader::setTransferTimeoutForTests(ImageLoader::transferTimeoutMs);
    m_service.releaseHeldAnswers();
    QVERIFY(!error.isEmpty());
    // A timeout has no HTTP status, so its text must not be the one made for a status code.
    QVERIFY(!error.startsWith(QStringLiteral("Failed to load image, status code:")));
    QCOMPARE(failureOf(ImageLoader::networkBytes(url, m_cookie)), QString());
    QTRY_COMPARE(gets(key), 2);
}

void TestImageLoader::clearKeepsAnEarlierDownloadOutOfTheCache()
{
    const QString key = QStringLiteral("media/server/s1/before-logout.png");
    const QByteArray png = ImageFixtures::png(4, 4, Qt::yellow);
    const QString url = put(key, png);
    // The delay keeps the answer away until clear() has run, so the download is sure to straddle
    // it.
    m_service.faults().delay(QLatin1Char('/') + key, 300ms, 1);
    const auto bytes = ImageLoader::networkBytes(url, m_cookie);
    ImageLoader::clear();
    QVERIFY(waitFor(bytes));
    // Whoever asked still gets the bytes; only the cache turns them away. The download after it is
    // cached as usual, so clearing does not switch caching off.
    QCOMPARE(bytes.result(), png);
    QCOMPARE(ImageLoader::cachedBytes(), 0);
    QVERIFY(waitFor(ImageLoader::networkBytes(url, m_cookie)));
    QCOMPARE(gets(key), 2);
    QCOMPARE(ImageLoader::cachedUrls(), QList<QString>{url});
}

void TestImageLoader::cookieGoesOnlyToTheCdnOverTls_data()
{
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("cookie");
    QTest::addColumn<bool>("sent");
    const QString cdn = m_service.cdnHost();
    // The same server on the same port under another name, so only the host can decide whether the
    // cookie is sent.
    const QString byAddress = QStringLiteral("127.0.0.1:%1").arg(m_service.port());
    QTest::newRow("CDN host") << cdn << m_cookie << true;
    QTest::newRow("blank header") << cdn << QStringLiteral("   ") << false;
    QTest::newRow("another host") << byAddress << m_cookie << false;
}

void TestImageLoader::cookieGoesOnlyToTheCdnOverTls()
{
    QFETCH(QString, host);
    QFETCH(QString, cookie);
    QFETCH(bool, sent);
    // Each row gets a path of its own with no spaces in it: the row "CDN host" asks for
    // cookie-CDN-host.png.
    const QString key = QStringLiteral("media/server/s1/cookie-%1.png").arg(QTest::currentDataTag()).replace(' ', '-');
    put(key, ImageFixtures::png(4, 4, Qt::cyan));
    // Whether the download succeeds is left open here, since a request without the cookie may be
    // refused. What counts is the header the service logged.
    failureOf(ImageLoader::networkBytes(QStringLiteral("https://") + host + QLatin1Char('/') + key, cookie));
    const auto logged = m_service.requestLog().matching("GET", QLatin1Char('/') + key);
    QCOMPARE(logged.size(), 1);
    QCOMPARE(logged.first().hasHeader("cookie"), sent);
    if (sent)
        QCOMPARE(QString::fromUtf8(logged.first().header("cookie")), cookie);
}

void TestImageLoader::sharesOneDecodePerSourceAndSize()
{
    const QString key = QStringLiteral("media/server/s1/shared.png");
    const QString url = put(key, ImageFixtures::png(1000, 500, Qt::magenta));
    int loads = 0;
    // Counts how often a decode asks for its bytes, which tells a new decode from a joined one
    // even when the bytes come from the cache.
    const ImageLoader::BytesLoader loader = [&] {
        ++loads;
        return ImageLoader::networkBytes(url, m_cookie);
    };
    const QString source = QStringLiteral("url:") + url + QLatin1Char('|') + m_cookie;
    auto small = ImageLoader::acquire(QSize(256, 256), loader, source);
    auto smallToo = ImageLoader::acquire(QSize(256, 256), loader, source);
    auto large = ImageLoader::acquire(QSize(512, 512), loader, source);
    QVERIFY(waitFor(small->result()) && waitFor(large->result()));
    // The two requests for 256 x 256 share a decode and 512 x 512 has its own: two loads, but one
    // GET, since both draw on the same download.
    QCOMPARE(loads, 2);
    QCOMPARE(gets(key), 1);
    // The picture must cover the box: 256/500 = 0.512 is the larger of the two ratios and gives
    // 512 x 256. For 512 the ratio would be 1.024, so the frame stays at its full 1000 x 500 and
    // counts as complete.
    QCOMPARE(small->result().result().firstFrame.size(), QSize(512, 256));
    QCOMPARE(large->result().result().firstFrame.size(), QSize(1000, 500));
    QVERIFY(large->result().result().complete);
    QVERIFY(!small->result().result().complete);
    QCOMPARE(small->result().result().intrinsicSize, QSize(1000, 500));

    // The decode lives while one handle holds it; after the last release the next view decodes anew.
    small->release();
    // A second release of the same handle must not count. If it did, it would use up smallToo's
    // hold, and the request below would start a third load instead of joining.
    small->release();
    auto third = ImageLoader::acquire(QSize(256, 256), loader, source);
    QCOMPARE(loads, 2);
    third->release();
    smallToo->release();
    auto fresh = ImageLoader::acquire(QSize(256, 256), loader, source);
    QCOMPARE(loads, 3);
    QVERIFY(waitFor(fresh->result()));

    // Bytes in memory have no source key and are never shared.
    const QByteArray png = ImageFixtures::png(10, 10, Qt::red);
    int memoryLoads = 0;
    const ImageLoader::BytesLoader fromMemory = [&] {
        ++memoryLoads;
        return ImageLoader::readyBytes(png);
    };
    auto one = ImageLoader::acquire(std::nullopt, fromMemory, std::nullopt);
    auto two = ImageLoader::acquire(std::nullopt, fromMemory, std::nullopt);
    QCOMPARE(memoryLoads, 2);
}

void TestImageLoader::failedDecodeStartsOverNextTime()
{
    int loads = 0;
    QByteArray bytes = ImageFixtures::absurdCanvasGif();
    const ImageLoader::BytesLoader loader = [&] {
        ++loads;
        return ImageLoader::readyBytes(bytes);
    };
    const QString source = QStringLiteral("file:/tmp/absurd.gif");
    auto first = ImageLoader::acquire(std::nullopt, loader, source);
    auto joined = ImageLoader::acquire(std::nullopt, loader, source);
    QVERIFY(!failureOf(first->result()).isEmpty());
    QVERIFY(!failureOf(joined->result()).isEmpty());
    QCOMPARE(loads, 1);

    // The loader captured bytes by reference, so the same loader now hands out a good picture
    // under the same source key. The retry must not get the stored failure, although first and
    // joined still hold the old decode.
    bytes = ImageFixtures::png(3, 3, Qt::white);
    auto retry = ImageLoader::acquire(std::nullopt, loader, source);
    QCOMPARE(failureOf(retry->result()), QString());
    QCOMPARE(loads, 2);
}

void TestImageLoader::readsFilesOnTheDecodeWorker()
{
    // The file gives its bytes only after acquire has returned: a read at acquire would wait on it.
    HeldFile held(m_dir.filePath(QStringLiteral("held.png")), ImageFixtures::png(6, 4, Qt::red));
    // If acquire opened the pipe on this thread, it would block there and letGo() would not be
    // reached. The writer would give up after ten seconds, and the gaveUp() check below would
    // fail.
    auto handle = ImageLoader::acquire(std::nullopt, ImageLoader::ImageFile{held.path()},
                                       QStringLiteral("file:") + held.path());
    held.letGo();
    QCOMPARE(failureOf(handle->result()), QString());
    QVERIFY(!held.gaveUp());
    QCOMPARE(handle->result().result().firstFrame.size(), QSize(6, 4));

    auto missing = ImageLoader::acquire(std::nullopt, ImageLoader::ImageFile{m_dir.filePath(QStringLiteral("none.png"))},
                                        std::nullopt);
    QCOMPARE(failureOf(missing->result()), QStringLiteral("Failed to read image file: No such file or directory"));
}

void TestImageLoader::decodesNobodyHoldsAreSkipped()
{
    // The counter is not reset between tests, so only the difference counts.
    const int runsBefore = ImageLoader::decodesRun();
    // A file slow to come holds the one worker, so the decodes below queue up behind it.
    HeldFile gate(m_dir.filePath(QStringLiteral("gate.png")), ImageFixtures::png(2, 2, Qt::black));
    auto first = ImageLoader::acquire(std::nullopt, ImageLoader::ImageFile{gate.path()}, std::nullopt);
    const QByteArray png = ImageFixtures::png(8, 8, Qt::green);
    const ImageLoader::BytesLoader fromMemory = [&] { return ImageLoader::readyBytes(png); };
    std::vector<std::unique_ptr<DecodeHandle>> scrolledPast;
    QList<QFuture<DecodedImage>> results;
    for (int i = 0; i < 20; ++i) {
        // Odd numbers get a source key and even ones none, so both shared and unshared decodes are
        // seen to be skipped.
        const auto key = i % 2 ? std::optional(QStringLiteral("file:/scrolled/%1.png").arg(i)) : std::nullopt;
        scrolledPast.push_back(ImageLoader::acquire(QSize(64, 64), fromMemory, key));
        results.append(scrolledPast.back()->result());
    }
    // The bytes are handed to the worker's queue before the views go.
    QCoreApplication::sendPostedEvents();
    scrolledPast.clear();
    auto onScreen = ImageLoader::acquire(QSize(64, 64), fromMemory, std::nullopt);
    gate.letGo();
    QCOMPARE(failureOf(onScreen->result()), QString());
    QCOMPARE(failureOf(first->result()), QString());
    // Of 22 decodes asked for, only the gate's and the one still held have run.
    QCOMPARE(ImageLoader::decodesRun() - runsBefore, 2);
    for (const QFuture<DecodedImage> &result : std::as_const(results))
        QCOMPARE(failureText(result), QStringLiteral("Cancelled"));
}

void TestImageLoader::aLargeDecodeHoldsNoSmallOneUp()
{
    // The worker of large pictures is held, as a decode of a huge photo would hold it.
    std::promise<void> release;
    const std::shared_future<void> released = release.get_future().share();
    // Frees the worker if a check fails and leaves the function early. On the normal path it is
    // dismissed first, because setting the promise twice would throw.
    auto letGo = qScopeGuard([&release] { release.set_value(); });
    ImageLoader::runOnLargeDecodeWorkerForTests([released] { released.wait(); });
    // 4000 x 3001 is 12,004,000 pixels. It has to be treated as large for its encoded size,
    // although only a 64 x 64 box is asked for.
    const QByteArray photo = ImageFixtures::png(4000, 3001, Qt::darkCyan);
    const QByteArray thumbnail = ImageFixtures::png(8, 8, Qt::green);
    auto large = ImageLoader::acquire(QSize(64, 64), [&] { return ImageLoader::readyBytes(photo); }, std::nullopt);
    auto small = ImageLoader::acquire(QSize(64, 64), [&] { return ImageLoader::readyBytes(thumbnail); }, std::nullopt);
    QCOMPARE(failureOf(small->result()), QString());
    QCOMPARE(small->result().result().firstFrame.size(), QSize(8, 8));
    QVERIFY(!large->result().isFinished());
    letGo.dismiss();
    release.set_value();
    QCOMPARE(failureOf(large->result()), QString());
    QCOMPARE(large->result().result().intrinsicSize, QSize(4000, 3001));
}

void TestImageLoader::decodesAtTheCoveringSizeNeverAbove_data()
{
    QTest::addColumn<QSize>("encoded");
    QTest::addColumn<QSize>("box");
    QTest::addColumn<QSize>("target");
    // The larger ratio wins, so that the box is covered: 320/1000 = 0.32 against 192/500 = 0.384
    // gives 384 x 192.
    QTest::newRow("wider ratio decides") << QSize(1000, 500) << QSize(320, 192) << QSize(384, 192);
    QTest::newRow("box at the image's size") << QSize(1000, 500) << QSize(1024, 512) << QSize(1000, 500);
    // A side of 0 sets no bound: 64/1000 alone decides, and 500 becomes 32.
    QTest::newRow("only one side constrains") << QSize(1000, 500) << QSize(64, 0) << QSize(64, 32);
    // 10 x 0.0064 is 0.064 of a pixel, which is raised to 1 so that the frame is not empty.
    QTest::newRow("never below one pixel") << QSize(10000, 10) << QSize(64, 0) << QSize(64, 1);
    QTest::newRow("no box") << QSize(300, 200) << QSize() << QSize(300, 200);
}

void TestImageLoader::decodesAtTheCoveringSizeNeverAbove()
{
    QFETCH(QSize, encoded);
    QFETCH(QSize, box);
    QFETCH(QSize, target);
    // QSize() is -1 x -1 and so invalid, while 64 x 0 is valid and stays a box with one open side.
    const std::optional<QSize> decodeSize = box.isValid() ? std::optional(box) : std::nullopt;
    QCOMPARE(ImageLoader::targetSize(encoded, decodeSize), target);
}

void TestImageLoader::decodeBoxRoundsUpToMultiplesOf64_data()
{
    QTest::addColumn<qreal>("width");
    QTest::addColumn<qreal>("height");
    QTest::addColumn<qreal>("factor");
    QTest::addColumn<QSize>("box");
    const qreal unbounded = std::numeric_limits<qreal>::infinity();
    // 200.5 x 1.5 = 300.75 goes up to 320, and 100 x 1.5 = 150 goes up to 192.
    QTest::newRow("200.5 x 100 at 1.5") << 200.5 << 100.0 << 1.5 << QSize(320, 192);
    // An infinite side becomes 0, the open side that targetSize takes. With both sides infinite
    // there is no box at all, which the last row compares as QSize().
    QTest::newRow("width 10, unbounded height") << 10.0 << unbounded << 1.0 << QSize(64, 0);
    QTest::newRow("100 at 1.375") << 100.0 << 100.0 << 1.375 << QSize(192, 192);
    QTest::newRow("150 at 1.375") << 150.0 << 150.0 << 1.375 << QSize(256, 256);
    QTest::newRow("exact multiple stays") << 64.0 << 128.0 << 1.0 << QSize(64, 128);
    QTest::newRow("unbounded both") << unbounded << unbounded << 2.0 << QSize();
}

void TestImageLoader::decodeBoxRoundsUpToMultiplesOf64()
{
    QFETCH(qreal, width);
    QFETCH(qreal, height);
    QFETCH(qreal, factor);
    QFETCH(QSize, box);
    QCOMPARE(ImageLoader::decodeBox(width, height, factor).value_or(QSize()), box);
}

void TestImageLoader::hostilePicturesFailBeforeTheyAreDecoded_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QSize>("box");  // invalid: no decode box, as a full-size view has
    // 29 bytes that state 65535 x 65535: scaled to that, the frame would take 17 GB.
    QTest::newRow("tiny gif, full size") << ImageFixtures::statedSizeGif(65535, 65535) << QSize();
    // A small box does not help: the stated size is refused, not only the size of the frame asked
    // for.
    QTest::newRow("tiny gif, thumbnail") << ImageFixtures::statedSizeGif(65535, 65535) << QSize(64, 64);
    // A few kilobytes that inflate to 900 million pixels: half a minute of the decode worker.
    QTest::newRow("png bomb, thumbnail") << ImageFixtures::pngBomb(30000, 30000) << QSize(64, 64);
    // Long enough to be decoded while it arrives: refused on its header all the same.
    QTest::newRow("large jpeg stating 30000 x 30000, full size") << withStatedSize(noiseJpeg(), 30000, 30000) << QSize();
}

void TestImageLoader::hostilePicturesFailBeforeTheyAreDecoded()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QSize, box);
    const QString key = QStringLiteral("media/server/s1/hostile");
    // Answers this path directly with the row's bytes, with no stored body behind it. The rows can
    // share one key and one source name because the handle goes at the end of each run and init()
    // clears the cache and the fault.
    m_service.faults().answerWith(QLatin1Char('/') + key, bytes, "image/png");
    const QString url = cdnUrl(key);
    auto hostile = ImageLoader::acquire(box.isValid() ? std::optional(box) : std::nullopt, ImageLoader::NetworkImage{url, m_cookie},
                                        QStringLiteral("hostile"));
    QCOMPARE(failureOf(hostile->result()), QStringLiteral("Failed to decode image: it is too large"));
    QCOMPARE(gets(key), 1);
}

// A large JPEG decodes while its body arrives, and gives what the whole body gives; one cut short
// fails as its download does, although its decode had begun; one given up mid-body stops
// waiting for the rest.
void TestImageLoader::decodesALargeJpegWhileItArrives()
{
    const QByteArray jpeg = noiseJpeg();
    // A body shorter than this would not take the path that decodes during the download, and the
    // rest of the test would be about something else.
    QVERIFY(jpeg.size() >= ImageLoader::streamedBodyBytes);
    const QString key = QStringLiteral("media/server/s1/photo.jpg");
    const QString url = put(key, jpeg);
    // No source key, so each call starts a decode of its own and cannot join an earlier one.
    const auto acquire = [&] { return ImageLoader::acquire(std::nullopt, ImageLoader::NetworkImage{url, m_cookie}, std::nullopt); };

    auto whole = acquire();
    QCOMPARE(failureOf(whole->result()), QString());
    const DecodedImage decoded = whole->result().result();
    QCOMPARE(decoded.firstFrame, QImage::fromData(jpeg));
    QVERIFY(decoded.bytes == jpeg);
    QVERIFY(decoded.complete);

    // Not from the byte cache: from the wire again.
    ImageLoader::clear();
    // Armed for two requests: the plain download, which supplies the failure text to expect, and
    // the one behind the decode.
    m_service.faults().cutAfter(QLatin1Char('/') + key, jpeg.size() / 2, 2);
    const QString downloadFailure = failureOf(ImageLoader::networkBytes(url, m_cookie));
    QVERIFY(!downloadFailure.isEmpty());
    const int runs = ImageLoader::decodesRun();
    auto cut = acquire();
    QCOMPARE(failureOf(cut->result()), downloadFailure);
    // A decode of the whole body would never have run.
    QCOMPARE(ImageLoader::decodesRun(), runs + 1);

    // Half the body, then nothing more for as long as the test lasts.
    const QByteArray half = "HTTP/1.1 200 OK\r\nContent-Type: image/jpeg\r\nContent-Length: " + QByteArray::number(jpeg.size())
        + "\r\n\r\n" + jpeg.left(jpeg.size() / 2);
    m_service.faults().answerRaw(QLatin1Char('/') + key, half, 0, {}, false, 1);
    auto stalled = acquire();
    // A copy of the future, kept because the handle is destroyed below and the outcome has to be
    // read after that.
    const QFuture<DecodedImage> result = stalled->result();
    // Waits until the decode has really begun; dropping the handle sooner would only test the
    // skipping of a queued one.
    QTRY_COMPARE(ImageLoader::decodesRun(), runs + 2);
    QVERIFY(!result.isFinished());
    stalled.reset();
    QTRY_VERIFY(result.isFinished());
    QVERIFY(result.isCanceled());
}

// Builds a main() with a QCoreApplication, so no display is needed; QImage works without one. The
// moc file is included below because the class with Q_OBJECT is declared in this source file, not
// in a header.
QTEST_GUILESS_MAIN(TestImageLoader)
#include "tst_image_loader.moc"
