/*
 * Passes each setter through assign, which emits changed only for a differing value.
 */
#include "features/dashboard/widgets/menu_row.h"

void MenuRow::setLabel(const QString &value) { assign(m_label, value); }
void MenuRow::setIconPath(const QString &value) { assign(m_iconPath, value); }
void MenuRow::setIconSize(qreal value) { assign(m_iconSize, value); }
