#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// Text from the service as far as a view can show it: a prefix long enough to fill `lines`
// lines of any width a window can have, so an elided title of megabytes lays out what a long
// one does. A surrogate pair is never cut in two.
class ShownText : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    // Characters per line: more than the widest window shows in the smallest face.
    static constexpr qsizetype lineCharacters = 1000;

    using QObject::QObject;

    Q_INVOKABLE static QString lines(const QString &text, int lines = 1);
};
