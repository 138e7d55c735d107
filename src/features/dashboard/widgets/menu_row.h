#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// What the rows of the dashboard's menus share (a CentralMenu's tabs and action rows, an
// OnClickMenu's rows): the label and the icon at its size, whose default each kind sets.
class MenuRow : public QObject
{
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(QString label READ label WRITE setLabel NOTIFY changed)
    Q_PROPERTY(QString iconPath READ iconPath WRITE setIconPath NOTIFY changed)
    Q_PROPERTY(qreal iconSize READ iconSize WRITE setIconSize NOTIFY changed)

public:
    QString label() const { return m_label; }
    void setLabel(const QString &label);
    QString iconPath() const { return m_iconPath; }
    void setIconPath(const QString &path);
    qreal iconSize() const { return m_iconSize; }
    void setIconSize(qreal size);

signals:
    void changed();

protected:
    MenuRow(qreal iconSize, QObject *parent) : QObject(parent), m_iconSize(iconSize) {}

    template<typename Field, typename Value>
    void assign(Field &field, const Value &value)
    {
        if (field == value)
            return;
        field = value;
        emit changed();
    }

private:
    QString m_label;
    QString m_iconPath;
    qreal m_iconSize;
};
