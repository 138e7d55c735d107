#pragma once

#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

// The item that encloses the whole window content (title bar, zoom scaler, screens, dialogs
// and pop-ups): the colour eyedropper captures exactly this item. The application frame
// creates one; current() finds it.
class AppRepaintBoundary : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT
public:
    explicit AppRepaintBoundary(QQuickItem *parent = nullptr);
    ~AppRepaintBoundary() override;

    static AppRepaintBoundary *current();

private:
    static QPointer<AppRepaintBoundary> s_current;
};
