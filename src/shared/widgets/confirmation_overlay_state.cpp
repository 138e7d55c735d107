#include "shared/widgets/confirmation_overlay_state.h"

void ConfirmationOverlayState::setShowing(bool showing)
{
    if (m_showing == showing)
        return;
    m_showing = showing;
    if (showing && m_started)
        ++m_showCount;
    sync();
}

void ConfirmationOverlayState::setLoading(bool loading)
{
    if (m_loading == loading)
        return;
    m_loading = loading;
    sync();
}

void ConfirmationOverlayState::sync()
{
    // At creation the flag is taken as it is; afterwards only while shown.
    if (!m_started || m_showing)
        m_isLoading = m_loading;
    emit changed();
}
