#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(CorvalenPlugin)

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("Corvalen"));
    QGuiApplication::setOrganizationName(QStringLiteral("Corvalen"));

    QQmlApplicationEngine engine;
    engine.load(QUrl(QStringLiteral("qrc:/qt/qml/Corvalen/Main.qml")));
    if (engine.rootObjects().isEmpty())
        return 1;
    return app.exec();
}
