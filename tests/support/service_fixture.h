#pragma once

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "features/auth/services/account_services.h"
#include "local_service.h"
#include "features/auth/services/refresh_access_token_service.h"
#include "shared/services/api_client.h"
#include "shared/services/app_services.h"
#include "shared/services/secure_storage.h"
#include "support/await_task.h"
#include "support/service_ca.h"

// One test process against the in-process local service: per-user folders in a temporary
// directory, the client's hosts pointed at the service, its CA trusted, ApiClient built.
// Call start() once from initTestCase(), before anything touches the secure store. The fixture
// owns the process-wide services for the test; they go before the service and the folders.
class ServiceFixture
{
public:
    void start()
    {
        QVERIFY(m_home.isValid());
        // The product's names, so a second process of the client finds the same per-user store.
        QCoreApplication::setApplicationName(QStringLiteral("Corvalen"));
        QCoreApplication::setOrganizationName(QStringLiteral("Corvalen"));
        isolateUserFolders(m_home.path());
        QVERIFY2(m_service.start(), qPrintable(m_service.errorString()));
        m_caFile = m_home.filePath(QStringLiteral("ca.pem"));
        pointHostsAt(m_service.hostAndPort());
        QVERIFY(trustServiceCa(m_service, m_caFile));
        awaitTask(ApiClient::init(RefreshAccessTokenService::instance()));
    }

    // Logs in as a user of the service and keeps the access token where the client reads it.
    QString signIn(const QString &email, const QString &password)
    {
        LogInService logIn;
        const auto response = awaitTask(logIn.logIn(email, password));
        const QString token = response.data.data->accessToken;
        awaitTask(SecureStorage::instance().write(QStringLiteral("access_token"), token));
        return token;
    }

    // Adds the user "lin", signs in as lin and gives lin a server of that name; the server's id.
    QString signInOwnerOf(const QString &serverName)
    {
        const QString email = QStringLiteral("lin@corvalen.test");
        const QString password = QStringLiteral("correct horse");
        const QString me = m_service.addUser(email, QStringLiteral("lin"), password);
        signIn(email, password);
        return m_service.state().servers.create(serverName, me).id;
    }

    LocalService &service() { return m_service; }
    QString homePath() const { return m_home.path(); }
    QString caFile() const { return m_caFile; }

private:
    QTemporaryDir m_home;
    LocalService m_service;
    QString m_caFile;
    AppServices m_services;
};
