#include "server_title_state.h"

ServerTitleState::~ServerTitleState()
{
    if (m_key && m_key->m_state == this)
        m_key->m_state = nullptr;
}

void ServerTitleState::setKey(ServerTitleKey *key)
{
    if (m_key == key)
        return;
    if (m_key && m_key->m_state == this)
        m_key->m_state = nullptr;
    m_key = key;
    if (m_key)
        m_key->m_state = this;
    emit keyChanged();
}

void ServerTitleState::openServerSettings(QQuickItem *place)
{
    emit serverSettingsRequested(place);
}
