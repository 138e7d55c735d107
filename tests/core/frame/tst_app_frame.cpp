/*
 * Takes the application frame through one session in a real window: start-up, sign-in, full
 * screen, dashboard, update button, dialogs and maximizing. The slots share one window, engine and
 * app, and Qt Test runs them in the order declared, so a slot builds on the state left by those
 * before it; the app made for the sign-in test serves the later ones. Results that come through
 * the window system or an animation are polled with the QTRY macros, while a plain QCOMPARE
 * demands the value at once.
 */
#include <QtTest>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScreen>
#include <QtQml/qqmlextensionplugin.h>

#include "core/frame/app_frame.h"
#include "core/frame/app_navigator.h"
#include "shared/services/early_key_dispatcher.h"
#include "core/startup/app_fonts.h"
#include "core/startup/services/window_preparation.h"
#include "core/window/services/window_lifecycle_service.h"
#include "core/window/services/window_manager.h"
#include "core/window/widgets/custom_title_bar.h"
#include "core/window/widgets/window_content_scaler.h"
#include "features/dashboard/screens/dashboard_screen.h"
#include "core/startup/my_app.h"
#include "shared/services/app_services.h"
#include "shared/services/update/update_service.h"
#include "support/main_window.h"

// A statically linked QML plugin has to be named like this for its types to be linked in.
Q_IMPORT_QML_PLUGIN(CorvalenPlugin)

// The frame in a real window on the display, with the window manager running.
class TestAppFrame : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        m_window = bootMainWindow(m_engine);
        QVERIFY(m_window);
    }

    void cleanupTestCase()
    {
        // The app was run with a reference to this window, so it goes first. Both go while the
        // engine, a member, still exists.
        m_app.reset();
        m_window.reset();
    }

    void preparationCentresTheWindowAndShowsItTransparent()
    {
        // No stored values are passed in, so the sizes checked below are the defaults.
        StartupWindowValues values = StartupWindowValues::from({}, WindowManager::screenAreas());
        WindowPreparation::prepare(values);
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        QVERIFY(m_window->flags().testFlag(Qt::FramelessWindowHint));
        QCOMPARE(m_window->minimumSize(), QSize(1280, 720));
        QCOMPARE(m_window->size(), QSize(1280, 720));
        QCOMPARE(m_window->color(), QColor(Qt::transparent));
        const QRect area = m_window->screen()->availableGeometry();
        // Polled, because the window system may move the window only after it is exposed.
        QTRY_COMPARE(m_window->geometry().center(), area.center());
    }

    void signInScreenShowsTitleBarWithoutAddServer()
    {
        // The zoom of 1.3 has no effect until the dashboard test, which expects to find it
        // applied.
        m_app = std::make_unique<MyApp>(false, 1.3);
        QVERIFY(m_app->run(m_engine, *m_window));
        QQuickItem *titleBar = item("customTitleBar");
        QCOMPARE(titleBar->height(), 32.0);
        QVERIFY(item("authScreen"));
        QQuickItem *addServer = item("addServerButton");
        QTRY_COMPARE(addServer->opacity(), 0.0);
        QVERIFY(!addServer->property("enabled").toBool());

        int added = 0;
        // Counts the clicks that get through; a button that is faded out and disabled must let
        // none.
        CustomTitleBar::instance().setAddServerHandler(this, [&] { ++added; });
        QTest::mouseClick(m_window.get(), Qt::LeftButton, {}, addServer->mapToScene(QPointF(20, 16)).toPoint());
        QCOMPARE(added, 0);

        // The stored zoom is held but not applied on the sign-in screen.
        QTest::keyClick(m_window.get(), Qt::Key_Equal, Qt::ControlModifier);
        QCOMPARE(WindowContentScaler::scaleOf(item("authScreen")), 1.0);
        saveScreenshot("frame-sign-in.png");
    }

    void fullScreenHidesTheTitleBar()
    {
        QQuickItem *screens = item("screens");
        // Only the notifier is set, not the window's own state: the layout has to follow it, and
        // the screens move up by the bar's 32 pixels.
        WindowLifecycleService::isFullScreenNotifier().setValue(true);
        QTRY_COMPARE(screens->y(), 0.0);
        QVERIFY(!item("customTitleBar")->isVisible());
        // Put back because later tests need the title bar visible, with the screens below it.
        WindowLifecycleService::isFullScreenNotifier().setValue(false);
        QTRY_COMPARE(screens->y(), 32.0);
    }

    void dashboardShowsAddServerAndAppliesZoom()
    {
        AppNavigator::instance().replaceScreen(AppNavigator::Screen::Dashboard);
        QTRY_VERIFY(DashboardScreen::isVisibleNotifier().value());
        // The name is looked up again on each try, so this passes once the sign-in screen has left
        // the item tree.
        QTRY_VERIFY(!item("authScreen"));
        QQuickItem *dashboard = item("dashboardScreen");
        QCOMPARE(WindowContentScaler::scaleOf(dashboard), 1.3);
        QQuickItem *addServer = item("addServerButton");
        QTRY_COMPARE(addServer->opacity(), 1.0);

        int added = 0;
        CustomTitleBar::instance().setAddServerHandler(this, [&] { ++added; });
        // The point is 2 units inside the right edge in the button's own coordinates. mapToScene
        // adds the zoom, so the click tests the full width of the button as it is drawn.
        QTest::mouseClick(m_window.get(), Qt::LeftButton, {}, addServer->mapToScene(QPointF(addServer->width() - 2, addServer->height() / 2)).toPoint());
        QCOMPARE(added, 1);
        // The handler holds the local `added` by reference, so it is removed before the function
        // returns.
        CustomTitleBar::instance().clearAddServerHandler();

        // Keys reach the zoom only in the active window; other ui tests share the display.
        m_window->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
        QTest::keyClick(m_window.get(), Qt::Key_Minus, Qt::ControlModifier);
        QTRY_COMPARE(WindowContentScaler::scaleOf(dashboard), 1.3 - 0.1);
        // The title bar is zoomed with the content (the scene graph applies it on the next polish).
        QTRY_COMPARE(item("customTitleBar")->mapRectToScene(QRectF(0, 0, 10, 32)).height(), 32 * (1.3 - 0.1));
        // This also leaves the zoom at 1.0 for the later tests, one of which compares the bar's
        // unscaled height with a scene position.
        QTest::keyClick(m_window.get(), Qt::Key_0, Qt::ControlModifier);
        QTRY_COMPARE(WindowContentScaler::scaleOf(dashboard), 1.0);
    }

    void updateButtonFollowsTheUpdateState()
    {
        // The values are status, version and progress. The button has to read "Retry" after a
        // failure and "Update" when one is available, and lose that text during a download.
        UpdateService::state().setValue({UpdateStatus::Failed, QStringLiteral("9.0.0"), 0});
        QTRY_VERIFY(findText("Retry"));
        UpdateService::state().setValue({UpdateStatus::Available, QStringLiteral("9.0.0"), 0});
        QTRY_VERIFY(findText("Update"));
        saveScreenshot("frame-update.png");
        UpdateService::state().setValue({UpdateStatus::Downloading, QStringLiteral("9.0.0"), 0.4});
        QTRY_VERIFY(!findText("Update"));
        // The default state returns, so the update does not show in the tests that follow.
        UpdateService::state().setValue({});
    }

    void modalDialogFadesInAndClosesFromTheBarrier()
    {
        QQuickItem *host = AppFrame::instance().overlayHost();
        QVERIFY(host);
        QQmlComponent dialog(&m_engine);
        dialog.setData("import QtQuick\nRectangle { width: 200; height: 100; anchors.centerIn: parent; color: 'white' }", QUrl());
        QVariant route;
        const QVariantMap options{{QStringLiteral("barrierDismissible"), true}};
        // `push` is called by name through the meta-object, with its arguments and result passed
        // as QVariant. The result holds the new route's item.
        QVERIFY(QMetaObject::invokeMethod(host, "push", Q_RETURN_ARG(QVariant, route),
                                          Q_ARG(QVariant, QVariant::fromValue(&dialog)), Q_ARG(QVariant, QVariantMap()),
                                          Q_ARG(QVariant, options)));
        auto *routeItem = route.value<QQuickItem *>();
        QVERIFY(routeItem);
        // `t` is the route's progress: 0 directly after the push, then animated to 1.
        QCOMPARE(routeItem->property("t").toReal(), 0.0);
        QTRY_COMPARE(routeItem->property("t").toReal(), 1.0);
        saveScreenshot("frame-dialog.png");
        // The route is known here only as a QQuickItem, so its signal is named by string.
        QSignalSpy closed(routeItem, SIGNAL(closed(QVariant)));
        // This point is below the title bar and far left of the centred rectangle, 200 wide, so it
        // hits the barrier.
        QTest::mouseClick(m_window.get(), Qt::LeftButton, {}, QPoint(20, 200));
        QTRY_COMPARE(closed.count(), 1);
    }

    void maximizedRouteCoversTheScreensAndHidesThemOnceOpaque()
    {
        QQuickItem *host = AppFrame::instance().overlayHost();
        QQuickItem *screens = item("screens");
        QVERIFY(host && screens);
        QQmlComponent page(&m_engine);
        page.setData("import QtQuick\nItem { anchors.fill: parent }", QUrl());
        QVariant route;
        const QVariantMap options{{QStringLiteral("barrierDismissible"), true},
                                  {QStringLiteral("transition"), QStringLiteral("maximized")}};
        QVERIFY(QMetaObject::invokeMethod(host, "push", Q_RETURN_ARG(QVariant, route),
                                          Q_ARG(QVariant, QVariant::fromValue(&page)), Q_ARG(QVariant, QVariantMap()),
                                          Q_ARG(QVariant, options)));
        auto *routeItem = route.value<QQuickItem *>();
        QVERIFY(routeItem);
        // Under the title bar, over the screens alone.
        QCOMPARE(routeItem->mapToScene(QPointF(0, 0)), screens->mapToScene(QPointF(0, 0)));
        QCOMPARE(routeItem->height(), screens->height());
        // The screens stay drawn while the route is still coming in, and are hidden only when `t`
        // reaches 1.
        QCOMPARE(screens->opacity(), 1.0);
        QTRY_COMPARE(routeItem->property("t").toReal(), 1.0);
        QCOMPARE(screens->opacity(), 0.0);
        // The title bar stays in its place above them, whole, in the frames drawn after.
        for (int frame = 0; frame < 2; ++frame) {
            // The spy exists before the update is asked for, so the swap cannot be missed. Each
            // pass waits for one frame to be shown.
            QSignalSpy swapped(m_window.get(), &QQuickWindow::frameSwapped);
            m_window->update();
            QVERIFY(swapped.wait());
        }
        QQuickItem *titleBar = item("customTitleBar");
        QCOMPARE(titleBar->mapToScene(QPointF(0, 0)), QPointF(0, 0));
        QVERIFY(titleBar->isVisible());
        QCOMPARE(screens->mapToScene(QPointF(0, 0)).y(), titleBar->height());
        QSignalSpy closed(routeItem, SIGNAL(closed(QVariant)));
        QVERIFY(QMetaObject::invokeMethod(routeItem, "close", Q_ARG(QVariant, QVariant())));
        // No polling here: the screens must be back as soon as the route starts to close, or
        // nothing would show behind it. `closed` may come later.
        QCOMPARE(screens->opacity(), 1.0);
        QTRY_COMPARE(closed.count(), 1);
    }

    void doubleClickOnTheBarMaximizesAndRestores()
    {
        // Half the bar's height of 32, at a place expected to be free of buttons.
        const QPoint onBar = item("customTitleBar")->mapToScene(QPointF(400, 16)).toPoint();
        const int restoredWidth = m_window->width();
        QTest::mouseDClick(m_window.get(), Qt::LeftButton, {}, onBar);
        QTRY_VERIFY(WindowManager::instance().isMaximized());
        // The window manager has given it the maximized size before the next double click.
        QTRY_VERIFY(m_window->width() > restoredWidth);
        QTest::mouseDClick(m_window.get(), Qt::LeftButton, {}, onBar);
        QTRY_VERIFY(!WindowManager::instance().isMaximized());
    }

private:
    QQuickItem *item(const char *name) const
    {
        // Searches the whole item tree by objectName and gives null when nothing matches, which
        // tests also use to check that a screen has gone.
        return m_window->contentItem()->findChild<QQuickItem *>(QString::fromLatin1(name));
    }

    bool findText(const QString &text) const
    {
        // The text must match exactly, and the item and its parents must be visible. Opacity is
        // not considered, so a faded-out item still counts.
        for (QQuickItem *child : m_window->contentItem()->findChildren<QQuickItem *>())
            if (child->property("text").toString() == text && child->isVisible())
                return true;
        return false;
    }

    void saveScreenshot(const char *name) const
    {
        // Without this variable no picture is taken; screenshots are for looking at and decide no
        // test.
        const QString dir = qEnvironmentVariable("CORVALEN_TEST_TMP");
        if (!dir.isEmpty())
            m_window->grabWindow().save(dir + u'/' + QLatin1String(name));
    }

    // Members are destroyed from last to first, so the services outlive the engine, and the engine
    // outlives the window and app.
    AppServices m_services;
    QQmlEngine m_engine;
    std::unique_ptr<QQuickWindow> m_window;
    std::unique_ptr<MyApp> m_app;
};

QTEST_MAIN(TestAppFrame)
#include "tst_app_frame.moc"
