#include "image_fixtures.h"
#include "shared/services/images/image_codec.h"

#include <QTest>

class TestImageCodec : public QObject
{
    Q_OBJECT

private slots:
    void readsAnimatedFramesInOrderWithTheirDelays();
    void readsAStillImageAtARequestedSize();
    void rejectsBadInput_data();
    void rejectsBadInput();
};

void TestImageCodec::readsAnimatedFramesInOrderWithTheirDelays()
{
    const QList<QColor> colours{Qt::red, Qt::green, Qt::blue};
    ImageCodec codec(ImageFixtures::animatedGif(6, 4, colours, {5, 20, 3}));
    QCOMPARE(codec.encodedSize(), QSize(6, 4));
    QCOMPARE(codec.frameCount(), 3);
    const QList<int> delays{50, 200, 30};
    for (int i = 0; i < 3; ++i) {
        const QImage frame = codec.readFrame();
        QCOMPARE(frame.size(), QSize(6, 4));
        QCOMPARE(frame.pixelColor(2, 2).rgb(), colours[i].rgb());
        QCOMPARE(codec.lastFrameDurationMs(), delays[i]);
    }
}

void TestImageCodec::readsAStillImageAtARequestedSize()
{
    ImageCodec codec(ImageFixtures::png(100, 50, Qt::magenta));
    QCOMPARE(codec.encodedSize(), QSize(100, 50));
    QCOMPARE(codec.frameCount(), 1);
    const QImage frame = codec.readFrame(QSize(20, 10));
    QCOMPARE(frame.size(), QSize(20, 10));
    QCOMPARE(frame.pixelColor(5, 5).rgb(), QColor(Qt::magenta).rgb());
}

void TestImageCodec::rejectsBadInput_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("corrupt") << ImageFixtures::corrupt();
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("absurd canvas") << ImageFixtures::absurdCanvasGif();
}

void TestImageCodec::rejectsBadInput()
{
    QFETCH(QByteArray, bytes);
    ImageCodec codec(bytes);
    QVERIFY_THROWS_EXCEPTION(ImageDecodeError, {
        codec.encodedSize();
        codec.readFrame();
    });
}

QTEST_GUILESS_MAIN(TestImageCodec)
#include "tst_image_codec.moc"
