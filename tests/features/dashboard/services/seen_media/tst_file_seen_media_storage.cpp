/*
 * Writes and reads seen-media files in a temporary data folder and compares both the bytes on disk
 * and the values read back. Writing goes through a ".tmp" file beside the real one, which several
 * tests occupy or leave half written. Failures are expected in the log, not as exceptions, so a
 * message handler collects the storage's category. init() empties the log and deletes the folder
 * before each test.
 */
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QCoroTask>

#include "features/dashboard/services/seen_media/file_seen_media_storage.h"

namespace {

// Global because a Qt message handler is a plain function and cannot carry state.
QStringList g_log;

// Replaces the current handler, so messages of other categories are dropped while it is installed.
void captureSeenMediaLog(QtMsgType, const QMessageLogContext &context, const QString &message)
{
    if (QByteArrayView(context.category) == "corvalen.seenmedia")
        g_log << message;
}

// A file that cannot be opened and an empty one both give an empty array.
QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A failing QVERIFY returns from this helper only; the test is marked as failed but its caller
// goes on.
void put(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

} // namespace

class TestFileSeenMediaStorage : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanupTestCase() { qInstallMessageHandler(nullptr); }
    void fileName_data();
    void fileName();
    void writeCreatesFolderAndReadsBack();
    void crashBeforeRenameLosesNothing();
    void failedWriteKeepsPreviousFile();
    void damagedFiles_data();
    void damagedFiles();

private:
    QTemporaryDir m_home;
    FileSeenMediaStorage m_store;
};

void TestFileSeenMediaStorage::initTestCase()
{
    QVERIFY(m_home.isValid());
    // On Linux, QStandardPaths takes the data folder from this variable. m_store already exists by
    // now, so the tests depend on the path being looked up at use.
    qputenv("XDG_DATA_HOME", m_home.path().toUtf8());
    qInstallMessageHandler(captureSeenMediaLog);
}

void TestFileSeenMediaStorage::init()
{
    g_log.clear();
    // The write test needs the folder to be absent, to show that write() creates it.
    QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)).removeRecursively();
}

// ASCII letters, digits, "-" and "_" stay, and each other UTF-16 unit becomes "_". In "../x.y" the
// first three characters give "___" and the later dot one more; a character outside the BMP is two
// units, hence two underscores.
void TestFileSeenMediaStorage::fileName_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("name");
    QTest::newRow("unsafe characters") << "ab:c/d" << "seen_media_ab_c_d.json";
    QTest::newRow("kept as is") << "abc-_09XYZ" << "seen_media_abc-_09XYZ.json";
    QTest::newRow("dots and parent folders") << "../x.y" << "seen_media____x_y.json";
    QTest::newRow("non-ASCII letter") << QString::fromUtf8("é") << "seen_media__.json";
    QTest::newRow("outside the BMP gives two") << QString::fromUtf8("\xF0\x9F\x98\x80") << "seen_media___.json";
}

void TestFileSeenMediaStorage::fileName()
{
    QFETCH(QString, key);
    QFETCH(QString, name);
    const QString path = FileSeenMediaStorage::filePath(key);
    QCOMPARE(QFileInfo(path).fileName(), name);
    // Even a key with "../" has to stay directly inside the data folder.
    QCOMPARE(QFileInfo(path).absolutePath(), QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
}

void TestFileSeenMediaStorage::writeCreatesFolderAndReadsBack()
{
    QVERIFY(!QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)).exists());
    // "s2" before "s1" and "b" before "a" are deliberately unsorted: the exact byte comparison
    // below fails if the order is not kept. The empty object is spelled out because bare braces
    // would become null.
    QCoro::waitFor(m_store.write("u1", {{"version", 1}, {"servers", {{"s2", {{"server-video", {"b", "a"}}}}, {"s1", nlohmann::ordered_json::object()}}}}));
    const QString path = FileSeenMediaStorage::filePath("u1");
    QCOMPARE(contents(path), QByteArray(R"({"version":1,"servers":{"s2":{"server-video":["b","a"]},"s1":{}}})"));
    QVERIFY(!QFile::exists(path + ".tmp"));
    const auto read = QCoro::waitFor(m_store.read("u1"));
    QVERIFY(read);
    QCOMPARE(read->value("version")->toInteger(), 1);
    QVERIFY(g_log.isEmpty());
    QVERIFY(!QCoro::waitFor(m_store.read("someone-else")));
}

void TestFileSeenMediaStorage::crashBeforeRenameLosesNothing()
{
    const QString path = FileSeenMediaStorage::filePath("u1");
    QCoro::waitFor(m_store.write("u1", {{"version", 1}, {"n", "old"}}));
    // What a crash after writing the temporary file and before the rename leaves behind.
    put(path + ".tmp", R"({"version":1,"n":"ne)");
    const auto afterCrash = QCoro::waitFor(m_store.read("u1"));
    QVERIFY(afterCrash);
    QCOMPARE(afterCrash->value("n")->toString(), QStringLiteral("old"));

    // The leftover temporary file must not block the next write, which replaces it and renames it
    // away.
    QCoro::waitFor(m_store.write("u1", {{"version", 1}, {"n", "new"}}));
    QCOMPARE(QCoro::waitFor(m_store.read("u1"))->value("n")->toString(), QStringLiteral("new"));
    QVERIFY(!QFile::exists(path + ".tmp"));
    QVERIFY(g_log.isEmpty());
}

void TestFileSeenMediaStorage::failedWriteKeepsPreviousFile()
{
    const QString path = FileSeenMediaStorage::filePath("u1");
    QCoro::waitFor(m_store.write("u1", {{"n", "old"}}));
    QVERIFY(QDir().mkpath(path + ".tmp")); // the temporary file cannot be opened
    // waitFor() would rethrow an exception from the task, so reaching the next line shows that the
    // failure was only logged.
    QCoro::waitFor(m_store.write("u1", {{"n", "new"}}));
    QCOMPARE(contents(path), QByteArray(R"({"n":"old"})"));
    QCOMPARE(g_log.size(), 1);
    QVERIFY(g_log.first().startsWith("Failed to write seen media: "));
}

// Valid JSON whose root is not an object counts as no data and stays silent; bytes that cannot be
// parsed, an empty file among them, are logged once.
void TestFileSeenMediaStorage::damagedFiles_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("logged");
    QTest::newRow("a list") << QByteArray("[1]") << false;
    QTest::newRow("a number") << QByteArray("7") << false;
    QTest::newRow("null") << QByteArray("null") << false;
    QTest::newRow("broken JSON") << QByteArray(R"({"version":1,)") << true;
    QTest::newRow("empty file") << QByteArray() << true;
    QTest::newRow("not UTF-8") << QByteArray("{\"k\":\"\xff\xfe\"}") << true;
}

void TestFileSeenMediaStorage::damagedFiles()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, logged);
    put(FileSeenMediaStorage::filePath("u1"), bytes);
    QVERIFY(!QCoro::waitFor(m_store.read("u1")));
    QCOMPARE(g_log.size(), logged ? 1 : 0);
    if (logged)
        QVERIFY(g_log.first().startsWith("Failed to read seen media: "));
}

QTEST_GUILESS_MAIN(TestFileSeenMediaStorage)
#include "tst_file_seen_media_storage.moc"
