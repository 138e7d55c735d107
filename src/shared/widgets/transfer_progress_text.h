#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// The three lines of the upload and download progress tooltip.
class TransferProgressText : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    // The whole percentage, truncated, and "%". A fraction that is not a finite number (a
    // total of 0 divides to one) shows "0%"; the percentage stays within 0–100.
    Q_INVOKABLE static QString percent(double fraction);
    Q_INVOKABLE static QString amount(qint64 bytesDone, qint64 bytesTotal);
    Q_INVOKABLE static QString rate(double bytesPerSecond);
};
