#pragma once

#include <QColor>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// The texts and colour of a new-media badge for QML, by tab index (videos 0, images 1, audio 2).
class NewMediaBadgeText : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    Q_INVOKABLE static QString countText(qint64 count);
    Q_INVOKABLE static QString label(int tab, qint64 count);
    Q_INVOKABLE static QColor colour(int tab);
};
