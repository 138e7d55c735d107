#pragma once

#include <QPointer>
#include <QQmlComponent>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

// A Loader for files under `pragma ComponentBehavior: Bound`. Qt 6.4's Loader makes its item
// in a child context of the component's, which a bound component refuses, so nothing loads.
// This one hands the component to a one-row Repeater, whose delegate model makes a bound
// component in its own context and, on unloading, stops the item's bindings before it is
// deleted, as the Loader does. Otherwise it behaves as the Loader does for what the views use:
// `active`, `sourceComponent`, `item`, `loaded()`, a focus scope, the item sized to the loader
// where the loader's size is set, else the loader sized to the item.
class BoundLoader : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool active READ active WRITE setActive NOTIFY activeChanged)
    Q_PROPERTY(QQmlComponent *sourceComponent READ sourceComponent WRITE setSourceComponent NOTIFY sourceComponentChanged)
    Q_PROPERTY(QObject *item READ item NOTIFY itemChanged)

public:
    explicit BoundLoader(QQuickItem *parent = nullptr);
    ~BoundLoader() override;

    bool active() const { return m_active; }
    void setActive(bool active);
    QQmlComponent *sourceComponent() const { return m_component; }
    void setSourceComponent(QQmlComponent *component);
    QObject *item() const { return m_item; }

signals:
    void activeChanged();
    void sourceComponentChanged();
    void itemChanged();
    void loaded();

protected:
    void componentComplete() override;
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;

private slots:
    void itemAdded(int index, QQuickItem *item);
    void itemRemoved(int index, QQuickItem *item);

private:
    void makeRepeater();
    void sync();
    void updateSize(bool loaderGeometryChanged);

    bool m_active = true;
    bool m_updatingSize = false;
    QPointer<QQmlComponent> m_component;
    QPointer<QQuickItem> m_repeater;
    QPointer<QQuickItem> m_item;
    QList<QMetaObject::Connection> m_itemConnections;
};
