/*
 * Ties a title to the key through which the dashboard finds it, and opens the settings dialog for
 * the dashboard's selected server. Key and state refer to each other by guarded pointers, and a
 * state clears a key's entry only while that entry is its own. Opening empties the name field,
 * pushes the dialog as a page's record and then gives it its route.
 */
#include "server_title_state.h"

#include "core/frame/app_frame.h"
#include "features/dashboard/screens/dashboard_screen_state.h"
#include "features/dashboard/widgets/server_content/right_sidebar/server_settings_dialog_state.h"

ServerTitleState::~ServerTitleState()
{
    if (m_key && m_key->m_state == this)
        m_key->m_state = nullptr;
}

void ServerTitleState::setKey(ServerTitleKey *key)
{
    if (m_key == key)
        return;
    // Another title may have registered under the old key since; its entry must stay.
    if (m_key && m_key->m_state == this)
        m_key->m_state = nullptr;
    m_key = key;
    if (m_key)
        m_key->m_state = this;
    emit keyChanged();
}

void ServerTitleState::setDashboard(DashboardScreenState *dashboard)
{
    if (m_dashboard == dashboard)
        return;
    m_dashboard = dashboard;
    emit dashboardChanged();
}

void ServerTitleState::setHovered(bool hovered)
{
    if (m_hovered == hovered)
        return;
    m_hovered = hovered;
    emit hoveredChanged();
}

bool ServerTitleState::bannerShown(const QString &bannerUrl, const QString &cookieHeader)
{
    const QString url = bannerUrl.trimmed();
    if (url.isEmpty())
        return false;
    const bool network = url.startsWith(QLatin1String("http://")) || url.startsWith(QLatin1String("https://"));
    return !network || !cookieHeader.trimmed().isEmpty();
}

ServerSettingsDialogState *ServerTitleState::openServerSettings(QQuickItem *place)
{
    emit serverSettingsRequested(place);
    if (!m_dashboard)
        return nullptr;
    m_dashboard->serverNameController()->setText(QString());
    auto *dialog = new ServerSettingsDialogState(m_dashboard, m_dashboard->selectedServer());
    // Tells after the push whether the dialog still exists, so a destroyed one is neither given a
    // route nor returned.
    QPointer<ServerSettingsDialogState> made(dialog);
    QObject *route = AppFrame::instance().pushRecordPage(
        place, QUrl(QStringLiteral("qrc:/qt/qml/Corvalen/features/dashboard/widgets/server_content/right_sidebar/ServerSettingsDialog.qml")),
        dialog, {{QStringLiteral("barrierDismissible"), true}, {QStringLiteral("barrierLabel"), QStringLiteral("Dismiss")}});
    if (!route || !made)
        return nullptr;
    // requestClose() closes through this route, so it is set before the caller gets the dialog.
    made->setRoute(route);
    return made;
}
