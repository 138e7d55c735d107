/*
 * An action row's setters share one path: a value equal to the stored one is dropped without a
 * signal, and a new one is stored before changed() goes out, so bindings that re-read the row see
 * it.
 */
#include "central_menu_tab_button.h"

template<typename Field, typename Value>
void CentralMenuTabButton::assign(Field &field, const Value &value)
{
    if (field == value)
        return;
    field = value;
    emit changed();
}

void CentralMenuTabButton::setLabel(const QString &value) { assign(m_label, value); }
void CentralMenuTabButton::setIconPath(const QString &value) { assign(m_iconPath, value); }
void CentralMenuTabButton::setIconSize(qreal value) { assign(m_iconSize, value); }
void CentralMenuTabButton::setTextColour(const QColor &value) { assign(m_textColour, value); }
void CentralMenuTabButton::setPillColour(const QColor &value) { assign(m_pillColour, value); }
