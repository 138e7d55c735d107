/*
 * Feeds hand-built multipart bodies to StreamedForm, which writes the file part to a given path
 * while it collects the plain fields. The _data slots supply rows to the test of the same name,
 * and the tests call feed() piece by piece, then finish(), and only then look at the results. All
 * output goes into one temporary directory.
 */
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "uploads/streamed_form.h"

// The storage listener's multipart reader fed in pieces of every size: the fields, the file's
// bytes and a malformed body, wherever the delimiters fall between pieces.
class TestStreamedForm : public QObject
{
    Q_OBJECT
private slots:
    void readsAcrossPieces_data();
    void readsAcrossPieces();
    void rejects_data();
    void rejects();
    void fileGoesWithTheFormUnlessReleased();

private:
    QTemporaryDir m_dir;
};

namespace {

const QByteArray kBoundary = "----corvalen7d1b";

// Builds two plain fields followed by the file part. The line break before the closing delimiter
// belongs to the delimiter, so it must not turn up in the stored file.
QByteArray body(const QByteArray &fileBytes)
{
    return "--" + kBoundary + "\r\nContent-Disposition: form-data; name=\"key\"\r\n\r\nmedia/a/b/walk.mp4\r\n"
         + "--" + kBoundary + "\r\nContent-Disposition: form-data; name=\"Content-Type\"\r\n\r\nvideo/mp4\r\n"
         + "--" + kBoundary + "\r\nContent-Disposition: form-data; name=\"file\"; filename=\"walk.mp4\"\r\n"
         + "Content-Type: video/mp4\r\n\r\n" + fileBytes + "\r\n--" + kBoundary + "--\r\n";
}

} // namespace

void TestStreamedForm::readsAcrossPieces_data()
{
    QTest::addColumn<QByteArray>("fileBytes");
    QTest::newRow("plain bytes") << QByteArray(3000, 'x');
    // Bytes that begin a delimiter inside the file: only a whole one ends the part.
    QTest::newRow("delimiter-like bytes") << QByteArray("\r\n--" + kBoundary.left(8) + "\r\n--\r\n") + QByteArray(500, '-');
    // A file part with no bytes is valid, unlike a form that has no file part at all.
    QTest::newRow("empty file") << QByteArray();
}

void TestStreamedForm::readsAcrossPieces()
{
    QFETCH(QByteArray, fileBytes);
    const QByteArray whole = body(fileBytes);
    // One byte at a time splits a delimiter at every position. The boundary has 16 characters, so
    // 16 + 3 = 19 is one byte short of a full delimiter with its leading line break and dashes
    // (20). The last size feeds the whole body at once.
    for (qsizetype piece : {qsizetype(1), qsizetype(2), qsizetype(7), kBoundary.size() + 3, qsizetype(1024), whole.size()}) {
        const QString path = m_dir.filePath(QStringLiteral("piece-%1").arg(piece));
        StreamedForm form(kBoundary, path);
        for (qsizetype at = 0; at < whole.size(); at += piece)
            QVERIFY(form.feed(QByteArrayView(whole).sliced(at, std::min(piece, whole.size() - at))));
        QVERIFY2(form.finish(), qPrintable(QString::number(piece)));
        QCOMPARE(form.fields(), (QList<QPair<QString, QString>>{{QStringLiteral("key"), QStringLiteral("media/a/b/walk.mp4")},
                                                                 {QStringLiteral("Content-Type"), QStringLiteral("video/mp4")}}));
        QCOMPARE(form.fileSize(), fileBytes.size());
        QCOMPARE(form.fileContentType(), QByteArray("video/mp4"));
        // The file is read while the form is still in scope, because an unreleased form removes it
        // on destruction.
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), fileBytes);
    }
}

void TestStreamedForm::rejects_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::newRow("no file part") << QByteArray("--" + kBoundary + "\r\nContent-Disposition: form-data; name=\"key\"\r\n\r\nk\r\n--"
                                                + kBoundary + "--\r\n");
    // The body ends in 24 bytes of closing delimiter; cutting 20 leaves only the line break and
    // two dashes, so the end is never seen.
    QTest::newRow("cut short") << body(QByteArray(100, 'y')).chopped(20);
    QTest::newRow("garbage after a delimiter") << QByteArray("--" + kBoundary + "xx");
}

void TestStreamedForm::rejects()
{
    QFETCH(QByteArray, input);
    StreamedForm form(kBoundary, m_dir.filePath(QStringLiteral("rejected")));
    // The result of feed() is left unchecked, as an error may show up here or only at the end;
    // finish() must return false either way.
    form.feed(input);
    QVERIFY(!form.finish());
}

void TestStreamedForm::fileGoesWithTheFormUnlessReleased()
{
    const QString dropped = m_dir.filePath(QStringLiteral("dropped"));
    const QString kept = m_dir.filePath(QStringLiteral("kept"));
    {
        StreamedForm form(kBoundary, dropped);
        QVERIFY(form.feed(body("abc")));
        QVERIFY(form.finish());
        QVERIFY(QFile::exists(dropped));
    }
    QVERIFY(!QFile::exists(dropped));
    {
        StreamedForm form(kBoundary, kept);
        QVERIFY(form.feed(body("abc")));
        QVERIFY(form.finish());
        form.release();
    }
    QVERIFY(QFile::exists(kept));
}

QTEST_GUILESS_MAIN(TestStreamedForm)
#include "tst_streamed_form.moc"
