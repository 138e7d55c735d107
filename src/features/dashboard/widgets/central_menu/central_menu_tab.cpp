/*
 * A tab's setters share one path: a value equal to the stored one is dropped, and a new one is
 * stored before changed() goes out, so listeners read the new value.
 */
#include "central_menu_tab.h"

template<typename Field, typename Value>
void CentralMenuTab::assign(Field &field, const Value &value)
{
    if (field == value)
        return;
    field = value;
    emit changed();
}

void CentralMenuTab::setLabel(const QString &value) { assign(m_label, value); }
void CentralMenuTab::setIconPath(const QString &value) { assign(m_iconPath, value); }
void CentralMenuTab::setIconSize(qreal value) { assign(m_iconSize, value); }
void CentralMenuTab::setContent(QQmlComponent *value) { assign(m_content, value); }
