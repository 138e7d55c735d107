// The baseline of the memory benchmarks: a bare Qt Quick window of the client's own size when
// nothing is stored, with one text, drawn by the scene graph the client uses. A process of its
// own that links none of the client's libraries, so it holds what any Qt Quick window holds.
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <cstdio>
#include <memory>

#include "core/startup/services/startup_window_values.h"

int main(int argc, char **argv)
{
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    QGuiApplication app(argc, argv);
    const QSizeF size = StartupWindowValues{}.size;
    QQmlEngine engine;
    QQmlComponent component(&engine);
    component.setData(QStringLiteral("import QtQuick\nWindow { width: %1; height: %2; visible: true\n"
                                     "  Text { anchors.centerIn: parent; text: \"Corvalen\" } }")
                          .arg(size.width())
                          .arg(size.height())
                          .toUtf8(),
                      QUrl());
    std::unique_ptr<QQuickWindow> window(qobject_cast<QQuickWindow *>(component.create()));
    if (!window) {
        std::fprintf(stderr, "bare window: %s\n", qPrintable(component.errorString()));
        return 1;
    }
    return app.exec();
}
