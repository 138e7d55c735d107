/*
 * Stores row settings through the inherited assign; the single changed signal they share is what
 * OnClickMenuState forwards as pillChanged for the rows it holds.
 */
#include "on_click_menu_tab.h"

void OnClickMenuTab::setFontSize(qreal size) { assign(m_fontSize, size); }
void OnClickMenuTab::setHeight(qreal height) { assign(m_height, height); }
void OnClickMenuTab::setTextColour(const QColor &colour) { assign(m_textColour, colour); }
void OnClickMenuTab::setIconColour(const QColor &colour) { assign(m_iconColour, colour); }
void OnClickMenuTab::setHoverColour(const QColor &colour) { assign(m_hoverColour, colour); }
void OnClickMenuTab::setEnabled(bool enabled) { assign(m_enabled, enabled); }
