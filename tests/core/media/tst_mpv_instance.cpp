#include <QFile>
#include <QProcess>
#include <QTest>

#include <memory>
#include <thread>

#include "core/media/media_engine.h"
#include "core/media/mpv_instance.h"
#include "core/media/mpv_library.h"
#include "support/mpv_shutdown_watch.h"

#include <mpv/client.h>

// The engine handle's last release on a thread other than the UI thread (the scene graph's
// render thread): it is destroyed on the UI thread, and never left alive at exit. The engine's
// library is mapped only while handles exist, and a while after.
class TestMpvInstance : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void lastReleaseOnAnotherThreadDestroysOnTheUiThread();
    void releaseAfterTheLastEventLoopIsDestroyedAtExit();
    void libraryIsUnloadedAWhileAfterTheLastHandleGoes();
};

namespace {
bool engineMapped()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("libmpv");
}
} // namespace

void TestMpvInstance::initTestCase()
{
    MediaEngine::initialize();
}

void TestMpvInstance::lastReleaseOnAnotherThreadDestroysOnTheUiThread()
{
    QString error;
    std::shared_ptr<MpvInstance> instance = MpvInstance::create({}, &error);
    QVERIFY2(instance, qPrintable(error));
    MpvShutdownWatch watch(instance->handle());
    std::thread([held = std::move(instance)]() mutable { held.reset(); }).join();
    // Destroying it there would have waited for the watch to see the core go.
    QVERIFY(!watch.hasShutDown());
    QTRY_VERIFY_WITH_TIMEOUT(watch.hasShutDown(), 20000);
}

void TestMpvInstance::releaseAfterTheLastEventLoopIsDestroyedAtExit()
{
    QProcess probe;
    probe.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    probe.start(QStringLiteral(MPV_RELEASE_PROBE), {});
    QVERIFY(probe.waitForFinished(60000));
    QCOMPARE(probe.readAllStandardOutput(), QByteArray("destroyed\n"));
    QCOMPARE(probe.exitStatus(), QProcess::NormalExit);
    QCOMPARE(probe.exitCode(), 0);
}

void TestMpvInstance::libraryIsUnloadedAWhileAfterTheLastHandleGoes()
{
    MpvLibrary::setUnloadDelayForTests(0);
    QString error;
    std::shared_ptr<MpvInstance> first = MpvInstance::create({{"vo", "null"}}, &error);
    QVERIFY2(first, qPrintable(error));
    QVERIFY(MpvLibrary::isLoaded());
    QVERIFY(engineMapped());

    // A handle made before the unload runs keeps the library.
    first.reset();
    std::shared_ptr<MpvInstance> second = MpvInstance::create({{"vo", "null"}}, &error);
    QVERIFY2(second, qPrintable(error));
    QCoreApplication::processEvents();
    QVERIFY(MpvLibrary::isLoaded());

    // A handle refused by the engine counts for nothing.
    QVERIFY(!MpvInstance::create({{"no-such-option", "1"}}, &error));
    QVERIFY(error.startsWith(u"option no-such-option"));
    second.reset();
    QTRY_VERIFY(!MpvLibrary::isLoaded());
    // The sanitizer run preloads the engine so that its leak rule can name it: there it stays mapped.
    if (!qEnvironmentVariable("LD_PRELOAD").contains(u"libmpv"))
        QVERIFY(!engineMapped());

    // Loaded again, it works as the first time.
    std::shared_ptr<MpvInstance> third = MpvInstance::create({{"vo", "null"}, {"idle", "yes"}}, &error);
    QVERIFY2(third, qPrintable(error));
    QVERIFY(engineMapped());
    int idle = 0;
    QCOMPARE(mpv_get_property(third->handle(), "idle-active", MPV_FORMAT_FLAG, &idle), 0);
    QCOMPARE(idle, 1);
    third.reset();
    QTRY_VERIFY(!MpvLibrary::isLoaded());
    MpvLibrary::setUnloadDelayForTests(MpvLibrary::kUnloadDelayMs);
}

QTEST_GUILESS_MAIN(TestMpvInstance)
#include "tst_mpv_instance.moc"
