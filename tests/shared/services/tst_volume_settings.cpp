/*
 * Checks how VolumeSettings loads, limits and stores the volume, using real files in a temporary
 * data folder. A save changes the volume in memory at once and signals it, while the file follows
 * 500 ms later or on flush. init brings the shared instance back to 100 with no file on disk, and
 * each test starts from there. Tests of the delay move a TestClock instead of waiting, and
 * captureLog collects the messages that failures should leave.
 */
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>

#include "shared/services/app_services.h"
#include "shared/services/volume_settings.h"
#include "support/test_clock.h"

using namespace std::chrono_literals;

namespace {

QStringList g_log;

// Keeps only debug messages of the volume category, so that the tests can count entries exactly;
// other messages are dropped.
void captureLog(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type == QtDebugMsg && qstrcmp(context.category, "corvalen.volume") == 0)
        g_log << message;
}

QString path()
{
    return VolumeSettings::filePath();
}

QString folder()
{
    return QFileInfo(path()).absolutePath();
}

// Creates the parent folder first, because init removes it before each test. Existing content is
// replaced. QVERIFY can be used here because the function returns void.
void writeFile(const QString &filePath, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(filePath).absolutePath());
    QFile file(filePath);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// A file that is missing or can't be opened gives an empty array, so a comparison with expected
// text fails instead of crashing.
QByteArray readFile(const QString &filePath)
{
    QFile file(filePath);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestVolumeSettings : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void load_data();
    void load();
    void savesAreDebounced();
    void flushWritesAtOnceAndCancelsTheTimer();
    void ignoredSaves();
    void writtenText_data();
    void writtenText();
    void writeReplacesTargetAndLeftoverTmp();
    void writeFailureIsLoggedAndLaterWritesGoOn();

private:
    AppServices m_services;
    // Declared after m_services, so the owner of the services exists before instance() is called.
    VolumeSettings &settings = VolumeSettings::instance();
};

void TestVolumeSettings::initTestCase()
{
    // init deletes this folder with all its contents, so the run must first prove that the path
    // lies in the temporary data home.
    QVERIFY(path().startsWith(qEnvironmentVariable("XDG_DATA_HOME")));
    QVERIFY(path().endsWith(QLatin1String("/volume_settings.json")));
    // Installed from within the run, because QTest sets its own message handler when the run
    // starts and would replace an earlier one.
    qInstallMessageHandler(captureLog);
}

void TestVolumeSettings::init()
{
    // The order matters: flush writes out a change left by the previous test and stops its timer,
    // so that no late write brings the file back after the folder is removed. Loading without a
    // file then resets the volume to 100.
    settings.flush();
    QDir(folder()).removeRecursively();
    settings.load();
    QCOMPARE(settings.volume(), 100.0);
    g_log.clear();
}

void TestVolumeSettings::load_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<double>("volume");
    QTest::addColumn<bool>("logged");
    // A null array means that no file is written, unlike the "empty file" row, whose array is
    // empty but not null and gives a file of zero bytes.
    QTest::newRow("missing file") << QByteArray() << 100.0 << false;
    QTest::newRow("stored volume") << QByteArray(R"({"version":1,"volume":40.0})") << 40.0 << false;
    QTest::newRow("fraction") << QByteArray(R"({"version":1,"volume":55.5})") << 55.5 << false;
    QTest::newRow("integer volume") << QByteArray(R"({"version":1,"volume":40})") << 40.0 << false;
    QTest::newRow("version written 1.0") << QByteArray(R"({"version":1.0,"volume":40})") << 40.0 << false;
    QTest::newRow("keys in other order, spaces") << QByteArray(R"( { "volume": 12.5, "version": 1 } )") << 12.5 << false;
    QTest::newRow("barely audible") << QByteArray(R"({"version":1,"volume":0.25})") << 0.25 << false;
    // Readable JSON with an unsuitable version or volume falls back to 100 silently; a log entry
    // is expected only when the file can't be read or parsed.
    QTest::newRow("other version") << QByteArray(R"({"version":2,"volume":40})") << 100.0 << false;
    QTest::newRow("version as text") << QByteArray(R"({"version":"1","volume":40})") << 100.0 << false;
    QTest::newRow("no version") << QByteArray(R"({"volume":40})") << 100.0 << false;
    QTest::newRow("zero") << QByteArray(R"({"version":1,"volume":0})") << 100.0 << false;
    QTest::newRow("negative") << QByteArray(R"({"version":1,"volume":-5})") << 100.0 << false;
    QTest::newRow("above 100 is clamped") << QByteArray(R"({"version":1,"volume":250})") << 100.0 << false;
    QTest::newRow("volume as text") << QByteArray(R"({"version":1,"volume":"40"})") << 100.0 << false;
    QTest::newRow("no volume") << QByteArray(R"({"version":1})") << 100.0 << false;
    QTest::newRow("not an object") << QByteArray("[1,40]") << 100.0 << false;
    QTest::newRow("damaged JSON") << QByteArray(R"({"version":1,"volume":)") << 100.0 << true;
    QTest::newRow("empty file") << QByteArray("") << 100.0 << true;
    // The text is a marker for load(), which makes a folder at the file's path instead of writing
    // these bytes.
    QTest::newRow("unreadable: a folder") << QByteArray("<folder>") << 100.0 << true;
}

void TestVolumeSettings::load()
{
    QFETCH(QByteArray, content);
    QFETCH(double, volume);
    QFETCH(bool, logged);
    // Start from another volume, so that a kept default shows.
    settings.save(7);
    // Settles the save of 7 now; its delayed write could otherwise land on the file prepared
    // below.
    settings.flush();
    QFile::remove(path());
    if (content == "<folder>")
        QVERIFY(QDir().mkpath(path()));
    else if (!content.isNull())
        writeFile(path(), content);
    // Only messages from the load under test should count.
    g_log.clear();

    settings.load();
    QCOMPARE(settings.volume(), volume);
    QCOMPARE(g_log.size(), logged ? 1 : 0);
    if (logged)
        QVERIFY2(g_log.first().startsWith(QLatin1String("Failed to read volume settings: ")), qPrintable(g_log.first()));
}

void TestVolumeSettings::savesAreDebounced()
{
    // Made before the first save, so that the delay is measured on this clock from the start.
    TestClock clock;
    QSignalSpy changed(&settings, &VolumeSettings::volumeChanged);
    settings.save(30);
    clock.advance(100ms);
    settings.save(35);
    clock.advance(100ms);
    settings.save(40);
    QCOMPARE(settings.volume(), 40.0);
    // 30, 35 and 40 each differ from the volume before them, so each one signals; only the write
    // is delayed.
    QCOMPARE(changed.size(), 3);

    // Written 500 ms after the last change, not sooner.
    clock.advance(499ms);
    // The last save came at 200 ms, which makes the write due at 700 ms; the clock now stands at
    // 699 ms.
    QVERIFY(!QFile::exists(path()));
    clock.advance(1ms);
    QCOMPARE(readFile(path()), QByteArray(R"({"version":1,"volume":40.0})"));

    // One write only: nothing comes back once it is gone.
    QFile::remove(path());
    clock.advance(5s);
    QVERIFY(!QFile::exists(path()));
}

void TestVolumeSettings::flushWritesAtOnceAndCancelsTheTimer()
{
    TestClock clock;
    // With no change pending, flush must not create a file.
    settings.flush();
    QVERIFY(!QFile::exists(path()));

    settings.save(40);
    clock.advance(100ms);
    settings.flush();
    QCOMPARE(readFile(path()), QByteArray(R"({"version":1,"volume":40.0})"));

    // The save would have been written at 500 ms. With the file removed, a timer that survived the
    // flush would show by creating it again.
    QFile::remove(path());
    clock.advance(5s);
    QVERIFY(!QFile::exists(path()));
}

void TestVolumeSettings::ignoredSaves()
{
    TestClock clock;
    QSignalSpy changed(&settings, &VolumeSettings::volumeChanged);
    // The volume is 100 from init. Zero, negative and NaN values are refused, and the last two
    // saves leave it at 100, so there is no signal and nothing for flush to write.
    settings.save(0);
    settings.save(-3);
    settings.save(std::nan(""));
    settings.save(100);
    settings.save(150); // clamped to the current 100
    QCOMPARE(settings.volume(), 100.0);
    QCOMPARE(changed.size(), 0);
    settings.flush();
    clock.advance(5s);
    QVERIFY(!QFile::exists(path()));
}

void TestVolumeSettings::writtenText_data()
{
    QTest::addColumn<QList<double>>("saves");
    QTest::addColumn<QByteArray>("text");
    QTest::newRow("fraction") << QList<double>{55.5} << QByteArray(R"({"version":1,"volume":55.5})");
    QTest::newRow("whole number as a real") << QList<double>{1} << QByteArray(R"({"version":1,"volume":1.0})");
    // The 50 comes first because saving 100 over the initial 100 is no change and would write no
    // file.
    QTest::newRow("back to 100") << QList<double>{50, 100} << QByteArray(R"({"version":1,"volume":100.0})");
    QTest::newRow("above 100 stored as 100") << QList<double>{50, 150} << QByteArray(R"({"version":1,"volume":100.0})");
    // The 0 is ignored as a volume, so the pending 33.3 is what reaches the file.
    QTest::newRow("mute keeps the last audible") << QList<double>{33.3, 0} << QByteArray(R"({"version":1,"volume":33.3})");
    // 100.0 / 3 needs all 17 digits to read back as the same double, whereas 33.3 above is written
    // with three.
    QTest::newRow("shortest exact digits") << QList<double>{100.0 / 3} << QByteArray(R"({"version":1,"volume":33.333333333333336})");
}

void TestVolumeSettings::writtenText()
{
    QFETCH(QList<double>, saves);
    QFETCH(QByteArray, text);
    // Nothing has made the folder yet, so the write has to create it as well.
    QVERIFY(!QDir(folder()).exists());
    for (const double volume : saves)
        settings.save(volume);
    settings.flush();
    QCOMPARE(readFile(path()), text);
    QVERIFY(g_log.isEmpty());
}

void TestVolumeSettings::writeReplacesTargetAndLeftoverTmp()
{
    writeFile(path(), R"({"version":1,"volume":10.0})");
    // At 200 bytes the leftover is longer than the 27 bytes of new text, so reusing it without
    // truncation would leave a tail of x behind.
    writeFile(path() + ".tmp", QByteArray(200, 'x'));
    settings.save(20);
    settings.flush();
    QCOMPARE(readFile(path()), QByteArray(R"({"version":1,"volume":20.0})"));
    QVERIFY(!QFile::exists(path() + ".tmp"));

    settings.save(90);
    // The 90 was neither flushed nor due yet, so the file still says 20 and load puts that back in
    // memory.
    settings.load();
    QCOMPARE(settings.volume(), 20.0);
}

void TestVolumeSettings::writeFailureIsLoggedAndLaterWritesGoOn()
{
    writeFile(path(), R"({"version":1,"volume":10.0})");
    // A folder under the temporary name blocks the write before the real file is touched, so the
    // stored 10 survives while memory keeps the new 20.
    QVERIFY(QDir().mkpath(path() + ".tmp"));
    settings.save(20);
    settings.flush();
    QCOMPARE(g_log.size(), 1);
    QVERIFY2(g_log.first().startsWith(QLatin1String("Failed to write volume settings: ")), qPrintable(g_log.first()));
    QCOMPARE(readFile(path()), QByteArray(R"({"version":1,"volume":10.0})"));
    QCOMPARE(settings.volume(), 20.0);

    QVERIFY(QDir(path() + ".tmp").removeRecursively());
    settings.save(25);
    // There is no TestClock here: the save must reach the disk through the real 500 ms timer, well
    // within the 3 s limit.
    QTRY_COMPARE_WITH_TIMEOUT(readFile(path()), QByteArray(R"({"version":1,"volume":25.0})"), 3000);
}

// Written out instead of using a QTest macro because the order counts. The data home is set before
// a path is looked up, and the application and its names exist before the test object, whose
// member already calls VolumeSettings::instance(). dataHome is declared first, so the folder is
// removed only after the test object is gone.
int main(int argc, char **argv)
{
    QTemporaryDir dataHome;
    qputenv("XDG_DATA_HOME", dataHome.path().toLocal8Bit());
    QCoreApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Corvalen"));
    QCoreApplication::setApplicationName(QStringLiteral("Corvalen"));
    TestVolumeSettings test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_volume_settings.moc"
