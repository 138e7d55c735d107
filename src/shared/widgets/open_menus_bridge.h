#pragma once

#include <QHash>
#include <QJSValue>
#include <QObject>
#include <QtQml/qqmlregistration.h>

// OpenMenus for QML pop-ups: `OpenMenus.add(menu, function() { menu.close() })` when shown,
// `OpenMenus.remove(menu)` when hidden. A pop-up destroyed while registered is removed by itself.
class OpenMenusBridge : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(OpenMenus)
    QML_SINGLETON

public:
    using QObject::QObject;
    ~OpenMenusBridge() override;

    Q_INVOKABLE void add(QObject *owner, const QJSValue &close);
    Q_INVOKABLE void remove(QObject *owner);
    Q_INVOKABLE void dismissAll();

private:
    QHash<QObject *, QMetaObject::Connection> m_watched;
};
