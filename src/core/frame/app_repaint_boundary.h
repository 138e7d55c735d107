#pragma once

#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

// The item that encloses the whole window content (title bar, zoom scaler, screens, dialogs
// and pop-ups): the colour eyedropper captures exactly this item. The application frame
// creates one, which registers itself with the frame overlays.
class AppRepaintBoundary : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT
public:
    explicit AppRepaintBoundary(QQuickItem *parent = nullptr);
};
