#include <QProcess>
#include <QTest>

#include <memory>
#include <thread>

#include "core/media/media_engine.h"
#include "core/media/mpv_instance.h"
#include "support/mpv_shutdown_watch.h"

// The engine handle's last release on a thread other than the UI thread (the scene graph's
// render thread): it is destroyed on the UI thread, and never left alive at exit.
class TestMpvInstance : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void lastReleaseOnAnotherThreadDestroysOnTheUiThread();
    void releaseAfterTheLastEventLoopIsDestroyedAtExit();
};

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

QTEST_GUILESS_MAIN(TestMpvInstance)
#include "tst_mpv_instance.moc"
