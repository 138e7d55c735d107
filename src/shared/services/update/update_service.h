#pragma once

#include <QCoroTask>
#include <QString>
#include <QStringList>
#include <stdexcept>

#include "shared/services/update/update_state.h"

class AppWindowCloser;
class HttpClient;
class QNetworkAccessManager;
class QTimer;

class UpdateError : public std::runtime_error
{
public:
    explicit UpdateError(const QString &message) : std::runtime_error(message.toStdString()) {}
};

// Self-update from the download host: checks "/windows/latest.json" at start and every three
// hours; install() downloads the offered installer, verifies its SHA-256, starts it with the
// silent-install switches and ends the application.
class UpdateService
{
public:
    static constexpr int kCheckIntervalSeconds = 10800;

    static UpdateStateNotifier &state();

    static void start();
    // One check; never fails towards its caller.
    static QCoro::Task<void> check();
    // The update button's action; `window` (the process-wide window manager) ends the
    // application once the installer runs.
    static QCoro::Task<void> install(AppWindowCloser &window);

    // True when the first three dot-separated numbers of remote (before any "+") exceed the
    // running version's, a missing one counting 0. Throws UpdateError for a piece that is not
    // a number.
    static bool isNewer(const QString &remote, const QString &running);
    static QString runningVersion();

    static QString updateFolder();
    // The installer's path for a manifest version; characters other than letters, digits,
    // ".", "-" and "_" become "_", so the version can never leave the update folder.
    static QString installerPath(const QString &version);
    static const QStringList &installerArguments();

    // Tests only: forget the held manifest and return to idle.
    static void resetForTests();

private:
    static HttpClient &httpClient();
    static QNetworkAccessManager &downloadNetwork();
    static QCoro::Task<void> runCheck();
    static QCoro::Task<void> downloadInstaller(QString url, QString path);
};
