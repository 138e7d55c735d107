#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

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

private:
    bool m_loading = false;
};
