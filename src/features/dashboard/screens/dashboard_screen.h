#pragma once

#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

#include "shared/services/bool_notifier.h"

class DashboardScreen
{
public:
    // True from the first frame after a dashboard has started until it is disposed or its
    // user logs out; the frame, the title bar and the zoom observe it.
    static BoolNotifier &isVisibleNotifier();
};

// The dashboard's lifecycle towards the frame: visible after its first frame, hidden when it
// goes away.
class DashboardScreenState : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT
public:
    explicit DashboardScreenState(QQuickItem *parent = nullptr);
    ~DashboardScreenState() override;

protected:
    void itemChange(ItemChange change, const ItemChangeData &value) override;

private:
    QMetaObject::Connection m_firstFrame;
};
