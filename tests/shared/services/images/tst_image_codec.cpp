#include "support/image_fixtures.h"
#include "shared/services/images/image_codec.h"

#include <QBuffer>
#include <QFile>
#include <QImageWriter>
#include <QPainter>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <memory>
#include <thread>

namespace {

// The codec over the bytes themselves or over a file holding them.
std::unique_ptr<ImageCodec> codecOver(const QByteArray &bytes, bool fromFile, const QTemporaryDir &dir)
{
    if (!fromFile)
        return std::make_unique<ImageCodec>(bytes);
    const QString path = dir.filePath(QStringLiteral("image"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        return nullptr;
    file.close();
    return std::make_unique<ImageCodec>(ImageCodec::File{path});
}

// A JPEG with detail in it, so its coded data is long enough to cut in places that matter.
QByteArray detailedJpeg(bool progressive)
{
    QImage image(320, 200, QImage::Format_RGB32);
    QPainter painter(&image);
    for (int y = 0; y < image.height(); y += 10) {
        for (int x = 0; x < image.width(); x += 10)
            painter.fillRect(x, y, 10, 10, QColor::fromHsv((x * 7 + y * 3) % 360, 200, 100 + (x + y) % 150));
    }
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(90);
    writer.setProgressiveScanWrite(progressive);
    writer.write(image);
    return bytes;
}

// The same picture with a comment right after the start marker whose text holds an end marker.
QByteArray withEndMarkerInAComment(const QByteArray &jpeg)
{
    const QByteArray text("a\xFF\xD9z", 4);
    QByteArray segment("\xFF\xFE", 2);
    segment.append(char(0));
    segment.append(char(text.size() + 2));
    segment.append(text);
    return jpeg.left(2) + segment + jpeg.mid(2);
}

QByteArray inFormat(const QByteArray &png, const char *format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImage::fromData(png).save(&buffer, format);
    return bytes;
}

// The PNG with the header of a text chunk stating `length` bytes, and a few of them, before its
// picture's data or after it.
QByteArray pngWithTextChunkHeader(const QByteArray &png, quint32 length, bool afterData)
{
    QByteArray chunk;
    for (int shift = 24; shift >= 0; shift -= 8)
        chunk.append(char((length >> shift) & 0xFF));
    chunk.append("tEXtComment");
    chunk.append('\0');
    const qsizetype at = afterData ? png.lastIndexOf("IEND") - 4 : png.indexOf("IDAT") - 4;
    return png.left(at) + chunk + png.mid(at);
}

} // namespace

class TestImageCodec : public QObject
{
    Q_OBJECT

private slots:
    void readsAnimatedFramesInOrderWithTheirDelays_data();
    void readsAnimatedFramesInOrderWithTheirDelays();
    void readsAStillImageAtARequestedSize_data();
    void readsAStillImageAtARequestedSize();
    void rejectsBadInput_data();
    void rejectsBadInput();
    void jpegCutShortFailsAndAWholeOneReads_data();
    void jpegCutShortFailsAndAWholeOneReads();
    void refusesSizesAboveTheLimitBeforeDecoding_data();
    void refusesSizesAboveTheLimitBeforeDecoding();
    void pngChunkStatingTooMuchFailsBeforeItsBytesCome_data();
    void pngChunkStatingTooMuchFailsBeforeItsBytesCome();

private:
    QTemporaryDir m_dir;
};

void TestImageCodec::readsAnimatedFramesInOrderWithTheirDelays_data()
{
    QTest::addColumn<bool>("fromFile");
    QTest::newRow("bytes") << false;
    QTest::newRow("file") << true;
}

void TestImageCodec::readsAnimatedFramesInOrderWithTheirDelays()
{
    QFETCH(bool, fromFile);
    const QList<QColor> colours{Qt::red, Qt::green, Qt::blue};
    const QByteArray gif = ImageFixtures::animatedGif(6, 4, colours, {5, 20, 3});
    const auto codec = codecOver(gif, fromFile, m_dir);
    QVERIFY(codec);
    QCOMPARE(codec->encodedSize(), QSize(6, 4));
    QCOMPARE(codec->frameCount(), 3);
    const QList<int> delays{50, 200, 30};
    for (int i = 0; i < 3; ++i) {
        const QImage frame = codec->readFrame();
        QCOMPARE(frame.size(), QSize(6, 4));
        QCOMPARE(frame.pixelColor(2, 2).rgb(), colours[i].rgb());
        QCOMPARE(codec->lastFrameDurationMs(), delays[i]);
    }
    // Playback decodes the whole image again.
    QCOMPARE(codec->encodedBytes(), gif);
}

void TestImageCodec::readsAStillImageAtARequestedSize_data()
{
    readsAnimatedFramesInOrderWithTheirDelays_data();
}

void TestImageCodec::readsAStillImageAtARequestedSize()
{
    QFETCH(bool, fromFile);
    const auto codec = codecOver(ImageFixtures::png(100, 50, Qt::magenta), fromFile, m_dir);
    QVERIFY(codec);
    QCOMPARE(codec->encodedSize(), QSize(100, 50));
    QCOMPARE(codec->frameCount(), 1);
    const QImage frame = codec->readFrame(QSize(20, 10));
    QCOMPARE(frame.size(), QSize(20, 10));
    QCOMPARE(frame.pixelColor(5, 5).rgb(), QColor(Qt::magenta).rgb());
}


void TestImageCodec::rejectsBadInput_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("corrupt") << ImageFixtures::corrupt();
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("absurd canvas") << ImageFixtures::absurdCanvasGif();
    // Its decoder reports a format it never read when asked for one.
    QTest::newRow("jpeg cut inside its header") << detailedJpeg(false).left(100);
    // Formats Qt reads that the client does not show; the first states a 14 MB chunk in 24 bytes.
    QTest::newRow("mng") << QByteArray::fromBase64("ik1ORw0KGgoA3gAAAAAsZjk4ZgBmAAIA");
    QTest::newRow("tiff") << inFormat(ImageFixtures::png(8, 8, Qt::blue), "tiff");
    QTest::newRow("xpm") << inFormat(ImageFixtures::png(8, 8, Qt::blue), "xpm");
}

void TestImageCodec::rejectsBadInput()
{
    QFETCH(QByteArray, bytes);
    ImageCodec codec(bytes);
    QVERIFY_THROWS_EXCEPTION(ImageDecodeError, codec.encodedSize());
    // Also when the caller goes straight to the frame, at a size of its own.
    ImageCodec direct(bytes);
    QVERIFY_THROWS_EXCEPTION(ImageDecodeError, direct.readFrame(QSize(64, 64)));
}

void TestImageCodec::jpegCutShortFailsAndAWholeOneReads_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("fromFile");
    QTest::addColumn<bool>("reads");
    const QByteArray plain = detailedJpeg(false);
    const QByteArray progressive = detailedJpeg(true);
    for (const bool fromFile : {false, true}) {
        const char *const from = fromFile ? " (file)" : " (bytes)";
        const auto row = [from](const char *name) -> QTestData & { return QTest::newRow(qPrintable(QString::fromLatin1(name) + QLatin1String(from))); };
        row("whole") << plain << fromFile << true;
        row("whole, bytes after its end") << plain + QByteArray(100, '\0') << fromFile << true;
        row("whole progressive") << progressive << fromFile << true;
        row("cut at a third") << plain.left(plain.size() / 3) << fromFile << false;
        row("only its end marker missing") << plain.chopped(2) << fromFile << false;
        row("progressive cut at half") << progressive.left(progressive.size() / 2) << fromFile << false;
        // The comment's marker is no end of the picture.
        row("end marker in a comment, cut") << withEndMarkerInAComment(plain).left(plain.size() / 2) << fromFile << false;
        row("end marker in a comment, whole") << withEndMarkerInAComment(plain) << fromFile << true;
    }
}

void TestImageCodec::jpegCutShortFailsAndAWholeOneReads()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, fromFile);
    QFETCH(bool, reads);
    const auto codec = codecOver(bytes, fromFile, m_dir);
    QVERIFY(codec);
    // The header is there either way: the size is known before the picture fails.
    QCOMPARE(codec->encodedSize(), QSize(320, 200));
    if (reads)
        QCOMPARE(codec->readFrame().size(), QSize(320, 200));
    else
        QVERIFY_THROWS_EXCEPTION(ImageDecodeError, codec->readFrame());
}

void TestImageCodec::refusesSizesAboveTheLimitBeforeDecoding_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QSize>("target");  // invalid: the stated size
    QTest::addColumn<bool>("refused");
    // Each would be scaled to, or decoded at, gigabytes of pixels.
    QTest::newRow("gif stating 65535 x 65535") << ImageFixtures::statedSizeGif(65535, 65535) << QSize() << true;
    // As a view with no decode box asks for it: scaled to 17 GB.
    QTest::newRow("gif at its stated 65535 x 65535") << ImageFixtures::statedSizeGif(65535, 65535) << QSize(65535, 65535)
                                                     << true;
    QTest::newRow("gif stating 5800 x 5800") << ImageFixtures::statedSizeGif(5800, 5800) << QSize() << true;
    QTest::newRow("png bomb, thumbnail asked") << ImageFixtures::pngBomb(30000, 30000) << QSize(64, 64) << true;
    QTest::newRow("small gif scaled up past the limit") << ImageFixtures::statedSizeGif(4, 4) << QSize(40000, 40000) << true;
    QTest::newRow("gif at the limit's largest square") << ImageFixtures::statedSizeGif(5792, 5792) << QSize(16, 16) << false;
    // Scaled in its own format, eight bytes a pixel: within the limit's pixels, twice its bytes.
    const QByteArray deep = ImageFixtures::png(4, 4, Qt::magenta, QImage::Format_RGBA64);
    QTest::newRow("16-bit png scaled up past the limit") << deep << QSize(4097, 4096) << true;
    QTest::newRow("16-bit png scaled down") << deep << QSize(16, 16) << false;
}

void TestImageCodec::refusesSizesAboveTheLimitBeforeDecoding()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QSize, target);
    QFETCH(bool, refused);
    ImageCodec codec(bytes);
    const auto decode = [&] {
        if (!target.isValid())
            codec.encodedSize();
        return codec.readFrame(target);
    };
    if (refused) {
        QVERIFY_THROWS_EXCEPTION(ImageDecodeError, decode());
        // Also when the caller goes straight to the frame.
        ImageCodec direct(bytes);
        QVERIFY_THROWS_EXCEPTION(ImageDecodeError, direct.readFrame(target));
    } else {
        QCOMPARE(decode().size(), target);
    }
}

void TestImageCodec::pngChunkStatingTooMuchFailsBeforeItsBytesCome_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("decodes");
    const QByteArray png = ImageFixtures::png(8, 8, Qt::magenta);
    // The decoder allocates what a chunk states, then waits for its bytes: a gigabyte each.
    QTest::newRow("1 GB of text before the picture") << pngWithTextChunkHeader(png, 1u << 30, false) << false;
    QTest::newRow("1 GB of text after the picture") << pngWithTextChunkHeader(png, 1u << 30, true) << false;
    QTest::newRow("text chunk of the limit's size")
        << pngWithTextChunkHeader(png, quint32(ImageCodec::allocationLimitMiB) * 1024 * 1024, false) << false;
    // Ordinary text, and bytes after the picture's end that would state as much, are read.
    QImage described(8, 8, QImage::Format_ARGB32);
    described.fill(Qt::magenta);
    described.setText(QStringLiteral("Comment"), QString(200, u'c'));
    QByteArray withText;
    QBuffer buffer(&withText);
    buffer.open(QIODevice::WriteOnly);
    described.save(&buffer, "PNG");
    QTest::newRow("text chunk written with the picture") << withText << true;
    QTest::newRow("bytes after the end") << png + QByteArray::fromHex("40000000") + "tEXtComment" << true;
}

void TestImageCodec::pngChunkStatingTooMuchFailsBeforeItsBytesCome()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, decodes);
    // Streamed, and left open where a decoder that waits for the chunk's bytes waits for ever. (A
    // picture that reads is checked against its whole body's end, which it waits for.)
    auto body = std::make_shared<StreamedBytes>();
    body->append(bytes);
    if (decodes)
        body->finish();
    std::atomic<bool> cancelled = false;
    std::atomic<bool> done = false;
    QSize size;
    QString error;
    std::thread decoder([&] {
        try {
            ImageCodec codec(ImageCodec::Stream{body, [&] { return cancelled.load(); }});
            size = codec.readFrame().size();
        } catch (const ImageDecodeError &failure) {
            error = QString::fromStdString(failure.what());
        }
        done = true;
    });
    const auto stop = qScopeGuard([&] {
        cancelled = true;
        body->finish();
        decoder.join();
    });
    QTRY_VERIFY(done);
    if (decodes) {
        QCOMPARE(size, QSize(8, 8));
    } else {
        QCOMPARE(error, QStringLiteral("Failed to decode image: it is too large"));
    }
}

QTEST_GUILESS_MAIN(TestImageCodec)
#include "tst_image_codec.moc"
