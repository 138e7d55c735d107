/*
 * Runs the service as a standalone process. The command line is turned into LocalService::Options,
 * the service starts, the CA certificate is written if asked for, and the event loop runs until a
 * signal ends it. A signal travels through a socket pair into the loop, so shutdown takes the
 * ordinary return path out of main. Bad arguments and failed starts give a nonzero exit code
 * before the loop is entered.
 */
#include "local_service.h"

#include <QCommandLineParser>
#include <QDir>
#include <QCoreApplication>
#include <QStandardPaths>

#include <cstdio>

#ifdef Q_OS_UNIX
#include <QSocketNotifier>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Global because the signal handler is a plain function pointer and can capture nothing. The
// handler writes to end 0 and the event loop watches end 1.
int signalPipe[2];

// SIGTERM and SIGINT end the event loop normally, so temporary files are removed on the way out.
void quitOnSignals(QCoreApplication &app)
{
    if (socketpair(AF_UNIX, SOCK_STREAM, 0, signalPipe) != 0)
        return;
    auto *notifier = new QSocketNotifier(signalPipe[1], QSocketNotifier::Read, &app);
    QObject::connect(notifier, &QSocketNotifier::activated, &app, &QCoreApplication::quit);
    struct sigaction action = {};
    // A handler may only call async-signal-safe functions. write() is one and
    // QCoreApplication::quit is not, so the handler sends a byte and the notifier calls quit from
    // the loop. The handlers go in last, once the pair and its notifier exist.
    action.sa_handler = [](int) {
        const char byte = 1;
        [[maybe_unused]] const auto written = ::write(signalPipe[0], &byte, 1);
    };
    sigemptyset(&action.sa_mask);
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}

} // namespace
#endif

// Runs the local service as its own process (for the demo): prints where it listens and writes
// its CA certificate where --ca-out says.
int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("corvalen-local-service"));
#ifdef Q_OS_UNIX
    quitOnSignals(app);
#endif

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Local stand-in of the Corvalen service over TLS on loopback."));
    parser.addHelpOption();
    const QCommandLineOption portOption(QStringLiteral("port"), QStringLiteral("Port to listen on (0: any free port)."),
                                        QStringLiteral("N"), QStringLiteral("0"));
    const QCommandLineOption caOption(QStringLiteral("ca-out"), QStringLiteral("Write the CA certificate (PEM) to FILE."),
                                      QStringLiteral("FILE"));
    const QCommandLineOption cacheOption(QStringLiteral("media-cache"),
                                         QStringLiteral("Folder for the generated sample media."), QStringLiteral("DIR"));
    const QCommandLineOption noSeedOption(QStringLiteral("no-sample-data"), QStringLiteral("Start without sample data."));
    parser.addOptions({portOption, caOption, cacheOption, noSeedOption});
    parser.process(app);

    bool portOk = false;
    // The range is checked before the narrowing cast below: 70000 parses as a uint, but quint16
    // would turn it into 4464.
    const uint port = parser.value(portOption).toUInt(&portOk);
    if (!portOk || port > 65535) {
        std::fprintf(stderr, "Invalid port: %s\n", qPrintable(parser.value(portOption)));
        return 2;
    }

    LocalService::Options options;
    options.port = quint16(port);
    options.seedSampleData = !parser.isSet(noSeedOption);
    options.mediaCacheDir = parser.isSet(cacheOption)
        ? parser.value(cacheOption)
        : QDir(QStandardPaths::writableLocation(QStandardPaths::CacheLocation)).filePath(QStringLiteral("sample-media"));

    LocalService service;
    if (!service.start(options)) {
        std::fprintf(stderr, "Local service failed to start: %s\n", qPrintable(service.errorString()));
        return 1;
    }
    if (parser.isSet(caOption) && !service.writeCaCertificate(parser.value(caOption))) {
        std::fprintf(stderr, "Could not write the CA certificate to %s\n", qPrintable(parser.value(caOption)));
        return 1;
    }
    std::printf("Local service listening on https://%s\n", qPrintable(service.hostAndPort()));
    // Stdout is block-buffered when piped, so without the flush a parent process could wait for
    // this line while exec() runs. The certificate file is already written by then.
    std::fflush(stdout);
    return app.exec();
}
