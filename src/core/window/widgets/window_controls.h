#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

class QJSEngine;
class QQmlEngine;

// The title bar's and edge grips' window actions, for QML.
class WindowControls : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool maximized READ maximized NOTIFY windowStateChanged)
    Q_PROPERTY(bool resizable READ resizable NOTIFY windowStateChanged)
public:
    static WindowControls *create(QQmlEngine *, QJSEngine *);

    bool maximized() const;
    // Edges resize only a window that is neither maximized nor in full screen.
    bool resizable() const;

    Q_INVOKABLE void startMove();
    Q_INVOKABLE void startResize(int edges);
    Q_INVOKABLE void toggleMaximize();
    Q_INVOKABLE void toggleMinimize();
    Q_INVOKABLE void close();
    Q_INVOKABLE void addServer();

signals:
    void windowStateChanged();

private:
    WindowControls();
};
