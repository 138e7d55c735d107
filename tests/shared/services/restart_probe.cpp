// Started by tst_api_client as a second process over the same per-user store: it restores the
// sign-in the way start-up does and prints what happened.
#include <QCoreApplication>
#include <QCoroTask>
#include <QTextStream>

#include "features/auth/services/refresh_access_token_service.h"
#include "shared/services/api_client.h"
#include "shared/services/app_hosts.h"
#include "shared/services/app_services.h"
#include "shared/services/cookies/persistent_cookie_jar.h"

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Corvalen"));
    QCoreApplication::setOrganizationName(QStringLiteral("Corvalen"));
    AppServices services;
    AppHosts::installExtraCa();
    QCoro::waitFor(ApiClient::init(RefreshAccessTokenService::instance()));
    QTextStream out(stdout);
    const auto cookies = QCoro::waitFor(ApiClient::cookieJar()->cookiesFor(
        QUrl(ApiClient::apiBaseUrl() + QStringLiteral("/user/refresh-access-token"))));
    for (const Cookie &cookie : cookies)
        out << "cookie " << cookie.name << '\n';
    const bool refreshed = QCoro::waitFor(RefreshAccessTokenService::instance().refreshToken());
    out << (refreshed ? "refreshed" : "not refreshed") << '\n';
    return refreshed ? 0 : 1;
}
