#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include "shared/services/early_key_dispatcher.h"

// One key event as an early key handler sees it; setting `accepted` stops its delivery.
class EarlyKeyEvent : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Delivered by EarlyKeyHandler")
    Q_PROPERTY(int key READ key CONSTANT)
    Q_PROPERTY(QString text READ text CONSTANT)
    Q_PROPERTY(int modifiers READ modifiers CONSTANT)
    Q_PROPERTY(bool isAutoRepeat READ isAutoRepeat CONSTANT)
    Q_PROPERTY(bool isPress READ isPress CONSTANT)
    Q_PROPERTY(bool isRelease READ isRelease CONSTANT)
    Q_PROPERTY(bool accepted READ accepted WRITE setAccepted)
public:
    explicit EarlyKeyEvent(const QKeyEvent &event, QObject *parent = nullptr);

    int key() const { return m_key; }
    QString text() const { return m_text; }
    int modifiers() const { return m_modifiers; }
    bool isAutoRepeat() const { return m_autoRepeat; }
    bool isPress() const { return m_press; }
    bool isRelease() const { return !m_press; }
    bool accepted() const { return m_accepted; }
    void setAccepted(bool accepted) { m_accepted = accepted; }

private:
    int m_key;
    QString m_text;
    int m_modifiers;
    bool m_autoRepeat;
    bool m_press;
    bool m_accepted = false;
};

// A QML view's early key handler: while active it receives every key event before the
// focused view, after the handlers that became active before it.
class EarlyKeyHandler : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool active READ active WRITE setActive NOTIFY activeChanged)
public:
    explicit EarlyKeyHandler(QObject *parent = nullptr);
    ~EarlyKeyHandler() override;

    bool active() const { return m_id != 0; }
    void setActive(bool active);

signals:
    void activeChanged();
    void keyEvent(EarlyKeyEvent *event);

private:
    EarlyKeyDispatcher::Id m_id = 0;
};
