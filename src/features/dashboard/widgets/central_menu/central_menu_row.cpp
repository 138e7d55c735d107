/*
 * Passes each new label, icon path or size to `assign` with its field.
 */
#include "central_menu_row.h"

void CentralMenuRow::setLabel(const QString &value) { assign(m_label, value); }
void CentralMenuRow::setIconPath(const QString &value) { assign(m_iconPath, value); }
void CentralMenuRow::setIconSize(qreal value) { assign(m_iconSize, value); }
