#pragma once

#include <QObject>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

// Opens the modal confirmation from the gallery with an action that takes `actionMs`, so the
// spinner can be looked at.
class GalleryConfirmationDemo : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    using QObject::QObject;

    Q_INVOKABLE void open(QQuickItem *context, int actionMs);
};
