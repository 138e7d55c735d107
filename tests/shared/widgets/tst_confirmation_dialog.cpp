/*
 * These tests open the global confirmation dialog in a real window and drive it with clicks and
 * keys until its route leaves the overlay host. For each test, init() builds a scene whose host
 * registers itself with AppFrame, and installs the key dispatcher on the window; cleanup() undoes
 * both. openDialog() shows the dialog and returns its route, and the tests then watch the route's
 * `closing` property and its `closed` signal. A coroutine passed as the confirmed action lets a
 * test hold it, count it or make it throw. The last test skips the dialog and pushes pages that
 * cannot open.
 */
#include <QJSValue>
#include <QKeyEvent>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QPointer>
#include <QQuickView>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

#include <memory>

#include <qcorosignal.h>
#include <qcorotimer.h>

#include "core/frame/app_frame.h"
#include "shared/services/early_key_dispatcher.h"
#include "shared/services/app_services.h"
#include "shared/services/http/http_error.h"
#include "shared/widgets/global_confirmation_dialog.h"
#include "support/posted_events.h"
#include "support/qml_view.h"
#include "support/scene_points.h"

// References the statically linked QML plugin so that the linker keeps it and the inline scene can
// find the module's types.
Q_IMPORT_QML_PLUGIN(CorvalenPlugin)

namespace {

// Lets a test decide when the confirmed action ends.
class Gate : public QObject
{
    Q_OBJECT
signals:
    // The confirmed action awaits this signal, so it stays suspended until the test emits it.
    void opened();
};

// Counts the key events that get past the early handlers to the focused item.
class KeyCounter : public QObject
{
public:
    // Presses and releases both count, so one full stroke of a key adds 2.
    int escapes = 0;
    int others = 0;

protected:
    // Returning false passes the event on, so counting does not change what the focused item
    // receives.
    bool eventFilter(QObject *, QEvent *event) override
    {
        // The conditional yields one of the two counters as an lvalue, and the increment applies
        // to that one.
        if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease)
            ++(static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape ? escapes : others);
        return false;
    }
};

QStringList logged;

void collect(QtMsgType, const QMessageLogContext &context, const QString &message)
{
    // Messages from other categories, such as Qt's own, are dropped, because the failure test
    // compares the whole list exactly.
    if (QByteArray(context.category).startsWith("corvalen"))
        logged << message;
}

} // namespace

// The modal confirmation over the frame's page stack, in a real window with the key dispatcher.
class TestConfirmationDialog : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void escapeWhileBusyKeepsTheSpinnerAndItClosesOnceWhenDone();
    void barrierIgnoredAndSecondNoClosesNothingMore();
    void escapeRepeatAndReleaseAreTakenButOnlyAPressCloses();
    void failureClosesAndIsLoggedWithoutBodyOrHeaders();
    void pageThatDoesNotBuildOpensNoRoute_data();
    void pageThatDoesNotBuildOpensNoRoute();

private:
    QQuickItem *openDialog(GlobalConfirmationDialog::ConfirmAction action);
    QVariantList routes() const;
    QQuickItem *pageItem(const char *name) const;
    void click(const char *name);
    void sendKey(QEvent::Type type, Qt::Key key, bool autoRepeat = false);

    // Declared before the view, so it is destroyed after it; one instance serves all the tests of
    // the run.
    AppServices m_services;
    std::unique_ptr<QQuickView> m_view;
    // Owned by the view's scene: it is valid from init() until cleanup() resets the view.
    QQuickItem *m_host = nullptr;
};

void TestConfirmationDialog::init()
{
    // The host lies above `base`, whose MouseArea counts each click that falls through the
    // overlay.
    m_view = createQmlView(R"(Item {
    width: 800; height: 600
    property int clicksBeneath: 0
    Item { id: base; anchors.fill: parent
        Rectangle { anchors.fill: parent; color: "#202025" }
        MouseArea { anchors.fill: parent; onClicked: base.parent.clicksBeneath++ } }
    OverlayHost { id: host; objectName: "host"; anchors.fill: parent; backdrop: base
        Component.onCompleted: AppFrame.overlayHost = host }
})");
    QVERIFY(m_view);
    m_host = m_view->rootObject()->findChild<QQuickItem *>("host");
    EarlyKeyDispatcher::instance().install(m_view.get());
    m_view->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_view.get()));
    m_view->requestActivate();
    // The tests send keys and put a filter on the active focus item, so they wait until the window
    // is active.
    QVERIFY(QTest::qWaitForWindowActive(m_view.get()));
}

void TestConfirmationDialog::cleanup()
{
    // AppFrame and the dispatcher outlive the view, so both let go of its host and window before
    // reset() destroys them.
    AppFrame::instance().setOverlayHost(nullptr);
    EarlyKeyDispatcher::instance().install(nullptr);
    m_view.reset();
}

QQuickItem *TestConfirmationDialog::openDialog(GlobalConfirmationDialog::ConfirmAction action)
{
    showGlobalConfirmationDialog(m_view->rootObject(), std::move(action), QStringLiteral("Are you sure you want to delete "),
                                 QStringLiteral("This action cannot be undone."), QStringLiteral("Photo Club"), QStringLiteral("?"));
    // Read without waiting: the route must be in the list when the call returns. An empty list
    // gives nullptr, which the callers check.
    const QVariantList open = routes();
    if (open.isEmpty())
        return nullptr;
    // The newest route is last; a test may already have pushed another one below it.
    auto *route = open.last().value<QQuickItem *>();
    // The first opening also sets up the route's blur and shadow, which on a loaded machine
    // takes far longer than the entrance itself.
    if (!QTest::qWaitFor([&] { return route->property("t").toReal() == 1.0; }, 30000))
        return nullptr;
    return route;
}

QVariantList TestConfirmationDialog::routes() const
{
    QVariant value = m_host->property("routes");
    // A JavaScript array held by a QML property can arrive wrapped in a QJSValue, which must be
    // unpacked before toList() can see its elements.
    if (value.metaType() == QMetaType::fromType<QJSValue>())
        value = value.value<QJSValue>().toVariant();
    return value.toList();
}

QQuickItem *TestConfirmationDialog::pageItem(const char *name) const
{
    // Null means either that no dialog page is in the host or that the page has no item of that
    // name.
    QQuickItem *page = m_host->findChild<QQuickItem *>("confirmationDialogPage");
    return page ? page->findChild<QQuickItem *>(QLatin1String(name)) : nullptr;
}

void TestConfirmationDialog::click(const char *name)
{
    QQuickItem *item = pageItem(name);
    // A failure here is recorded but leaves only click(); the calling test carries on.
    QVERIFY(item);
    QTest::mouseClick(m_view.get(), Qt::LeftButton, {}, centreOf(item));
}

void TestConfirmationDialog::sendKey(QEvent::Type type, Qt::Key key, bool autoRepeat)
{
    // sendEvent() returns after the event has been handled, so callers can check the result at
    // once, and building the event by hand allows the auto-repeat flag.
    QKeyEvent event(type, key, Qt::NoModifier, QString(), autoRepeat);
    QCoreApplication::sendEvent(m_view.get(), &event);
}

void TestConfirmationDialog::escapeWhileBusyKeepsTheSpinnerAndItClosesOnceWhenDone()
{
    Gate gate;
    int runs = 0;
    // The action refers to locals of this test, so the test lets it finish and waits for the route
    // to go before it returns.
    QQuickItem *route = openDialog([&gate, &runs]() -> QCoro::Task<void> {
        ++runs;
        co_await qCoro(&gate, &Gate::opened);
    });
    QVERIFY(route);
    // `closed` is not a signal of QQuickItem, so the spy has to name it by its signature string.
    QSignalSpy closed(route, SIGNAL(closed(QVariant)));
    KeyCounter keys;
    m_view->activeFocusItem()->installEventFilter(&keys);

    click("confirmButton");
    // Compared without waiting: the action must have started by the time the click returns.
    QCOMPARE(runs, 1);
    QTRY_VERIFY(!pageItem("buttons")->isVisible());
    QCOMPARE(pageItem("spinner")->opacity(), 1.0);

    QTest::keyClick(m_view.get(), Qt::Key_Escape);
    // Runs queued work first, so that a close that was merely posted would show in the next check.
    deliverPostedEvents();
    QVERIFY(!route->property("closing").toBool());
    QCOMPARE(pageItem("spinner")->opacity(), 1.0);
    // The busy dialog ignores Escape but still takes it, so the focused item never sees the key.
    QCOMPARE(keys.escapes, 0);

    emit gate.opened();
    QTRY_COMPARE(closed.count(), 1);
    QTRY_VERIFY(routes().isEmpty());
    QCOMPARE(runs, 1);
    // The dialog's key handler went with it: Escape is no longer taken.
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QVERIFY(!EarlyKeyDispatcher::instance().dispatch(escape));
}

void TestConfirmationDialog::barrierIgnoredAndSecondNoClosesNothingMore()
{
    QQmlComponent plain(m_view->engine());
    plain.setData("import QtQuick\nItem { anchors.fill: parent }", QUrl());
    QVariant below;
    // The QML function is called by name with QVariant arguments and hands back the new route,
    // which must survive the closing of the dialog above it.
    QMetaObject::invokeMethod(m_host, "push", Q_RETURN_ARG(QVariant, below), Q_ARG(QVariant, QVariant::fromValue(&plain)),
                              Q_ARG(QVariant, QVariantMap()), Q_ARG(QVariant, QVariantMap()));
    auto *lower = below.value<QQuickItem *>();
    QVERIFY(lower);
    int runs = 0;
    QQuickItem *route = openDialog([&runs]() -> QCoro::Task<void> { ++runs; co_return; });
    QVERIFY(route);
    QSignalSpy closed(route, SIGNAL(closed(QVariant)));

    // The dimmed area around the card.
    QTest::mouseClick(m_view.get(), Qt::LeftButton, {}, QPoint(20, 20));
    deliverPostedEvents();
    QVERIFY(!route->property("closing").toBool());

    click("cancelButton");
    QVERIFY(route->property("closing").toBool());
    // The first click has already set `closing`, but the page is still there, so this one lands
    // during the exit and must not close the route below.
    click("cancelButton");
    QTRY_COMPARE(closed.count(), 1);
    // The one route left is `lower`.
    QTRY_COMPARE(routes().size(), 1);
    deliverPostedEvents();
    QCOMPARE(closed.count(), 1);
    QVERIFY(!lower->property("closing").toBool());
    // Neither the click on the dimmed area nor those on the button got through to the scene.
    QCOMPARE(m_view->rootObject()->property("clicksBeneath").toInt(), 0);
    QCOMPARE(runs, 0);
}

void TestConfirmationDialog::escapeRepeatAndReleaseAreTakenButOnlyAPressCloses()
{
    QQuickItem *route = openDialog([]() -> QCoro::Task<void> { co_return; });
    QVERIFY(route);
    QSignalSpy closed(route, SIGNAL(closed(QVariant)));
    KeyCounter keys;
    m_view->activeFocusItem()->installEventFilter(&keys);

    // A repeat with no fresh press before it, as when Escape was already held down while the
    // dialog opened.
    sendKey(QEvent::KeyPress, Qt::Key_Escape, true);
    sendKey(QEvent::KeyRelease, Qt::Key_Escape);
    // The A key proves that the counter works, so that zero escapes means they were taken earlier.
    sendKey(QEvent::KeyPress, Qt::Key_A);
    sendKey(QEvent::KeyRelease, Qt::Key_A);
    deliverPostedEvents();
    QVERIFY(!route->property("closing").toBool());
    QCOMPARE(keys.escapes, 0);
    QCOMPARE(keys.others, 2);  // other keys go on to the focused view

    sendKey(QEvent::KeyPress, Qt::Key_Escape);
    QVERIFY(route->property("closing").toBool());
    QCOMPARE(keys.escapes, 0);
    QTRY_COMPARE(closed.count(), 1);
}

void TestConfirmationDialog::failureClosesAndIsLoggedWithoutBodyOrHeaders()
{
    QQuickItem *route = openDialog([]() -> QCoro::Task<void> {
        // Suspends the action first, so the error is thrown from a resumed coroutine and not
        // during the click itself.
        QTimer tick;
        tick.start(20);
        co_await tick;
        // Query, header, request body, cookie and trace each carry a marker that must not reach
        // the log.
        HttpRequest request{"DELETE", QStringLiteral("/secure/servers/s1?signature=sig-secret"),
                            {{"Authorization", "token-secret"}}, QByteArray(R"({"password":"hunter22"})"), {}};
        HttpResponse response;
        response.statusCode = 403;
        response.headers = {{"set-cookie", "refresh_token=cookie-secret"}};
        response.body = R"({"message":"Only the creator can delete this server.","trace":"trace-secret"})";
        response.json = JsonDocument::parse(response.body);
        throw HttpError(HttpError::Kind::BadResponse, std::move(request), std::move(response));
    });
    QVERIFY(route);
    QSignalSpy closed(route, SIGNAL(closed(QVariant)));
    logged.clear();
    // Collects messages only while the action runs and fails; the former handler is back before
    // the comparison.
    const QtMessageHandler previous = qInstallMessageHandler(collect);
    click("confirmButton");
    QTRY_COMPARE(closed.count(), 1);
    qInstallMessageHandler(previous);

    // The path ends before `?signature=`, and of the response only the status and the body's
    // `message` remain. A second message from the app would also fail the comparison.
    QCOMPARE(logged, QStringList{QStringLiteral("Unhandled error: DELETE /secure/servers/s1: bad response, status 403, "
                                                "message: Only the creator can delete this server.")});
}

void TestConfirmationDialog::pageThatDoesNotBuildOpensNoRoute_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("logged");
    QTest::newRow("missing page") << QStringLiteral("qrc:/test/Missing.qml") << QStringLiteral("Missing.qml did not open:");
    // An empty page selects the other case: a page that exists, asked for from a window that has
    // no overlay host.
    QTest::newRow("page of another window") << QString() << QStringLiteral("No page stack to open");
}

// A route whose page never built would hold a barrier that nothing closes; the record goes.
void TestConfirmationDialog::pageThatDoesNotBuildOpensNoRoute()
{
    QFETCH(QString, page);
    // Hides the file's `logged` list; here it is the expected start of the warning.
    QFETCH(QString, logged);
    // The QPointer turns null when the object is deleted, which shows that pushRecordPage()
    // disposes of the record even when it fails.
    QPointer<QObject> record = new QObject;
    QQuickView elsewhere;
    elsewhere.setContent(QUrl(), nullptr, new QQuickItem);
    const QObject *context = page.isEmpty() ? elsewhere.contentItem() : m_view->rootObject();
    const QUrl url = page.isEmpty() ? QUrl(QStringLiteral("qrc:/qt/qml/Corvalen/shared/widgets/GlobalConfirmationDialogPage.qml")) : QUrl(page);
    // Must come before the call; the test also fails if no matching warning arrives. The text is
    // escaped because it is matched literally, anywhere in the message.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QRegularExpression::escape(logged)));
    QVERIFY(!AppFrame::instance().pushRecordPage(context, url, record));
    QVERIFY(!record);
    QCOMPARE(routes().size(), 0);
}

QTEST_MAIN(TestConfirmationDialog)
#include "tst_confirmation_dialog.moc"
