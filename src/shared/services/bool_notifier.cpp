/*
 * Stores one boolean and signals only real changes, after storing, so slots read the new value.
 */
#include "shared/services/bool_notifier.h"

BoolNotifier::BoolNotifier(bool initial, QObject *parent) : QObject(parent), m_value(initial) {}

void BoolNotifier::setValue(bool value)
{
    if (m_value == value)
        return;
    m_value = value;
    emit valueChanged(value);
}
