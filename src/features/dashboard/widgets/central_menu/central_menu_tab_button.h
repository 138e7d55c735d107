#pragma once

#include <QColor>
#include <QtQml/qqmlregistration.h>

#include "features/dashboard/widgets/menu_row.h"
#include "features/dashboard/utils/dashboard_palette.h"

// One red action row under a CentralMenu's tabs ("Log Out", "Leave Server", "Delete Server").
// The colours default to the ones every dialog uses; a tap emits `tap`.
class CentralMenuTabButton : public MenuRow
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QColor textColour READ textColour WRITE setTextColour NOTIFY changed)
    Q_PROPERTY(QColor pillColour READ pillColour WRITE setPillColour NOTIFY changed)

public:
    explicit CentralMenuTabButton(QObject *parent = nullptr) : MenuRow(18, parent) {}

    QColor textColour() const { return m_textColour; }
    void setTextColour(const QColor &colour) { assign(m_textColour, colour); }
    QColor pillColour() const { return m_pillColour; }
    void setPillColour(const QColor &colour) { assign(m_pillColour, colour); }

signals:
    void tap();

private:
    QColor m_textColour = DashboardColours::destructiveText();
    QColor m_pillColour = DashboardColours::destructivePill();
};
