/*
 * Checks from QML what views read and call on the C++ singletons of the Corvalen module. The tests
 * build a small object through create(), which compiles a snippet in one shared engine, and then
 * compare its properties with expected values or with the C++ state behind them. The menu registry
 * and the volume settings are process-wide, so the menu test ends with the registry empty again.
 * main() is written out because the data directory has to be redirected before the application
 * object exists.
 */
#include <QQmlComponent>
#include <QQmlEngine>
#include <QTemporaryDir>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

#include <memory>

#include "shared/services/app_services.h"
#include "shared/services/volume_settings.h"
#include "shared/utils/open_menus.h"

// A statically linked QML plugin has to be named here, or "import Corvalen" finds no module at run
// time.
Q_IMPORT_QML_PLUGIN(CorvalenPlugin)

// What QML views reach of the shared C++ helpers: the theme, the open-menu registry and the
// shared volume.
class TestQmlSingletons : public QObject
{
    Q_OBJECT
private slots:
    void themeValues();
    void menusFromQml();
    void volumeBinding();

private:
    // The caller owns the result. When the snippet does not compile, the errors are printed and
    // null comes back, so callers check with QVERIFY before they read a property.
    std::unique_ptr<QObject> create(const QByteArray &qml)
    {
        QQmlComponent component(&m_engine);
        component.setData("import QtQuick\nimport Corvalen\n" + qml, QUrl("qrc:/test.qml"));
        std::unique_ptr<QObject> object(component.create());
        if (!object)
            qWarning() << component.errorString();
        return object;
    }

    // Declared before the engine, so it is constructed first and still exists while the engine is
    // torn down.
    AppServices m_services;
    QQmlEngine m_engine;
};

void TestQmlSingletons::themeValues()
{
    const auto object = create(R"(QtObject {
        property color window: AppTheme.window
        property color bgAlpha: AppTheme.bgAlpha
        property color tint: AppTheme.tint
        property real outline: AppTheme.borderOutlineWidth
        property color outlineColour: AppTheme.borderOutlineColour
        property real blur: AppTheme.blurSigma
        property color hex: AppTheme.fromHex("#00AFEF80")
        property color fallback: AppTheme.fromHex("junk", "white")
        property color defaultFallback: AppTheme.fromHex("")
    })");
    QVERIFY(object);
    QCOMPARE(object->property("window").value<QColor>().rgba(), 0xFF0E0E10u);
    QCOMPARE(object->property("bgAlpha").value<QColor>().rgba(), 0x80131315u);
    QCOMPARE(object->property("tint").value<QColor>().rgba(), 0xA6000000u);
    QCOMPARE(object->property("outline").toReal(), 1.0);
    QCOMPARE(object->property("outlineColour").value<QColor>().rgba(), 0xFF202025u);
    QCOMPARE(object->property("blur").toReal(), 5.0);
    // The text carries alpha last while rgba() packs it first: 00AFEF with alpha 80 becomes
    // 0x8000AFEF.
    QCOMPARE(object->property("hex").value<QColor>().rgba(), 0x8000AFEFu);
    QCOMPARE(object->property("fallback").value<QColor>().rgba(), 0xFFFFFFFFu);
    QCOMPARE(object->property("defaultFallback").value<QColor>().rgba(), 0xFF131315u);
}

void TestQmlSingletons::menusFromQml()
{
    const auto menu = create(R"(QtObject {
        id: menu
        property int closed: 0
        function show() { OpenMenus.add(menu, function() { menu.closed++; OpenMenus.remove(menu) }) }
    })");
    QVERIFY(menu);
    QMetaObject::invokeMethod(menu.get(), "show");
    // A second add of the same object replaces or keeps its entry: the count stays 1 and the
    // callback runs once, not twice.
    QMetaObject::invokeMethod(menu.get(), "show");
    QCOMPARE(OpenMenus::count(), 1);
    // The callback takes its own entry out while dismissAll() is still running, so the registry
    // must tolerate changes during that call.
    OpenMenus::dismissAll();
    QCOMPARE(menu->property("closed").toInt(), 1);
    QCOMPARE(OpenMenus::count(), 0);

    // A menu that goes away while open leaves nothing behind to call.
    auto other = create(R"(QtObject {
        id: other
        Component.onCompleted: OpenMenus.add(other, function() { other.objectName = "closed" })
    })");
    QVERIFY(other);
    QCOMPARE(OpenMenus::count(), 1);
    // Deletes the object without a call to remove(); the registry has to notice the destruction by
    // itself.
    other.reset();
    QCOMPARE(OpenMenus::count(), 0);
}

void TestQmlSingletons::volumeBinding()
{
    VolumeSettings::instance().load();
    const auto player = create("QtObject { property real volume: VolumeSettings.volume }");
    QVERIFY(player);
    QCOMPARE(player->property("volume").toReal(), 100.0);
    VolumeSettings::instance().save(40);
    // No event loop turn lies between save() and this check, so the binding must update within the
    // call.
    QCOMPARE(player->property("volume").toReal(), 40.0);
    VolumeSettings::instance().flush();
}

int main(int argc, char **argv)
{
    // Declared first and thus destroyed last: the directory is still there while the test object
    // and the application go away.
    QTemporaryDir dataHome;
    qputenv("XDG_DATA_HOME", dataHome.path().toLocal8Bit());
    QGuiApplication app(argc, argv);
    TestQmlSingletons test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_qml_singletons.moc"
