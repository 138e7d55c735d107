#include "features/dashboard/screens/dashboard_screen.h"

#include <QQuickWindow>

#include "shared/services/app_services.h"

namespace {
struct DashboardVisibleNotifier : BoolNotifier
{
};
} // namespace

BoolNotifier &DashboardScreen::isVisibleNotifier()
{
    return AppServices::get<DashboardVisibleNotifier>();
}

DashboardScreenState::DashboardScreenState(QQuickItem *parent) : QQuickItem(parent) {}

DashboardScreenState::~DashboardScreenState()
{
    disconnect(m_firstFrame);
    DashboardScreen::isVisibleNotifier().setValue(false);
}

void DashboardScreenState::itemChange(ItemChange change, const ItemChangeData &value)
{
    QQuickItem::itemChange(change, value);
    if (change != ItemSceneChange || !value.window || m_firstFrame)
        return;
    m_firstFrame = connect(value.window, &QQuickWindow::frameSwapped, this, [this] {
        disconnect(m_firstFrame);
        DashboardScreen::isVisibleNotifier().setValue(true);
    }, Qt::QueuedConnection);
}
