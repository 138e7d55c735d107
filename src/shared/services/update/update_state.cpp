/*
 * Replaces the stored state, then signals, unless nothing differs.
 */
#include "shared/services/update/update_state.h"

void UpdateStateNotifier::setValue(UpdateState value)
{
    if (m_value == value)
        return;
    m_value = std::move(value);
    emit changed();
}
