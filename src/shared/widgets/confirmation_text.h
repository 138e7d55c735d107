#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// The confirmation question as one paragraph of rich text: the lead-in and the ending at the
// card's weight, the highlighted middle at 325. Every part is escaped, so a name with markup
// in it shows as typed.
class ConfirmationText : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    Q_INVOKABLE static QString question(const QString &message, const QString &highlighted, const QString &end);
};
