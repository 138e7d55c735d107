#pragma once

#include <QColor>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QQmlListProperty>
#include <QtQml/qqmlregistration.h>

#include "on_click_menu_tab.h"

// The hover of an OnClickMenu's rows and the pill behind them. The pill stands behind the
// hovered row, or behind the last hovered one (the first at the start) while it fades out.
class OnClickMenuState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQmlListProperty<OnClickMenuTab> tabs READ tabs NOTIFY tabsChanged)
    Q_PROPERTY(int hoveredIndex READ hoveredIndex NOTIFY hoverChanged)
    Q_PROPERTY(int lastHoveredIndex READ lastHoveredIndex NOTIFY hoverChanged)
    Q_PROPERTY(bool rowHovered READ rowHovered NOTIFY hoverChanged)
    Q_PROPERTY(qreal pillTop READ pillTop NOTIFY pillChanged)
    Q_PROPERTY(qreal pillHeight READ pillHeight NOTIFY pillChanged)
    Q_PROPERTY(QColor pillColour READ pillColour NOTIFY pillChanged)

public:
    using QObject::QObject;

    QQmlListProperty<OnClickMenuTab> tabs();

    // -1 while no row is hovered.
    int hoveredIndex() const { return m_hoveredIndex; }
    int lastHoveredIndex() const { return m_lastHoveredIndex; }
    bool rowHovered() const { return m_hoveredIndex >= 0; }

    qreal pillTop() const { return getPillTop(pillIndex()); }
    qreal pillHeight() const { return getTabHeight(pillIndex()); }
    QColor pillColour() const { return getPillColor(pillIndex()); }

    // The sum of the heights of the rows above row `index`.
    qreal getPillTop(int index) const;
    // A row's height, 30 for an index outside the list.
    qreal getTabHeight(int index) const;
    // A row's hover colour, the default one outside the list.
    QColor getPillColor(int index) const;

    // The pointer entered or left an enabled row.
    Q_INVOKABLE void enter(int index);
    Q_INVOKABLE void leave(int index);

signals:
    void tabsChanged();
    void hoverChanged();
    void pillChanged();

private:
    int pillIndex() const { return m_hoveredIndex >= 0 ? m_hoveredIndex : m_lastHoveredIndex; }
    void appendTab(OnClickMenuTab *tab);
    void clearTabs();
    void onTabsChanged();

    static void appendTab(QQmlListProperty<OnClickMenuTab> *list, OnClickMenuTab *tab);
    static qsizetype tabCount(QQmlListProperty<OnClickMenuTab> *list);
    static OnClickMenuTab *tabAt(QQmlListProperty<OnClickMenuTab> *list, qsizetype index);
    static void clearTabs(QQmlListProperty<OnClickMenuTab> *list);

    QList<QPointer<OnClickMenuTab>> m_tabs;
    int m_hoveredIndex = -1;
    int m_lastHoveredIndex = 0;
};
