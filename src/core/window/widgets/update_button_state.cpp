/*
 * Mirrors the update service's state for QML: each read goes to the service, so nothing is cached
 * here, and its change signal is passed on.
 */
#include "core/window/widgets/update_button_state.h"

#include "core/window/services/window_manager.h"
#include "shared/services/update/update_service.h"

UpdateButtonState::UpdateButtonState(QObject *parent) : QObject(parent)
{
    connect(&UpdateService::state(), &UpdateStateNotifier::changed, this, &UpdateButtonState::changed);
}

UpdateButtonState::Status UpdateButtonState::status() const
{
    return Status(int(UpdateService::state().value().status));
}

bool UpdateButtonState::busy() const
{
    return UpdateService::state().value().isBusy();
}

void UpdateButtonState::install()
{
    // A press during a running update is dropped.
    if (!busy())
        UpdateService::install(WindowManager::instance());
}
