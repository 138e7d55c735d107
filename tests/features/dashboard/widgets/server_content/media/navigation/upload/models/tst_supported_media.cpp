/*
 * Pins the table of supported media types, the lookup by file name and the lists derived from the
 * table. The expectations refer to rows by position, so adding or moving a row means updating the
 * row numbers, the size and the joined lists together. The checks are pure function calls that
 * share no state and can run in any order.
 */
#include <QTest>

#include "features/dashboard/widgets/server_content/media/navigation/upload/models/supported_media.h"

class TestSupportedMedia : public QObject
{
    Q_OBJECT
private slots:
    void getMediaInfo_data();
    void getMediaInfo();
    void tableAndFallback();
    void derivedLists();
};

void TestSupportedMedia::getMediaInfo_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("entry"); // 1-based row of the table, 0 for none
    QTest::newRow("upper-case video") << "Clip.MP4" << 1;
    QTest::newRow("extension alone") << ".mp4" << 1;
    QTest::newRow("upper-case .JPG") << "Holiday.JPG" << 6;
    // Each spelling has its own row: .jpg is row 6 and .jpeg is row 7.
    QTest::newRow(".jpeg is not .jpg") << "x.JPEG" << 7;
    QTest::newRow(".oga") << "a.oga" << 19;
    QTest::newRow("upper-case .OGA") << "voice.OGA" << 19;
    QTest::newRow("last of the table") << "song.aac" << 21;
    // Only the end of the string counts, so the .mp3 in the folder name loses to .mkv, row 4.
    QTest::newRow("path is part of the name") << "/home/me/Videos.mp3/film.mkv" << 4;
    QTest::newRow("no dot") << "noext" << 0;
    QTest::newRow("extension without dot") << "mp4" << 0;
    QTest::newRow("another extension last") << "a.mp4.txt" << 0;
    QTest::newRow("archive") << "film.mp4.zip" << 0;
    QTest::newRow("trailing blank") << "film.mp4 " << 0;
    QTest::newRow("empty") << "" << 0;
}

void TestSupportedMedia::getMediaInfo()
{
    QFETCH(QString, name);
    QFETCH(int, entry);
    // The leading :: is needed because the test slot of the same name hides the free function.
    const SupportedMedia *found = ::getMediaInfo(name);
    // Addresses are compared, not contents: the result must point into the table itself. Entry 19
    // is index 18, and entry 0 stands for a null result, not for the fallback type.
    if (entry == 0)
        QCOMPARE(found, nullptr);
    else
        QCOMPARE(found, &supportedMediaTypes().at(entry - 1));
}

void TestSupportedMedia::tableAndFallback()
{
    const QList<SupportedMedia> &table = supportedMediaTypes();
    QCOMPARE(table.size(), 21);
    const SupportedMedia &jpeg = table.at(6);
    QCOMPARE(jpeg.extension, ".jpeg");
    QCOMPARE(jpeg.contentType, "image/jpeg");
    QCOMPARE(jpeg.mediaContext, "server-image");
    QCOMPARE(jpeg.iconAsset, "assets/icons/image.svg");
    const SupportedMedia &oga = table.at(18);
    QCOMPARE(oga.contentType, "audio/ogg");
    QCOMPARE(oga.mediaContext, "server-audio");
    QCOMPARE(oga.iconAsset, "assets/icons/audio.svg");
    QCOMPARE(table.at(1).contentType, "video/quicktime");
    QCOMPARE(table.at(1).iconAsset, "assets/icons/video.svg");

    const SupportedMedia &fallback = fallbackMediaType();
    QCOMPARE(fallback.extension, "");
    QCOMPARE(fallback.contentType, "application/octet-stream");
    QCOMPARE(fallback.mediaContext, "server-video");
    QCOMPARE(fallback.iconAsset, "assets/icons/media.svg");
    // Keeps the fallback recognisable by its content type alone.
    for (const SupportedMedia &media : table)
        QVERIFY(media.contentType != fallback.contentType);

    // No extension ends another, so a name can match one entry only.
    for (const SupportedMedia &a : table)
        for (const SupportedMedia &b : table)
            QVERIFY(&a == &b || !a.extension.endsWith(b.extension));
}

void TestSupportedMedia::derivedLists()
{
    using namespace SupportedMediaLists;
    QCOMPARE(extensions().join(','), "mp4,mov,webm,mkv,m4v,jpg,jpeg,png,gif,webp,bmp,heic,heif,"
                                     "mp3,m4a,wav,flac,ogg,oga,opus,aac");
    QCOMPARE(typesText(), ".mp4, .mov, .webm, .mkv, .m4v, .jpg, .jpeg, .png, .gif, .webp, .bmp, .heic, "
                          ".heif, .mp3, .m4a, .wav, .flac, .ogg, .oga, .opus, .aac");
    QCOMPARE(extensions("server-image").join(','), "jpg,jpeg,png,gif,webp,bmp,heic,heif");
    QCOMPARE(typesText("server-image"), ".jpg, .jpeg, .png, .gif, .webp, .bmp, .heic, .heif");
    QCOMPARE(pillLabels("server-video").join(','), "MP4,MOV,WEBM,MKV,M4V");
    // The image kind has eight extensions but seven labels: JPEG is left out beside JPG.
    QCOMPARE(pillLabels("server-image").join(','), "JPG,PNG,GIF,WEBP,BMP,HEIC,HEIF");
    QCOMPARE(pillLabels("server-audio").join(','), "MP3,M4A,WAV,FLAC,OGG,OGA,OPUS,AAC");
    // Each extension gives a lower-case and an upper-case pattern, in the order the extensions
    // were passed.
    QCOMPARE(nameFilterPatterns({"jpg", "heic"}), "*.jpg *.JPG *.heic *.HEIC");
    // An unknown context yields an empty list, not the full one.
    QVERIFY(extensions("server-other").isEmpty());
}

// Nothing here needs an event loop, so no application object is created.
QTEST_APPLESS_MAIN(TestSupportedMedia)

#include "tst_supported_media.moc"
