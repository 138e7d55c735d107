/*
 * Slides between the sign-in pages and places the notification banner. switchView animates
 * m_position from its present value to the page's number, each step passing through setPosition,
 * and showNotification rounds that same position to pick a banner. The page values therefore serve
 * both as positions and as indexes into m_banners.
 */
#include "features/auth/screens/auth_screen_state.h"

#include <algorithm>
#include <cmath>

#include "shared/utils/curves.h"

AuthScreenState::AuthScreenState(QQuickItem *parent) : QQuickItem(parent)
{
    m_switch.setDuration(kSwitchDuration);
    m_switch.setEasingCurve(Curves::toEasingCurve(Curves::easeOutCubic()));
    connect(&m_switch, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &value) { setPosition(value.toReal()); });
    for (auto &banner : m_banners) {
        banner = new BannerNotificationState(this);
        banner->setClearDelay(kNotificationDuration);
        connect(banner, &BannerNotificationState::messageChanged, this, &AuthScreenState::notificationChanged);
    }
}

AuthScreenState *AuthScreenState::of(const QObject *object)
{
    // Climbs by visual parent where there is one, else by QObject parent, so a plain state object
    // inside a page finds the screen too.
    while (object) {
        if (auto *screen = qobject_cast<AuthScreenState *>(const_cast<QObject *>(object)))
            return screen;
        const auto *item = qobject_cast<const QQuickItem *>(object);
        object = item && item->parentItem() ? item->parentItem() : object->parent();
    }
    return nullptr;
}

QString AuthScreenState::notificationMessage() const { return m_banners[m_page]->message(); }

BannerNotificationState *AuthScreenState::banner(AuthView::Value page) const
{
    return page >= 0 && page < int(m_banners.size()) ? m_banners[page] : nullptr;
}

void AuthScreenState::switchView(AuthView::Value view)
{
    // The page is made before the row starts to move, so it is there to slide in.
    if (!m_madePages.contains(view)) {
        m_madePages.append(view);
        emit madePagesChanged();
    }
    m_switch.stop();
    // Starting from the present position lets a switch made midway turn round without a jump.
    m_switch.setStartValue(m_position);
    m_switch.setEndValue(qreal(view));
    m_switch.start();
}

void AuthScreenState::showNotification(const QString &message, NotificationType::Value type)
{
    // During a slide the nearer page gets the message: 0.4 gives page 0, 0.6 gives page 1.
    const auto page = AuthView::Value(std::clamp(int(std::lround(m_position)), 0, int(m_banners.size()) - 1));
    // One message at a time: the page that had it lets it go, and its clear delay with it.
    for (int other = 0; other < int(m_banners.size()); ++other)
        if (other != page)
            m_banners[other]->clear();
    // Set before show(), as a messageChanged from the banner makes readers look up the message
    // through m_page.
    m_page = page;
    m_type = type;
    m_banners[page]->show(message, type);
    emit notificationChanged();
}

void AuthScreenState::setPosition(qreal position)
{
    if (qFuzzyCompare(m_position, position))
        return;
    m_position = position;
    emit positionChanged();
}
