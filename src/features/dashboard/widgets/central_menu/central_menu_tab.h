#pragma once

#include <QPointer>
#include <QQmlComponent>
#include <QtQml/qqmlregistration.h>

#include "features/dashboard/widgets/menu_row.h"

// One tab of a CentralMenu: its row in the left column and the view shown while it is selected.
// The view is made when the tab is selected and destroyed when another one is.
class CentralMenuTab : public MenuRow
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQmlComponent *content READ content WRITE setContent NOTIFY changed)

public:
    explicit CentralMenuTab(QObject *parent = nullptr) : MenuRow(18, parent) {}

    QQmlComponent *content() const { return m_content; }
    void setContent(QQmlComponent *content) { assign(m_content, content); }

private:
    QPointer<QQmlComponent> m_content;
};
