#include <QImage>
#include <QTest>

#include <memory>

#include "shared/widgets/canvas_buffers.h"

// The memory behind painted pictures is reused for the next picture of its size, held while
// any copy of a picture lives, bounded, given back once unused for a while, and safe to free
// after its keeper is gone.
class TestCanvasBuffers : public QObject
{
    Q_OBJECT
private slots:
    void freedPictureServesTheNextOfItsSize();
    void aCopyKeepsThePictureInUse();
    void keptMemoryStaysWithinTheLimit();
    void unusedMemoryGoesBackAfterTheIdleSpan();
    void picturesOutliveTheirKeeper();
};

namespace {

constexpr QSize kThumbnail(340, 184);
constexpr qsizetype kThumbnailBytes = 340 * 184 * 4;

} // namespace

void TestCanvasBuffers::freedPictureServesTheNextOfItsSize()
{
    const auto buffers = std::make_shared<CanvasBuffers>();
    QImage first = buffers->take(kThumbnail, QImage::Format_ARGB32_Premultiplied);
    QCOMPARE(first.size(), kThumbnail);
    QCOMPARE(first.format(), QImage::Format_ARGB32_Premultiplied);
    first.fill(Qt::red);
    QCOMPARE(first.pixelColor(339, 183), QColor(Qt::red));
    const uchar *memory = first.constBits();
    first = QImage();
    QCOMPARE(buffers->keptBytes(), kThumbnailBytes);

    // Another size does not take it; the same size does, in another format of as many bytes too.
    const QImage avatar = buffers->take(QSize(41, 41), QImage::Format_ARGB32_Premultiplied);
    QVERIFY(avatar.constBits() != memory);
    const QImage second = buffers->take(kThumbnail, QImage::Format_RGB32);
    QCOMPARE(second.constBits(), memory);
    QCOMPARE(second.bytesPerLine(), 340 * 4);
    QCOMPARE(buffers->keptBytes(), 0);
}

void TestCanvasBuffers::aCopyKeepsThePictureInUse()
{
    const auto buffers = std::make_shared<CanvasBuffers>();
    QImage picture = buffers->take(kThumbnail, QImage::Format_ARGB32_Premultiplied);
    // As the scene graph's texture holds the picture until it is uploaded.
    QImage held = picture;
    const uchar *memory = picture.constBits();
    picture = QImage();
    QCOMPARE(buffers->keptBytes(), 0);
    const QImage other = buffers->take(kThumbnail, QImage::Format_ARGB32_Premultiplied);
    QVERIFY(other.constBits() != memory);
    QCOMPARE(held.constBits(), memory);
    held = QImage();
    QCOMPARE(buffers->take(kThumbnail, QImage::Format_ARGB32_Premultiplied).constBits(), memory);
}

void TestCanvasBuffers::keptMemoryStaysWithinTheLimit()
{
    const auto buffers = std::make_shared<CanvasBuffers>();
    const qsizetype fits = CanvasBuffers::largestKept / kThumbnailBytes;
    QList<QImage> pictures;
    for (qsizetype i = 0; i < fits + 5; ++i)
        pictures.append(buffers->take(kThumbnail, QImage::Format_ARGB32_Premultiplied));
    const uchar *lastFreed = pictures.last().constBits();
    while (!pictures.isEmpty())
        pictures.removeFirst();
    QCOMPARE(buffers->keptBytes(), fits * kThumbnailBytes);
    // The newest freed stays; the oldest went back to the system.
    QCOMPARE(buffers->take(kThumbnail, QImage::Format_ARGB32_Premultiplied).constBits(), lastFreed);

    // A picture larger than the limit is never kept.
    const QSize huge(2048, 1024);
    buffers->take(huge, QImage::Format_ARGB32_Premultiplied);
    QVERIFY(buffers->keptBytes() <= CanvasBuffers::largestKept);
    QCOMPARE(buffers->keptBytes(), fits * kThumbnailBytes);
}

void TestCanvasBuffers::unusedMemoryGoesBackAfterTheIdleSpan()
{
    const auto buffers = std::make_shared<CanvasBuffers>(std::chrono::milliseconds(50));
    buffers->take(kThumbnail, QImage::Format_ARGB32_Premultiplied);
    buffers->take(QSize(41, 41), QImage::Format_ARGB32_Premultiplied);
    QCOMPARE(buffers->keptBytes(), kThumbnailBytes + 41 * 41 * 4);
    QTRY_COMPARE(buffers->keptBytes(), 0);

    // Kept again after the release, and given back again.
    buffers->take(kThumbnail, QImage::Format_ARGB32_Premultiplied);
    QCOMPARE(buffers->keptBytes(), kThumbnailBytes);
    QTRY_COMPARE(buffers->keptBytes(), 0);
}

void TestCanvasBuffers::picturesOutliveTheirKeeper()
{
    auto buffers = std::make_shared<CanvasBuffers>();
    QImage picture = buffers->take(kThumbnail, QImage::Format_ARGB32_Premultiplied);
    buffers->take(kThumbnail, QImage::Format_ARGB32_Premultiplied);
    buffers.reset();
    // Still painted and freed normally: the sanitizer run catches a use or free gone wrong.
    picture.fill(Qt::blue);
    QCOMPARE(picture.pixelColor(0, 0), QColor(Qt::blue));
    picture = QImage();
}

QTEST_GUILESS_MAIN(TestCanvasBuffers)
#include "tst_canvas_buffers.moc"
