/*
 * Keeps the rows that QML adds through the static list callbacks, and works out the pill's top,
 * height and colour from them at each read. Nothing is cached, so pillChanged has to follow
 * whatever alters a row, the list or the hovered index.
 */
#include "on_click_menu_state.h"

QQmlListProperty<OnClickMenuTab> OnClickMenuState::tabs()
{
    return {this, nullptr, &OnClickMenuState::appendTab, &OnClickMenuState::tabCount,
            &OnClickMenuState::tabAt, &OnClickMenuState::clearTabs};
}

// With heights 22, 22 and 30, index 2 gives 44 and an index past the end gives the full 74. A
// destroyed row counts as 0.
qreal OnClickMenuState::getPillTop(int index) const
{
    qreal top = 0;
    for (int i = 0; i < index && i < m_tabs.size(); ++i)
        top += m_tabs[i] ? m_tabs[i]->height() : 0;
    return top;
}

qreal OnClickMenuState::getTabHeight(int index) const
{
    if (index < 0 || index >= m_tabs.size() || !m_tabs[index])
        return 30;
    return m_tabs[index]->height();
}

QColor OnClickMenuState::getPillColor(int index) const
{
    if (index < 0 || index >= m_tabs.size() || !m_tabs[index] || !m_tabs[index]->hoverColour().isValid())
        return OnClickMenuTab::defaultHoverColour();
    return m_tabs[index]->hoverColour();
}

void OnClickMenuState::enter(int index)
{
    // Both indexes are compared because they start as -1 and 0: entering row 0 first must still
    // signal.
    if (m_hoveredIndex == index && m_lastHoveredIndex == index)
        return;
    m_hoveredIndex = index;
    m_lastHoveredIndex = index;
    emit hoverChanged();
    emit pillChanged();
}

void OnClickMenuState::leave(int index)
{
    // Moving between rows may report the next row's entry before this row's exit.
    if (m_hoveredIndex != index)
        return;
    // The pill does not move, since pillIndex falls back to the last hovered row, which is this
    // one.
    m_hoveredIndex = -1;
    emit hoverChanged();
}

void OnClickMenuState::appendTab(OnClickMenuTab *tab)
{
    m_tabs.append(tab);
    // A row's height also shifts the pill of the rows below it, so changes in any row count.
    if (tab)
        connect(tab, &OnClickMenuTab::changed, this, &OnClickMenuState::pillChanged);
    onTabsChanged();
}

void OnClickMenuState::clearTabs()
{
    // Rows are not deleted here and may live on, so their signals are cut off.
    for (const QPointer<OnClickMenuTab> &tab : m_tabs) {
        if (tab)
            disconnect(tab, nullptr, this, nullptr);
    }
    m_tabs.clear();
    onTabsChanged();
}

void OnClickMenuState::onTabsChanged()
{
    emit tabsChanged();
    emit pillChanged();
}

void OnClickMenuState::appendTab(QQmlListProperty<OnClickMenuTab> *list, OnClickMenuTab *tab)
{
    static_cast<OnClickMenuState *>(list->object)->appendTab(tab);
}

qsizetype OnClickMenuState::tabCount(QQmlListProperty<OnClickMenuTab> *list)
{
    return static_cast<OnClickMenuState *>(list->object)->m_tabs.size();
}

OnClickMenuTab *OnClickMenuState::tabAt(QQmlListProperty<OnClickMenuTab> *list, qsizetype index)
{
    return static_cast<OnClickMenuState *>(list->object)->m_tabs.value(index).data();
}

void OnClickMenuState::clearTabs(QQmlListProperty<OnClickMenuTab> *list)
{
    static_cast<OnClickMenuState *>(list->object)->clearTabs();
}
