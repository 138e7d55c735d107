#pragma once

#include <QObject>

// An observable boolean shared across the application: views bind to `value`, services set it.
class BoolNotifier : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool value READ value WRITE setValue NOTIFY valueChanged)
public:
    explicit BoolNotifier(bool initial = false, QObject *parent = nullptr);

    bool value() const { return m_value; }
    void setValue(bool value);

signals:
    void valueChanged(bool value);

private:
    bool m_value;
};
