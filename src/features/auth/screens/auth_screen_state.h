#pragma once

#include <QQuickItem>
#include <QVariantAnimation>
#include <QtQml/qqmlregistration.h>
#include <array>

#include "features/auth/screens/auth_view.h"
#include "shared/widgets/banner_notification_state.h"

// The sign-in screen: the row of its three pages, moved only by switchView, and the banner
// notification that a page raises, shown on the page that was current when it was raised and
// cleared 5 s after the last one. Pages find it with of(). The log-in page is made with the
// screen; the others when the row first moves to them, as until then they are off screen.
class AuthScreenState : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT
    // The row's place in pages: 0 register, 1 log-in, 2 forgot-password; between two while moving.
    Q_PROPERTY(qreal position READ position NOTIFY positionChanged)
    Q_PROPERTY(QString notificationMessage READ notificationMessage NOTIFY notificationChanged)
    Q_PROPERTY(NotificationType::Value notificationType READ notificationType NOTIFY notificationChanged)
    Q_PROPERTY(AuthView::Value notificationPage READ notificationPage NOTIFY notificationChanged)
    // Whether the pages that wait for the row to move to them have been made.
    Q_PROPERTY(bool registerMade READ registerMade NOTIFY madePagesChanged)
    Q_PROPERTY(bool forgotPasswordMade READ forgotPasswordMade NOTIFY madePagesChanged)

public:
    static constexpr int kSwitchDuration = 300;
    static constexpr int kNotificationDuration = 5000;

    explicit AuthScreenState(QQuickItem *parent = nullptr);

    // The sign-in screen that holds this page, item or state; null outside of one.
    static AuthScreenState *of(const QObject *object);

    qreal position() const { return m_position; }
    QString notificationMessage() const;
    NotificationType::Value notificationType() const { return m_type; }
    AuthView::Value notificationPage() const { return m_page; }
    bool registerMade() const { return m_madePages.contains(AuthView::Register); }
    bool forgotPasswordMade() const { return m_madePages.contains(AuthView::ForgotPassword); }

    // What the banner slot of one page shows: the message only while it is that page's.
    Q_INVOKABLE BannerNotificationState *banner(AuthView::Value page) const;

    Q_INVOKABLE void switchView(AuthView::Value view);
    Q_INVOKABLE void showNotification(const QString &message,
                                      NotificationType::Value type = NotificationType::Success);

signals:
    void positionChanged();
    void notificationChanged();
    void madePagesChanged();

private:
    void setPosition(qreal position);

    qreal m_position = AuthView::Login;
    QVariantAnimation m_switch;
    std::array<BannerNotificationState *, 3> m_banners{};
    NotificationType::Value m_type = NotificationType::Success;
    AuthView::Value m_page = AuthView::Login;
    QList<AuthView::Value> m_madePages{AuthView::Login};
};
