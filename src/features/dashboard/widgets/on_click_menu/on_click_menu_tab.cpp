#include "on_click_menu_tab.h"

template<typename T>
void OnClickMenuTab::assign(T &field, const T &value)
{
    if (field == value)
        return;
    field = value;
    emit changed();
}

void OnClickMenuTab::setLabel(const QString &label) { assign(m_label, label); }
void OnClickMenuTab::setIconPath(const QString &path) { assign(m_iconPath, path); }
void OnClickMenuTab::setIconSize(qreal size) { assign(m_iconSize, size); }
void OnClickMenuTab::setFontSize(qreal size) { assign(m_fontSize, size); }
void OnClickMenuTab::setHeight(qreal height) { assign(m_height, height); }
void OnClickMenuTab::setTextColour(const QColor &colour) { assign(m_textColour, colour); }
void OnClickMenuTab::setIconColour(const QColor &colour) { assign(m_iconColour, colour); }
void OnClickMenuTab::setHoverColour(const QColor &colour) { assign(m_hoverColour, colour); }
void OnClickMenuTab::setEnabled(bool enabled) { assign(m_enabled, enabled); }
