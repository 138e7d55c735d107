// An authenticated GET to the in-process local service through the whole client chain (request
// service, interceptors with the access token from the secure store, cookie jar, HTTP client),
// per request, against a bare QNetworkAccessManager GET of the same path with the same header
// over the same TLS loopback, in the same run. Prints both medians and the ratio.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSslConfiguration>
#include <QTemporaryDir>
#include <QTextStream>
#include <QCoroNetworkReply>
#include <algorithm>
#include <vector>

#include "features/auth/services/account_services.h"
#include "local_service.h"
#include "features/auth/services/refresh_access_token_service.h"
#include "shared/services/api_client.h"
#include "shared/services/api_request_service.h"
#include "shared/services/app_services.h"
#include "shared/services/secure_storage.h"
#include "support/local_hosts.h"

namespace {

const QString path = QStringLiteral("/secure/servers");

int anyObject(const JsonObject &) { return 0; }

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

QCoro::Task<int> run(LocalService &service, const QString &caFile, QTextStream &out, int rounds, int requestsPerRound)
{
    service.addUser(QStringLiteral("bench@corvalen.test"), QStringLiteral("bench"), QStringLiteral("correct horse"));
    LogInService logIn;
    const auto signedIn = co_await logIn.logIn(QStringLiteral("bench@corvalen.test"), QStringLiteral("correct horse"));
    const QString token = signedIn.data.data->accessToken;
    co_await SecureStorage::instance().write(QStringLiteral("access_token"), token);

    QNetworkAccessManager bare;
    QNetworkRequest bareRequest(QUrl(service.baseUrl() + path));
    // The same header as the client chain sends: the token as stored, no scheme word.
    bareRequest.setRawHeader("Authorization", token.toUtf8());
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.addCaCertificates(caFile);
    bareRequest.setSslConfiguration(tls);

    ApiRequestService api;
    std::vector<double> clientTimes, bareTimes, ratios;
    int clientFailures = 0;
    int bareFailures = 0;
    // Both sides alternate so a change in the machine's load falls on both; round 0 warms up.
    for (int round = 0; round <= rounds; ++round) {
        QElapsedTimer timer;
        timer.start();
        for (int i = 0; i < requestsPerRound; ++i) {
            const auto response = co_await api.get<int>(path, &anyObject);
            clientFailures += response.statusCode == 200 ? 0 : 1;
        }
        const double client = double(timer.nsecsElapsed()) / 1000.0 / requestsPerRound;
        timer.restart();
        for (int i = 0; i < requestsPerRound; ++i) {
            QNetworkReply *reply = bare.get(bareRequest);
            co_await reply;
            bareFailures += reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() == 200 ? 0 : 1;
            reply->deleteLater();
        }
        const double plain = double(timer.nsecsElapsed()) / 1000.0 / requestsPerRound;
        if (round > 0) {
            clientTimes.push_back(client);
            bareTimes.push_back(plain);
            ratios.push_back(client / plain);
        }
    }
    out << rounds << " rounds of " << requestsPerRound << " requests; not 200: " << clientFailures << " client, "
        << bareFailures << " bare\n";
    out << "client chain GET, median: " << QString::number(median(clientTimes), 'f', 1) << " us/request\n";
    out << "bare GET, median: " << QString::number(median(bareTimes), 'f', 1) << " us/request\n";
    out << "ratio: " << QString::number(median(ratios), 'f', 2) << "x (median of the rounds' ratios)\n";
    out.flush();
    co_return clientFailures + bareFailures == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    AppServices services;
    QCoreApplication::setApplicationName(QStringLiteral("Corvalen"));
    QCoreApplication::setOrganizationName(QStringLiteral("Corvalen"));
    // A store and per-user folders of its own, as the tests have.
    QTemporaryDir home;
    isolateUserFolders(home.path());
    QTextStream out(stdout);
    LocalService service;
    const QString caFile = home.filePath(QStringLiteral("ca.pem"));
    if (!service.start() || !service.writeCaCertificate(caFile)) {
        out << "the local service did not start: " << service.errorString() << "\n";
        return 1;
    }
    pointHostsAt(service.hostAndPort());
    if (!trustCaFile(caFile))
        return 1;
    const int rounds = argc > 1 ? std::max(1, QByteArray(argv[1]).toInt()) : 21;
    int status = 1;
    const auto benchmark = [&]() -> QCoro::Task<void> {
        co_await ApiClient::init(RefreshAccessTokenService::instance());
        status = co_await run(service, caFile, out, rounds, 50);
    };
    QCoro::waitFor(benchmark());
    return status;
}
