#pragma once

#include <QColor>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include "features/dashboard/utils/dashboard_palette.h"

// One red action row under a CentralMenu's tabs ("Log Out", "Leave Server", "Delete Server").
// The colours default to the ones every dialog uses; a tap emits `tap`.
class CentralMenuTabButton : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString label READ label WRITE setLabel NOTIFY changed)
    Q_PROPERTY(QString iconPath READ iconPath WRITE setIconPath NOTIFY changed)
    Q_PROPERTY(qreal iconSize READ iconSize WRITE setIconSize NOTIFY changed)
    Q_PROPERTY(QColor textColour READ textColour WRITE setTextColour NOTIFY changed)
    Q_PROPERTY(QColor pillColour READ pillColour WRITE setPillColour NOTIFY changed)

public:
    using QObject::QObject;

    QString label() const { return m_label; }
    void setLabel(const QString &label);
    QString iconPath() const { return m_iconPath; }
    void setIconPath(const QString &path);
    qreal iconSize() const { return m_iconSize; }
    void setIconSize(qreal size);
    QColor textColour() const { return m_textColour; }
    void setTextColour(const QColor &colour);
    QColor pillColour() const { return m_pillColour; }
    void setPillColour(const QColor &colour);

signals:
    void changed();
    void tap();

private:
    template<typename Field, typename Value>
    void assign(Field &field, const Value &value);

    QString m_label;
    QString m_iconPath;
    qreal m_iconSize = 18;
    QColor m_textColour = DashboardColours::destructiveText();
    QColor m_pillColour = DashboardColours::destructivePill();
};
