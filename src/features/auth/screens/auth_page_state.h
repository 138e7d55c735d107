#pragma once

#include <QCoroTask>
#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <functional>

#include "shared/widgets/notification_type.h"

class HttpError;

// What the three sign-in pages share: the loading flag that guards their one request, and the
// banner notification they raise on their sign-in screen.
class AuthPageState : public QObject
{
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)

public:
    using QObject::QObject;

    bool loading() const { return m_loading; }

signals:
    void loadingChanged();

protected:
    void setLoading(bool loading);
    // On the sign-in screen above this page; nothing when there is none.
    void showNotification(const QString &message, NotificationType::Value type);
    // A failed request: the reply's "message" or the fallback, in a red card.
    void showFailure(const HttpError &error);
    // Runs the page's one request with the loading flag up. An HTTP error it throws becomes the
    // failure card while the page exists; anything else is reported as uncaught. The request
    // outlives the page when the page goes first, so it checks the page itself after each wait.
    QCoro::Task<void> runRequest(std::function<QCoro::Task<void>()> request);

private:
    bool m_loading = false;
};
