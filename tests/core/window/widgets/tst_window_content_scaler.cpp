/*
 * Checks keyboard zoom of the window content, from the key press to the laid-out items. Most cases
 * drive a WindowContentScalerState directly through press and look at its factor, the stored text
 * and whether open menus were closed; the last two build QML scenes to see the factor reach the
 * items inside. The dashboard visibility flag and the menu registry are shared by all cases, so
 * init and cleanup set them up and put them back around each one.
 */
#include <QtTest>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QtQml/qqmlextensionplugin.h>

#include "core/window/widgets/window_content_scaler.h"
#include "features/dashboard/screens/dashboard_screen.h"
#include "shared/services/app_services.h"
#include "shared/services/secure_storage.h"
#include "shared/utils/open_menus.h"
#include "support/posted_events.h"

Q_IMPORT_QML_PLUGIN(CorvalenPlugin)

namespace {
// Blocks until the read finishes; nullopt means the key is not stored.
std::optional<QString> readZoom(SecureStorage &store)
{
    return QCoro::waitFor(store.read(QStringLiteral("window_zoom_scale")));
}
} // namespace

class TestWindowContentScaler : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        // Zoom writes are not awaited: every store outlives the test case that used it.
        m_dirs.push_back(std::make_unique<QTemporaryDir>());
        m_stores.push_back(std::make_unique<SecureStorage>(m_dirs.back()->path()));
        // The vector owns the stores through pointers, so this address stays valid when the vector
        // grows.
        m_store = m_stores.back().get();
        DashboardScreen::isVisibleNotifier().setValue(true);
    }

    void cleanup()
    {
        DashboardScreen::isVisibleNotifier().setValue(false);
        // Some cases leave a callback that refers to their own local variables. It has to go
        // before a later case changes the zoom and calls it.
        OpenMenus::remove(this);
    }

    void zoomInStopsAtUpperBoundWithoutAnotherWrite()
    {
        WindowContentScalerState state;
        state.setStore(m_store);
        state.setEnabled(true);
        for (int i = 0; i < 5; ++i)
            QVERIFY(press(state, Qt::Key_Equal, "="));
        QCOMPARE(state.scale(), 1.5);
        // Adding 0.1 five times to 1.0 gives 1.5000000000000004, so the exact text "1.5" shows
        // that the clamped value is what gets stored.
        QTRY_COMPARE(readZoom(*m_store), std::optional<QString>("1.5"));

        // A repeated write of 1.5 would look the same as the old one. With the key removed, after
        // the earlier value has arrived, any new write shows up.
        QCoro::waitFor(m_store->remove(QStringLiteral("window_zoom_scale")));
        int dismissed = 0;
        OpenMenus::add(this, [&] { ++dismissed; });
        // The press still counts as handled at the limit, although it changes nothing, stores
        // nothing and leaves menus open.
        QVERIFY(press(state, Qt::Key_Plus, "+"));
        QCOMPARE(state.scale(), 1.5);
        deliverPostedEvents();
        QCOMPARE(readZoom(*m_store), std::nullopt);
        QCOMPARE(dismissed, 0);
    }

    void stepsArePlainFloatingPoint()
    {
        WindowContentScalerState state;
        state.setStore(m_store);
        state.setEnabled(true);
        press(state, Qt::Key_Equal, "=");
        press(state, Qt::Key_Equal, "=");
        QCOMPARE(state.scale(), 1.0 + 0.1 + 0.1);
        // QCOMPARE allows doubles a small tolerance, so it is this text that shows the sum is kept
        // unrounded: 1.0 + 0.1 + 0.1 is 1.2000000000000002.
        QTRY_COMPARE(readZoom(*m_store), std::optional<QString>("1.2000000000000002"));
    }

    void zoomOutFromThreeQuartersClamps()
    {
        WindowContentScalerState state;
        state.setStore(m_store);
        state.setInitialScale(0.75);
        state.setEnabled(true);
        // A full step would give 0.65, below the lower bound, so the factor lands on 0.7 instead
        // of the press being refused.
        QVERIFY(press(state, Qt::Key_Minus, "-"));
        QCOMPARE(state.scale(), 0.7);
        QTRY_COMPARE(readZoom(*m_store), std::optional<QString>("0.7"));
    }

    void changeClosesOpenMenus()
    {
        WindowContentScalerState state;
        state.setStore(m_store);
        state.setEnabled(true);
        QStringList closed;
        // The callback unregisters itself while it is being called, so closing the menus has to
        // cope with entries that vanish during the pass.
        OpenMenus::add(this, [&] { closed << "menu"; OpenMenus::remove(this); });
        QVERIFY(press(state, Qt::Key_Minus, "-"));
        QCOMPARE(closed, QStringList({"menu"}));
    }

    void resetAtOneWritesNothing()
    {
        WindowContentScalerState state;
        state.setStore(m_store);
        state.setEnabled(true);
        int dismissed = 0;
        OpenMenus::add(this, [&] { ++dismissed; });
        // The factor is already 1, so the reset key is consumed without counting as a change.
        QVERIFY(press(state, Qt::Key_0, "0"));
        deliverPostedEvents();
        QCOMPARE(readZoom(*m_store), std::nullopt);
        QCOMPARE(dismissed, 0);
    }

    // Every row breaks one condition for a zoom key and leaves the others met, so a failing row
    // points at the check that was lost.
    void ignoredKeys_data()
    {
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<bool>("dashboardVisible");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("autoRepeat");
        QTest::addColumn<int>("key");
        QTest::newRow("key repeat") << true << true << int(Qt::ControlModifier) << true << int(Qt::Key_Equal);
        QTest::newRow("without ctrl") << true << true << int(Qt::NoModifier) << false << int(Qt::Key_Equal);
        QTest::newRow("sign-in screen") << true << false << int(Qt::ControlModifier) << false << int(Qt::Key_Equal);
        QTest::newRow("scaler disabled") << false << true << int(Qt::ControlModifier) << false << int(Qt::Key_Equal);
        // Qt reports the keypad's zero as Key_0 too; only the keypad modifier tells it from the
        // reset key.
        QTest::newRow("keypad zero") << true << true << int(Qt::ControlModifier | Qt::KeypadModifier) << false << int(Qt::Key_0);
        QTest::newRow("other key") << true << true << int(Qt::ControlModifier) << false << int(Qt::Key_A);
    }

    void ignoredKeys()
    {
        QFETCH(bool, enabled);
        QFETCH(bool, dashboardVisible);
        QFETCH(int, modifiers);
        QFETCH(bool, autoRepeat);
        QFETCH(int, key);
        DashboardScreen::isVisibleNotifier().setValue(dashboardVisible);
        WindowContentScalerState state;
        state.setStore(m_store);
        // 1.3 is neither the default nor a bound, so a step in either direction or a reset would
        // be noticed.
        state.setInitialScale(1.3);
        state.setEnabled(enabled);
        QVERIFY(!state.handleKeyEvent(key, QString(), modifiers, autoRepeat));
        QCOMPARE(state.scale(), 1.3);
        // The chosen factor survives while zoom is disabled or the dashboard hidden; only the
        // applied one falls back to 1.
        QCOMPARE(state.appliedScale(), enabled && dashboardVisible ? 1.3 : 1.0);
    }

    // Through real key events: the content is laid out in W / s and scaled by s, and
    // scaleOf follows; on the sign-in screen it is drawn at 1 whatever was stored.
    void scalerLaysOutContentAtTheAppliedFactor()
    {
        QQmlEngine engine;
        engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        QQmlComponent component(&engine);
        component.setData(R"(
            import QtQuick
            import Corvalen
            Window {
                width: 1320; height: 660; visible: true
                property alias scaler: scaler
                WindowContentScaler {
                    id: scaler
                    anchors.fill: parent
                    zoomEnabled: true
                    initialScale: 1.1
                    Item { objectName: "child"; anchors.fill: parent
                           property real seenScale: WindowContentScaleScope.scale }
                }
            })", QUrl());
        // Declared after the engine, so the scene is destroyed before the engine that created it.
        std::unique_ptr<QObject> root(component.create());
        QVERIFY2(root, qPrintable(component.errorString()));
        auto *window = qobject_cast<QQuickWindow *>(root.get());
        auto *child = root->findChild<QQuickItem *>("child");
        QVERIFY(child);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        auto *scaler = root->property("scaler").value<QQuickItem *>();
        // The state is created inside the QML item, so its store is set here, before the first key
        // press that would save a zoom.
        scaler->findChild<WindowContentScalerState *>()->setStore(m_store);
        scaler->forceActiveFocus();

        // 1320 / 1.1 = 1200: the child is laid out narrower, and the scale brings it back to the
        // window's width.
        QCOMPARE(child->width(), 1200.0);
        QCOMPARE(WindowContentScaler::scaleOf(child), 1.1);
        QCOMPARE(child->property("seenScale").toReal(), 1.1);

        QTest::keyClick(window, Qt::Key_Minus, Qt::ControlModifier);
        QCOMPARE(child->width(), 1320.0);
        QCOMPARE(child->property("seenScale").toReal(), 1.1 - 0.1);

        DashboardScreen::isVisibleNotifier().setValue(false);
        QCOMPARE(WindowContentScaler::scaleOf(child), 1.0);
        // This press must be ignored, not merely hidden: had it been remembered, the factor would
        // be back at 1.1 once the dashboard shows again.
        QTest::keyClick(window, Qt::Key_Equal, Qt::ControlModifier);
        QCOMPARE(WindowContentScaler::scaleOf(child), 1.0);
        DashboardScreen::isVisibleNotifier().setValue(true);
        QCOMPARE(WindowContentScaler::scaleOf(child), 1.1 - 0.1);
    }

    // Items that outlive their scope: each reader hears that the factor is 1 while the scope is
    // still whole, a grandchild as well as a child, which the unparenting alone never tells.
    void readersLetGoOfAScopeThatGoes()
    {
        QQmlEngine engine;
        engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        QQmlComponent component(&engine);
        component.setData(R"(
            import QtQuick
            import Corvalen
            Item {
                WindowContentScaleScope {
                    objectName: "scope"; factor: 1.5
                    Item { objectName: "child"; property real seenScale: WindowContentScaleScope.scale
                           Item { objectName: "grandchild"; property real seenScale: WindowContentScaleScope.scale } }
                }
            })", QUrl());
        std::unique_ptr<QObject> root(component.create());
        QVERIFY2(root, qPrintable(component.errorString()));
        auto *scope = root->findChild<WindowContentScaleScope *>("scope");
        QList<QQuickItem *> readers{root->findChild<QQuickItem *>("child"), root->findChild<QQuickItem *>("grandchild")};
        QVERIFY(scope && readers[0] && readers[1]);
        // Deleting the scope also deletes its QObject children. With root as its parent the child
        // survives, and the grandchild survives with it.
        readers[0]->setParent(root.get());
        QList<std::pair<qreal, bool>> heard;
        for (QQuickItem *reader : readers) {
            QCOMPARE(reader->property("seenScale").toReal(), 1.5);
            // Passing false only looks up the attached object that the seenScale binding already
            // made, and creates none.
            auto *attached = qobject_cast<WindowContentScaleAttached *>(
                qmlAttachedPropertiesObject<WindowContentScaleScope>(reader, false));
            QVERIFY(attached);
            connect(attached, &WindowContentScaleAttached::scaleChanged, this, [&heard, attached, scope] {
                // Once the scope's own destructor has finished, the object's meta-object is that
                // of a base class and this cast yields null. True therefore means the signal came
                // before that point.
                heard.append({attached->scale(), qobject_cast<WindowContentScaleScope *>(static_cast<QObject *>(scope)) != nullptr});
            });
        }

        delete scope;
        // Exactly one signal per reader, each already reading 1 when it is heard.
        QCOMPARE(heard, (QList<std::pair<qreal, bool>>{{1.0, true}, {1.0, true}}));
        for (QQuickItem *reader : readers)
            QCOMPARE(reader->property("seenScale").toReal(), 1.0);
    }

private:
    // A fresh Ctrl press, not a repeat; the result tells whether the state took the key.
    static bool press(WindowContentScalerState &state, int key, const QString &text)
    {
        return state.handleKeyEvent(key, text, Qt::ControlModifier, false);
    }

    AppServices m_services;
    // Declared before the stores, so the folders are removed only after the stores using them are
    // gone.
    std::vector<std::unique_ptr<QTemporaryDir>> m_dirs;
    std::vector<std::unique_ptr<SecureStorage>> m_stores;
    // Not owned: the store of the running case, the last one in m_stores.
    SecureStorage *m_store = nullptr;
};

QTEST_MAIN(TestWindowContentScaler)
#include "tst_window_content_scaler.moc"
