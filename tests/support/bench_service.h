#pragma once

#include <QCoreApplication>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cstdio>
#include <exception>

#include "features/auth/services/account_services.h"
#include "features/auth/services/refresh_access_token_service.h"
#include "shared/services/api_client.h"
#include "shared/services/app_hosts.h"
#include "shared/services/app_services.h"
#include "shared/services/secure_storage.h"
#include "support/await_task.h"
#include "support/service_thread.h"

// The local service on a thread of this process, for the benchmarks whose clients run as child
// processes: `environment()` points a child at it (hosts and CA).
class BenchService
{
public:
    enum class Data { Sample, None };

    // Starts the service, with its sample data or with none (the bench seeds its own); false,
    // with the reason on stderr, when it cannot.
    bool start(Data data = Data::Sample)
    {
        // The sample media it generates are kept where the service's own program keeps them.
        const QString mediaCache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation)
            + QStringLiteral("/corvalen-local-service/sample-media");
        LocalService *local = service();
        bool started = false;
        m_thread.run([&] { started = local->start({0, data == Data::Sample, mediaCache}); });
        if (!started) {
            std::fprintf(stderr, "local service: %s\n", qPrintable(local->errorString()));
            return false;
        }
        const QString caFile = m_certificates.filePath(QStringLiteral("ca.pem"));
        local->writeCaCertificate(caFile);
        m_environment = QProcessEnvironment::systemEnvironment();
        for (const char *name : {"CORVALEN_API_HOST", "CORVALEN_CDN_HOST", "CORVALEN_DOWNLOAD_HOST"})
            m_environment.insert(QString::fromLatin1(name), local->hostAndPort());
        m_environment.insert(QStringLiteral("CORVALEN_EXTRA_CA_FILE"), caFile);
        return true;
    }

    LocalService *service() const { return m_thread.service(); }
    ServiceThread &thread() { return m_thread; }
    // This process's environment, pointed at the service.
    const QProcessEnvironment &environment() const { return m_environment; }

private:
    ServiceThread m_thread;
    QTemporaryDir m_certificates;
    QProcessEnvironment m_environment;
};

// Signs `email` in once, in this process, into the per-user folders `environment` names, so a
// client started with that environment restores the session (renews it and keeps the renewed
// one). False, with the reason on stderr, when the sign-in fails.
inline bool storeSession(const QProcessEnvironment &environment, const QString &email, const QString &password)
{
    for (const QString &name : environment.keys())
        if (name.startsWith(u"XDG_") || name.startsWith(u"CORVALEN_"))
            qputenv(qPrintable(name), environment.value(name).toLocal8Bit());
    QCoreApplication::setApplicationName(QStringLiteral("Corvalen"));
    QCoreApplication::setOrganizationName(QStringLiteral("Corvalen"));
    AppServices services;
    AppHosts::reloadForTests();
    AppHosts::installExtraCa();
    try {
        awaitTask(ApiClient::init(RefreshAccessTokenService::instance()));
        LogInService logIn;
        const auto response = awaitTask(logIn.logIn(email, password));
        awaitTask(SecureStorage::instance().write(QStringLiteral("access_token"), response.data.data->accessToken));
    } catch (const std::exception &error) {
        std::fprintf(stderr, "sign-in: %s\n", error.what());
        return false;
    }
    return true;
}
