/*
 * Gives out the shared title bar object and reports a handler whenever anything is connected to
 * addServerRequested.
 */
#include "core/window/widgets/custom_title_bar.h"

#include <QMetaMethod>

#include "shared/services/app_services.h"

CustomTitleBar &CustomTitleBar::instance()
{
    return AppServices::get<CustomTitleBar>();
}

bool CustomTitleBar::hasAddServerHandler() const
{
    return isSignalConnected(QMetaMethod::fromSignal(&CustomTitleBar::addServerRequested));
}
