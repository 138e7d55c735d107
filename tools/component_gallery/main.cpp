/*
 * Registers the bundled fonts, loads the gallery page from QML resources and puts it inside an
 * AppRepaintBoundary in a plain QQuickWindow before entering the event loop.
 */
#include <QFontDatabase>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtQml/qqmlextensionplugin.h>

#include <memory>

#include "core/frame/app_repaint_boundary.h"
#include "shared/services/early_key_dispatcher.h"

Q_IMPORT_QML_PLUGIN(CorvalenPlugin)

// Shows the gallery of shared controls in a window of its own.
int main(int argc, char **argv)
{
    // The graphics API has to be chosen before the first Qt Quick window is created.
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    QGuiApplication app(argc, argv);
    for (const char *file : {"Lexend-ExtraLight", "Lexend-Book", "Lexend-Medium", "JetBrainsMono-ExtraLight", "JetBrainsMono-Book"})
        QFontDatabase::addApplicationFont(QStringLiteral(":/assets/fonts/%1.ttf").arg(QLatin1String(file)));

    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/qt/qml/Corvalen/shared/widgets/gallery/ComponentGallery.qml")));
    std::unique_ptr<QObject> root(component.create());
    auto *page = qobject_cast<QQuickItem *>(root.get());
    // The cast gives null both when creation failed and when the root is not a visual item.
    if (!page) {
        qCritical().noquote() << component.errorString();
        return 1;
    }
    QQuickWindow window;
    window.setTitle(QStringLiteral("Component gallery"));
    window.resize(int(page->width()), int(page->height()));
    // The eyedropper captures this boundary.
    AppRepaintBoundary boundary(window.contentItem());
    boundary.setSize(page->size());
    // This sets the visual parent only; root keeps ownership of the page.
    page->setParentItem(&boundary);
    EarlyKeyDispatcher::instance().install(&window);
    window.show();
    return app.exec();
}
