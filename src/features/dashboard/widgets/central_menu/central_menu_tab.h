#pragma once

#include <QObject>
#include <QPointer>
#include <QQmlComponent>
#include <QString>
#include <QtQml/qqmlregistration.h>

// One tab of a CentralMenu: its row in the left column and the view shown while it is selected.
// The view is made when the tab is selected and destroyed when another one is.
class CentralMenuTab : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString label READ label WRITE setLabel NOTIFY changed)
    Q_PROPERTY(QString iconPath READ iconPath WRITE setIconPath NOTIFY changed)
    Q_PROPERTY(qreal iconSize READ iconSize WRITE setIconSize NOTIFY changed)
    Q_PROPERTY(QQmlComponent *content READ content WRITE setContent NOTIFY changed)

public:
    using QObject::QObject;

    QString label() const { return m_label; }
    void setLabel(const QString &label);
    QString iconPath() const { return m_iconPath; }
    void setIconPath(const QString &path);
    qreal iconSize() const { return m_iconSize; }
    void setIconSize(qreal size);
    QQmlComponent *content() const { return m_content; }
    void setContent(QQmlComponent *content);

signals:
    void changed();

private:
    template<typename Field, typename Value>
    void assign(Field &field, const Value &value);

    QString m_label;
    QString m_iconPath;
    qreal m_iconSize = 18;
    QPointer<QQmlComponent> m_content;
};
