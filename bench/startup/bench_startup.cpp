// Start-up to the first frame: the client's whole start-up sequence against a bare Qt Quick
// window with one text, each in a fresh process, alternating, in the same run. Prints the
// medians and their ratio. Run under a display (xvfb-run) with the OpenGL scene graph.
#include <QCoroTask>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QProcess>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QTemporaryDir>
#include <QtQml/qqmlextensionplugin.h>
#include <algorithm>
#include <cstdio>

#include "core/startup/app_fonts.h"
#include "core/startup/start_up.h"
#include "features/auth/services/refresh_access_token_service.h"
#include "features/dashboard/widgets/server_content/media/navigation/upload/models/supported_media.h"
#include "shared/services/app_services.h"
#include "shared/services/secure_storage.h"

Q_IMPORT_QML_PLUGIN(CorvalenPlugin)

namespace {
constexpr int kSamples = 7;

// Reported from the render thread the moment the frame is on screen: work that the UI thread
// takes up after it is not start-up.
void reportFirstFrame(QQuickWindow *window)
{
    QObject::connect(window, &QQuickWindow::frameSwapped, window, [] {
        std::puts("frame");
        std::fflush(stdout);
        QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
    }, Qt::ConnectionType(Qt::DirectConnection | Qt::SingleShotConnection));
    window->update();
}

int runBare(int argc, char **argv)
{
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    QGuiApplication app(argc, argv);
    QQmlEngine engine;
    QQmlComponent component(&engine);
    component.setData("import QtQuick\nWindow { width: 1280; height: 720; visible: true\n"
                      "  Text { anchors.centerIn: parent; text: \"Corvalen\" } }", QUrl());
    std::unique_ptr<QQuickWindow> window(qobject_cast<QQuickWindow *>(component.create()));
    reportFirstFrame(window.get());
    return app.exec();
}

QCoro::Task<void> startAndReport(StartUp &startUp)
{
    co_await startUp.run();
    if (startUp.window())
        reportFirstFrame(startUp.window());
}

int runApp(int argc, char **argv)
{
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    QQuickWindow::setDefaultAlphaBuffer(true);
    QGuiApplication app(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("Corvalen"));
    QGuiApplication::setOrganizationName(QStringLiteral("Corvalen"));
    AppFonts::load();
    AppServices services;
    StartUp startUp(SecureStorage::instance(), RefreshAccessTokenService::instance(), SupportedMediaLists::formatsTable());
    startAndReport(startUp);
    return app.exec();
}

qint64 sample(const QString &mode, const QTemporaryDir &home)
{
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"})
        env.insert(QString::fromLatin1(name), home.path() + u'/' + QLatin1String(name));
    // Nothing answers here: the update check fails quietly, as offline.
    env.insert(QStringLiteral("CORVALEN_API_HOST"), QStringLiteral("127.0.0.1:9"));
    env.insert(QStringLiteral("CORVALEN_DOWNLOAD_HOST"), QStringLiteral("127.0.0.1:9"));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QElapsedTimer clock;
    clock.start();
    child.start(QCoreApplication::applicationFilePath(), {mode});
    while (child.state() != QProcess::NotRunning || child.bytesAvailable()) {
        if (child.canReadLine() && child.readLine().trimmed() == "frame")
            break;
        child.waitForReadyRead(100);
    }
    const qint64 elapsed = clock.elapsed();
    child.waitForFinished(10000);
    return elapsed;
}

qint64 median(QList<qint64> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}
} // namespace

int main(int argc, char **argv)
{
    if (argc > 1 && qstrcmp(argv[1], "bare") == 0)
        return runBare(argc, argv);
    if (argc > 1 && qstrcmp(argv[1], "app") == 0)
        return runApp(argc, argv);

    QCoreApplication app(argc, argv);
    QTemporaryDir home;
    QList<qint64> bare, client;
    sample(QStringLiteral("bare"), home); // warm the disk cache for both
    sample(QStringLiteral("app"), home);
    for (int i = 0; i < kSamples; ++i) {
        bare.append(sample(QStringLiteral("bare"), home));
        client.append(sample(QStringLiteral("app"), home));
    }
    const qint64 b = median(bare);
    const qint64 c = median(client);
    std::printf("start-up to first frame, median of %d: bare Qt Quick window %lld ms, client %lld ms, ratio %.2f\n",
                kSamples, static_cast<long long>(b), static_cast<long long>(c), double(c) / double(b));
    return 0;
}
