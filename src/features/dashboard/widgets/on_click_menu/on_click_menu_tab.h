#pragma once

#include <QColor>
#include <QtQml/qqmlregistration.h>

#include "features/dashboard/widgets/menu_row.h"
#include "shared/utils/app_colours.h"

// One row of an OnClickMenu. Colours left invalid take the row's defaults: the text white while
// hovered and enabled, else secondary; the icon in the text's colour; the pill 0xFF202025.
// A tap emits `tap` whether the row is enabled or not.
class OnClickMenuTab : public MenuRow
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(qreal fontSize READ fontSize WRITE setFontSize NOTIFY changed)
    Q_PROPERTY(qreal height READ height WRITE setHeight NOTIFY changed)
    Q_PROPERTY(QColor textColour READ textColour WRITE setTextColour NOTIFY changed)
    Q_PROPERTY(QColor iconColour READ iconColour WRITE setIconColour NOTIFY changed)
    Q_PROPERTY(QColor hoverColour READ hoverColour WRITE setHoverColour NOTIFY changed)
    Q_PROPERTY(bool enabled READ enabled WRITE setEnabled NOTIFY changed)

public:
    explicit OnClickMenuTab(QObject *parent = nullptr) : MenuRow(10, parent) {}

    qreal fontSize() const { return m_fontSize; }
    void setFontSize(qreal size);
    qreal height() const { return m_height; }
    void setHeight(qreal height);
    QColor textColour() const { return m_textColour; }
    void setTextColour(const QColor &colour);
    QColor iconColour() const { return m_iconColour; }
    void setIconColour(const QColor &colour);
    QColor hoverColour() const { return m_hoverColour; }
    void setHoverColour(const QColor &colour);
    bool enabled() const { return m_enabled; }
    void setEnabled(bool enabled);

    static QColor defaultHoverColour() { return AppColours::outline(); }

signals:
    void tap();

private:
    qreal m_fontSize = 11;
    qreal m_height = 22;
    QColor m_textColour;
    QColor m_iconColour;
    QColor m_hoverColour;
    bool m_enabled = true;
};
