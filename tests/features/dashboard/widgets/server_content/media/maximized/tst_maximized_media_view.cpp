/*
 * Draws the dashboard frame in a QQuickView, opens items from its media grid and drives the
 * maximized view with mouse, wheel and key events, then checks the QML items, the view state and
 * the service's request log. The signed-in user created the server in m_mine and is a plain member
 * of the one in m_theirs. A test prepares records and most faults, calls show(), which ends by
 * clearing the log, and then open(). cleanup() destroys the window after each test, but the
 * service lives for the whole run, so changes to its records are still there in later tests.
 */
#include <QClipboard>
#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QRandomGenerator>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QPointer>
#include <QQuickItem>
#include <QQuickView>
#include <QSignalSpy>
#include <QTest>
#include <QUuid>
#include <QWheelEvent>
#include <QtQml/qqmlextensionplugin.h>

#include <memory>

using namespace std::chrono_literals;

#include "core/window/services/window_lifecycle_service.h"
#include "features/dashboard/widgets/server_content/media/maximized/maximized_media_view_state.h"
#include "features/dashboard/widgets/server_content/media/server_media_grid_model.h"
#include "seed/sample_media_cache.h"
#include "shared/widgets/save_dialog/save_dialog.h"
#include "seed/test_pictures.h"
#include "shared/widgets/controlled_gif_image/controlled_gif_image.h"
#include "support/scene_points.h"
#include "support/server_frame_scene.h"
#include "support/service_fixture.h"
#include "support/test_clock.h"
#include "support/visual_tree.h"

// A statically linked QML module has to be imported by this macro, at global scope, for its types
// to be registered.
Q_IMPORT_QML_PLUGIN(CorvalenPlugin)

// The maximized view opened from the media grid, drawn, against the local service: what it
// asks of the service and the CDN, closing on a gone item, deletion, rights, Escape, the
// minimap and broken pictures.
class TestMaximizedMediaView : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void openingAnImageFetchesItRecordsOneViewAndLoadsWithTheCookie();
    void aViewAlreadyCountedRefreshesNothing();
    void refetchOfAGoneItemClosesTheView_data();
    void refetchOfAGoneItemClosesTheView();
    void deletion_data();
    void deletion();
    void plainMemberSeesNoDelete();
    void escapeLeavesFullScreenThenWalksTheChain();
    void minimapShowsOnZoomHidesLaterAndStaysWhileHovered();
    void brokenPicturesShowTheErrorLineAndClose_data();
    void brokenPicturesShowTheErrorLineAndClose();
    void commentsPageShowsTheItemAndSendsAComment();
    void pageMenusStayOneAtATimeAndEscapeClosesThem();
    void metadataPageShowsThePropertiesAndTheMapLiterally();
    void metadataSelectionRunsAcrossLinesAndCopies();
    void downloadShowsItsRingTooltipAndResult();

private:
    void show(const QString &serverId);
    // Opens the item from the grid; waits for the view to fade in unless told not to.
    QQuickItem *open(const QString &mediaId, bool waitShown = true);
    // Searches the scene anew on each call, so polling it notices an item that appears or goes.
    // Pointers it returned must not be used once the view may have closed.
    QQuickItem *child(const char *name) const { return findItemBelow(m_view->contentItem(), QString::fromLatin1(name)); }
    MaximizedMediaViewState *state() const;
    // Another item of the same picture, for a test that deletes it.
    QString copyOf(const QString &mediaId)
    {
        // The copy keeps the s3Key, so it needs no object of its own, while the new id keeps a
        // deletion away from the original record. It has to be made before show(), which loads the
        // grid's media.
        MediaRecord copy = *m_fixture.service().state().media.byId(mediaId);
        copy.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
        return m_fixture.service().state().media.add(std::move(copy)).id;
    }
    // Null until the frame and its media area exist, so code that polls it has to test the result.
    ServerMediaGridModel *gridModel() const
    {
        QQuickItem *frame = m_view->rootObject()->property("frame").value<QQuickItem *>();
        QQuickItem *content = frame ? findItemBelow(frame, QStringLiteral("mediaArea")) : nullptr;
        return content ? content->property("model").value<ServerMediaGridModel *>() : nullptr;
    }
    ControlledGifImage *mainImage() const;
    void click(QQuickItem *item);
    void wheel(QQuickItem *item, QPointF at, int angle);
    void escape() { QTest::keyClick(m_view.get(), Qt::Key_Escape); }
    QString mediaPath(const QString &server, const QString &media) const
    {
        return QStringLiteral("/secure/servers/") + server + QStringLiteral("/media/") + media;
    }
    // Counts since the log was last cleared, which show() does at its end and some tests do again
    // midway.
    qsizetype requests(QByteArrayView method, const QString &path) const
    {
        return m_fixture.service().requestLog().count(method, path);
    }
    // A GET of the dashboard is how the tests recognise that the client reloaded the server.
    qsizetype dashboardGets(const QString &server) const
    {
        return requests("GET", QStringLiteral("/secure/servers/") + server + QStringLiteral("/dashboard"));
    }

    // Declared before m_view, so the service outlives the window that talks to it. It is mutable
    // because the const helpers above read the request log through it.
    mutable ServiceFixture m_fixture;
    std::unique_ptr<QQuickView> m_view;
    test_pictures::Ids m_mine;
    test_pictures::Ids m_theirs;
};

void TestMaximizedMediaView::initTestCase()
{
    m_fixture.start();
    const QString other = m_fixture.service().addUser(QStringLiteral("mira@corvalen.test"), QStringLiteral("mira"), QStringLiteral("correct horse"));
    const QString me = m_fixture.service().addUser(QStringLiteral("lin@corvalen.test"), QStringLiteral("lin"), QStringLiteral("correct horse"));
    m_fixture.signIn(QStringLiteral("lin@corvalen.test"), QStringLiteral("correct horse"));
    SampleMediaCache cache(m_fixture.homePath() + QStringLiteral("/pictures"));
    // The third argument is the creator and the list holds the other members. Swapping the two
    // users gives one server where the signed-in user may delete and one where that right is
    // missing.
    m_mine = test_pictures::addServer(m_fixture.service().state(), cache, me, {other});
    m_theirs = test_pictures::addServer(m_fixture.service().state(), cache, other, {me});
}

void TestMaximizedMediaView::init()
{
    m_fixture.service().faults().clear();
}

// Runs after a failed test too, so it relies on nothing the test did. Held answers are released
// first, because waiting for client work that still hangs on one could last forever. Full screen
// is a process-wide value and would carry over into the next test. The tracker is reached through
// the window's dashboard, so it is flushed before the window is destroyed.
void TestMaximizedMediaView::cleanup()
{
    m_fixture.service().releaseHeldAnswers();
    WindowLifecycleService::isFullScreenNotifier().setValue(false);
    // The window is null when a test failed before show() made one.
    if (m_view)
        awaitTask(serverFrameDashboard(*m_view)->newMediaTracker().flush());
    m_view.reset();
}

// Opens the media tab and returns once its media and the cookie header are there. Opening an item
// earlier would mix the tab's own loading into the counts and could start without the cookie.
void TestMaximizedMediaView::show(const QString &serverId)
{
    m_view = showServerFrame(serverId);
    QVERIFY(m_view);
    DashboardScreenState *dashboard = serverFrameDashboard(*m_view);
    dashboard->changeTab(1);
    QTRY_VERIFY(dashboard->selectedServer()->tabIndex() == 1 && dashboard->selectedServer()->hasTabMedia() && !dashboard->selectedServer()->mediaLoading());
    QTRY_VERIFY(!dashboard->selectedServer()->cookieHeader().isEmpty());
    // Cleared last, so what the log holds from here on was caused by the test's own steps.
    m_fixture.service().requestLog().clear();
}

// Returns null with a warning when a stage does not come within 30 s, so callers wrap the call in
// QVERIFY. With waitShown false it returns null as well, right after asking the grid to open the
// item, and that is no failure.
QQuickItem *TestMaximizedMediaView::open(const QString &mediaId, bool waitShown)
{
    // The grid takes the tab's media in a rebuild of its own.
    const auto holds = [this, &mediaId] {
        // The model is looked up on each poll, since it may not exist yet or may have been
        // replaced since the last one.
        ServerMediaGridModel *grid = gridModel();
        for (int row = 0; grid && row < grid->rowCount(); ++row) {
            if (grid->index(row).data(ServerMediaGridModel::MediaIdRole).toString() == mediaId)
                return true;
        }
        return false;
    };
    if (!QTest::qWaitFor(holds, 30000)) {
        qWarning("the grid does not show the item");
        return nullptr;
    }
    gridModel()->open(mediaId, m_view->contentItem());
    if (!waitShown)
        return nullptr;
    if (!QTest::qWaitFor([this] { return child("maximizedMediaView") != nullptr; }, 30000)) {
        qWarning("the view did not open");
        return nullptr;
    }
    QQuickItem *view = child("maximizedMediaView");
    // Shown once the route's fade has ended.
    QPointer<QQuickItem> route = view->parentItem()->parentItem();
    // The view can close while the fade is awaited. The guarded pointer then turns null and the
    // wait ends by its time-out instead of reading a deleted item.
    if (!QTest::qWaitFor([route] { return route && route->property("t").toReal() >= 1; }, 30000)) {
        qWarning("the view did not fade in");
        return nullptr;
    }
    return view;
}

// Null when no maximized view is open. The state is read from the view's "dialog" property, so its
// pointer is only good while the view stays open.
MaximizedMediaViewState *TestMaximizedMediaView::state() const
{
    QQuickItem *view = child("maximizedMediaView");
    return view ? view->property("dialog").value<MaximizedMediaViewState *>() : nullptr;
}

ControlledGifImage *TestMaximizedMediaView::mainImage() const
{
    QQuickItem *main = child("mainImage");
    return main ? main->findChild<ControlledGifImage *>() : nullptr;
}

// The click goes to the window at the item's centre, so whatever lies on top there receives it, as
// with a real pointer. The item must not be null.
void TestMaximizedMediaView::click(QQuickItem *item)
{
    QTest::mouseClick(m_view.get(), Qt::LeftButton, {}, centreOf(item));
}

// Takes a point in the item's own coordinates. An angle of 120 is one notch of an ordinary wheel.
// sendEvent() delivers synchronously, so the zoom state can be checked straight after the call.
void TestMaximizedMediaView::wheel(QQuickItem *item, QPointF at, int angle)
{
    const QPointF scene = item->mapToScene(at);
    QWheelEvent event(scene, m_view->mapToGlobal(scene), QPoint(), QPoint(0, angle), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QGuiApplication::sendEvent(m_view.get(), &event);
}

void TestMaximizedMediaView::openingAnImageFetchesItRecordsOneViewAndLoadsWithTheCookie()
{
    show(m_mine.server);
    const QString cookie = serverFrameDashboard(*m_view)->selectedServer()->cookieHeader();
    QVERIFY(open(m_mine.large));
    // Decoding the large picture can be slow, hence the limit of two minutes in place of the usual
    // five seconds.
    QTRY_VERIFY_WITH_TIMEOUT(mainImage() && mainImage()->status() == ControlledGifImage::Status::Ready, 120000);
    QCOMPARE(mainImage()->frameCount(), 1);
    // Recording a first view makes the client reload the dashboard once. Waiting for that reload
    // lets the two counts below be compared without polling.
    QTRY_COMPARE(dashboardGets(m_mine.server), 1);
    QCOMPARE(requests("GET", mediaPath(m_mine.server, m_mine.large)), 1);
    QCOMPARE(requests("POST", mediaPath(m_mine.server, m_mine.large) + QStringLiteral("/views")), 1);

    const QString objectPath = u'/' + state()->item().s3Key;
    const QList<LoggedRequest> cdn = m_fixture.service().requestLog().matching("GET", objectPath);
    QCOMPARE(cdn.size(), 1);
    QCOMPARE(QString::fromLatin1(cdn.first().header("cookie")), cookie);
    QVERIFY(!cdn.first().hasHeader("authorization"));
    // The picture goes into the folder named by CORVALEN_TEST_TMP, or into /tmp, for a person to
    // look at; the test does not check whether saving worked.
    m_view->grabWindow().save(QStringLiteral("%1/maximized-unzoomed.png").arg(qEnvironmentVariable("CORVALEN_TEST_TMP", QStringLiteral("/tmp"))));

    QQuickItem *box = child("imageBox");
    // Three notches at a point off the centre, so the zoom has to work around the pointer and not
    // merely around the middle of the box.
    wheel(box, QPointF(box->width() * 0.7, box->height() * 0.4), 120);
    wheel(box, QPointF(box->width() * 0.7, box->height() * 0.4), 120);
    wheel(box, QPointF(box->width() * 0.7, box->height() * 0.4), 120);
    QVERIFY(state()->imageViewer()->hasZoomModifications());
    // The minimap fades in, so its opacity is polled, while the zoom itself was there at once.
    QTRY_COMPARE(child("minimap")->opacity(), 1.0);
    QTRY_VERIFY(child("minimapMirror"));
    m_view->grabWindow().save(QStringLiteral("%1/maximized-zoomed.png").arg(qEnvironmentVariable("CORVALEN_TEST_TMP", QStringLiteral("/tmp"))));
    // Zooming fetched and decoded nothing more.
    QCOMPARE(m_fixture.service().requestLog().matching("GET", objectPath).size(), 1);
}

void TestMaximizedMediaView::aViewAlreadyCountedRefreshesNothing()
{
    // The creator of this server is the signed-in user, who is thus listed as a viewer before the
    // item is opened. The entry stays in the record for the tests that follow.
    m_fixture.service().state().media.byId(m_mine.portrait)->viewedBy.append(m_fixture.service().state().servers.byId(m_mine.server)->creatorId);
    show(m_mine.server);
    QVERIFY(open(m_mine.portrait));
    QTRY_COMPARE(requests("POST", mediaPath(m_mine.server, m_mine.portrait) + QStringLiteral("/views")), 1);
    QTRY_VERIFY_WITH_TIMEOUT(mainImage() && mainImage()->status() == ControlledGifImage::Status::Ready, 120000);
    // The portrait's box is laid out at 1:2.
    QQuickItem *box = child("imageBox");
    // A box 300 wide, for example, has to end up 600 high.
    QTRY_COMPARE(box->height(), box->width() * 2);
    // Checked last, once the POST has been logged and the picture is ready, which gives an
    // unwanted reload time to appear. The POST is sent in both cases; only a view that is new
    // leads to a reload.
    QCOMPARE(dashboardGets(m_mine.server), 0);
}

void TestMaximizedMediaView::refetchOfAGoneItemClosesTheView_data()
{
    QTest::addColumn<int>("status");
    QTest::newRow("404") << 404;
    QTest::newRow("403") << 403;
}

void TestMaximizedMediaView::refetchOfAGoneItemClosesTheView()
{
    QFETCH(int, status);
    show(m_mine.server);
    // Set before the item is opened, because the view asks for the item as soon as it opens. The
    // grid still shows the item, having loaded its list earlier.
    m_fixture.service().faults().failWith(mediaPath(m_mine.server, m_mine.noSize), status, R"({"message":"Gone."})");
    // The view may close again before it has faded in.
    open(m_mine.noSize, false);
    QTRY_VERIFY(child("maximizedMediaView"));
    // One request is enough for the verdict: neither status is tried again before the view closes.
    QTRY_COMPARE(requests("GET", mediaPath(m_mine.server, m_mine.noSize)), 1);
    QTRY_VERIFY(!child("maximizedMediaView"));
    // The grid still lists the item at this point, and the reload brings it up to date. More than
    // one reload is accepted here.
    QTRY_VERIFY(dashboardGets(m_mine.server) >= 1);
}

// Only 200 counts as a finished deletion. A 204 is a success code as well, yet the view stays open
// and nothing is reloaded.
void TestMaximizedMediaView::deletion_data()
{
    QTest::addColumn<int>("status");
    QTest::newRow("204 keeps the view") << 204;
    QTest::newRow("200 closes it") << 200;
}

void TestMaximizedMediaView::deletion()
{
    QFETCH(int, status);
    // Each row works on its own copy, so the portrait stays available to the other tests.
    const QString media = copyOf(m_mine.portrait);
    show(m_mine.server);
    QVERIFY(open(media));
    // The rule answers the next DELETE for this item in place of the service. The other row needs
    // no rule, since the service's own answer to a deletion is 200.
    if (status == 204) {
        FaultRule rule;
        rule.method = "DELETE";
        rule.path = mediaPath(m_mine.server, media);
        rule.status = 204;
        rule.times = 1;
        m_fixture.service().faults().add(rule);
    }
    QQuickItem *deleteButton = child("deleteButton");
    QVERIFY(deleteButton && deleteButton->isVisible());
    click(findItemBelow(deleteButton, QStringLiteral("buttonArea")));
    QVERIFY(state()->showDeleteConfirmation());
    QQuickItem *confirmation = child("deleteConfirmation");
    QQuickItem *yes = findItemBelow(confirmation, QStringLiteral("confirmButton"));
    // The confirmation fades in, so the click waits until it is practically opaque.
    QTRY_VERIFY(yes && yes->isVisible() && findItemBelow(confirmation, QStringLiteral("region"))->opacity() > 0.99);
    // Opening the item may have reloaded the dashboard already. With the log cleared here, the
    // counts below belong to the deletion alone.
    m_fixture.service().requestLog().clear();
    click(yes);
    // With 204 the confirmation closes and the busy flag drops, but the item is still regarded as
    // there. With 200 the view closes and exactly one reload takes the item out of the grid.
    if (status == 204) {
        QTRY_VERIFY(!state()->showDeleteConfirmation());
        QVERIFY(!state()->isDeletingMedia());
        QVERIFY(child("maximizedMediaView"));
        QCOMPARE(dashboardGets(m_mine.server), 0);
    } else {
        QTRY_VERIFY(!child("maximizedMediaView"));
        QTRY_COMPARE(dashboardGets(m_mine.server), 1);
    }
    QCOMPARE(requests("DELETE", mediaPath(m_mine.server, media)), 1);
}

void TestMaximizedMediaView::plainMemberSeesNoDelete()
{
    show(m_theirs.server);
    QVERIFY(open(m_theirs.portrait));
    // The button is still found in the scene and is only hidden, so this tests its visibility and
    // not its absence.
    QVERIFY(!child("deleteButton")->isVisible());
    QVERIFY(child("metadataButton")->isVisible());
    QQuickItem *icon = findItemBelow(child("metadataButton"), QStringLiteral("buttonIcon"));
    QVERIFY(icon && icon->isVisible());
    QCOMPARE(icon->property("source").toString(), QStringLiteral("assets/icons/brackets.svg"));
}

void TestMaximizedMediaView::escapeLeavesFullScreenThenWalksTheChain()
{
    show(m_mine.server);
    QVERIFY(open(m_mine.large));
    QTRY_VERIFY_WITH_TIMEOUT(mainImage() && mainImage()->status() == ControlledGifImage::Status::Ready, 120000);
    // Sets the value the application keeps for full screen without asking the window system, which
    // may not offer it where the tests run.
    WindowLifecycleService::isFullScreenNotifier().setValue(true);
    escape();
    QVERIFY(!WindowLifecycleService::isFullScreenNotifier().value());
    QVERIFY(child("maximizedMediaView"));

    QQuickItem *box = child("imageBox");
    // Zooming before the metadata page opens puts two things in Escape's way at once, so the order
    // in which they are undone can be seen.
    wheel(box, QPointF(box->width() / 2, box->height() / 2), 120);
    click(findItemBelow(child("metadataButton"), QStringLiteral("buttonArea")));
    QVERIFY(state()->isMetadataOpen());
    // The pages lie side by side with a gap of 10, so the second is reached by moving left by one
    // page and the gap: with a pager 500 wide, x ends at -510.
    QTRY_COMPARE(child("pages")->x(), -(child("pager")->width() + 10));
    QQuickItem *icon = findItemBelow(child("metadataButton"), QStringLiteral("buttonIcon"));
    QTRY_COMPARE(icon->property("colour").value<QColor>(), QColor(0x00, 0xAF, 0xEF));
    // One thing is undone per key press: first the metadata page, then the zoom, and last the
    // view. After this first one the zoom must still be there.
    escape();
    QVERIFY(!state()->isMetadataOpen());
    QVERIFY(state()->imageViewer()->hasZoomModifications());
    escape();
    QVERIFY(!state()->imageViewer()->hasZoomModifications());
    QTRY_COMPARE(child("minimap")->opacity(), 0.0);
    QVERIFY(child("maximizedMediaView"));
    escape();
    QTRY_VERIFY(!child("maximizedMediaView"));
}

void TestMaximizedMediaView::minimapShowsOnZoomHidesLaterAndStaysWhileHovered()
{
    show(m_mine.server);
    QVERIFY(open(m_mine.portrait));
    QTRY_VERIFY_WITH_TIMEOUT(mainImage() && mainImage()->status() == ControlledGifImage::Status::Ready, 120000);
    ServerMediaImageViewerState *viewer = state()->imageViewer();
    TestClock clock;
    QQuickItem *box = child("imageBox");
    // The pointer is parked in the box's corner, away from the minimap, since hovering the minimap
    // would keep it open.
    QTest::mouseMove(m_view.get(), box->mapToScene(QPointF(20, 20)).toPoint());
    wheel(box, QPointF(20, 20), 120);
    QVERIFY(viewer->previewShown());
    // The hide delay has run out by 1100 ms after the last wheel notch.
    clock.advance(1100ms);
    QVERIFY(!viewer->previewShown());
    QQuickItem *minimap = child("minimap");
    QTest::mouseMove(m_view.get(), centreOf(minimap));
    QTRY_VERIFY(viewer->previewShown());
    // Nearly three times the delay that hid it before, so only the hovering can be holding it
    // open.
    clock.advance(3s);
    QVERIFY(viewer->previewShown());
    QTest::mouseMove(m_view.get(), box->mapToScene(QPointF(20, 20)).toPoint());
    // Leaving the minimap is noticed through the event loop. If the clock were advanced before the
    // hiding was scheduled, the time would pass without effect.
    QTRY_VERIFY(viewer->previewHideScheduled());
    clock.advance(1100ms);
    QVERIFY(!viewer->previewShown());
}

// The ids are filled in by initTestCase(), which Qt Test runs before it asks for the data rows.
void TestMaximizedMediaView::brokenPicturesShowTheErrorLineAndClose_data()
{
    QTest::addColumn<QString>("media");
    QTest::newRow("0 x 0 PNG") << m_mine.zeroPng;
    // 900 million pixels, which at four bytes each would take about 3.6 GB once decoded, so the
    // picture has to be turned down and not drawn.
    QTest::newRow("30000 x 30000 PNG") << m_mine.hugePng;
    QTest::newRow("missing object") << m_mine.missingObject;
    QTest::newRow("not a picture") << m_mine.binary;
    // Not the part the decoder could make of it with the rest left grey.
    QTest::newRow("truncated JPEG") << m_mine.truncatedJpeg;
}

void TestMaximizedMediaView::brokenPicturesShowTheErrorLineAndClose()
{
    QFETCH(QString, media);
    show(m_mine.server);
    QVERIFY(open(media));
    QTRY_VERIFY(child("imageError") && child("imageError")->isVisible());
    QCOMPARE(child("imageError")->property("text").toString(), QStringLiteral("This image could not be shown."));
    QVERIFY(child("fallbackImage"));
    // The main image may be gone altogether or still exist without being ready; both count as not
    // shown.
    QVERIFY(!mainImage() || mainImage()->status() != ControlledGifImage::Status::Ready);
    // The first load and the one fallback at most, which may take its bytes from the cache.
    const QString objectPath = u'/' + state()->item().s3Key;
    QVERIFY(m_fixture.service().requestLog().matching("GET", objectPath).size() <= 2);
    escape();
    QTRY_VERIFY(!child("maximizedMediaView"));
}

void TestMaximizedMediaView::commentsPageShowsTheItemAndSendsAComment()
{
    MediaRecord *record = m_fixture.service().state().media.byId(m_mine.portrait);
    const QString me = m_fixture.service().state().servers.byId(m_mine.server)->creatorId;
    // The record is changed before show(), so the client's first fetch already brings the new
    // texts. Removing the description gives the placeholder, and replacing the comments fixes
    // their number at one, whatever an earlier test left.
    record->title = QStringLiteral("<b>bold?</b> <img src=\"https://example.invalid/x.png\">");
    record->description.reset();
    Comment comment;
    comment.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    comment.createdBy = me;
    comment.creationDate = wire_time::now();
    comment.content = QStringLiteral("<i>first</i>");
    record->comments = {comment};
    show(m_mine.server);
    QVERIFY(open(m_mine.portrait));
    QTRY_COMPARE(state()->comments().size(), 1);

    // Markup in the service's texts shows as it stands and fetches nothing.
    QCOMPARE(child("mediaTitle")->property("text").toString(), record->title);
    // With any format but plain text, the b tag would turn into bold type and the img tag into a
    // fetch.
    QCOMPARE(child("mediaTitle")->property("textFormat").toInt(), int(Qt::PlainText));
    QCOMPARE(child("descriptionText")->property("text").toString(), QStringLiteral("No description..."));
    QVERIFY(!child("descriptionOptions")->isVisible());
    QTRY_COMPARE(child("commentsHeader")->property("text").toString(), QStringLiteral("Comments \u2014 1"));
    QVERIFY(child("viewsText")->property("text").toString().endsWith(QStringLiteral(" \u2014 ")));
    QVERIFY(child("commentList")->property("count").toInt() == 1);
    QCOMPARE(m_fixture.service().requestLog().matching("GET", QStringLiteral("/x.png")).size(), 0);
    m_view->grabWindow().save(QStringLiteral("%1/maximized-comments.png").arg(qEnvironmentVariable("CORVALEN_TEST_TMP", QStringLiteral("/tmp"))));

    // The new-comment box does not take focus by itself; typed text goes out trimmed on Enter.
    QQuickItem *field = child("commentField");
    QVERIFY(!field->hasActiveFocus());
    click(field);
    QTRY_VERIFY(field->hasActiveFocus());
    m_fixture.service().requestLog().clear();
    // Typed key by key, leading and trailing spaces included, so that the trimming is done by the
    // client.
    for (const QChar c : QStringLiteral("  hello "))
        QTest::keyClick(m_view.get(), c.toLatin1());
    QTest::keyClick(m_view.get(), Qt::Key_Return);
    QTRY_COMPARE(state()->comments().size(), 2);
    // The dashboard reload is the last of the four requests compared below. Once it has been
    // logged, the sequence is complete.
    QTRY_COMPARE(dashboardGets(m_mine.server), 1);
    const QString comments = mediaPath(m_mine.server, m_mine.portrait) + QStringLiteral("/comments");
    QStringList order;
    for (const LoggedRequest &entry : m_fixture.service().requestLog().entries()) {
        // Requests to the CDN and other paths can fall anywhere in between, so only the server
        // paths count towards the order.
        if (entry.path.startsWith(QStringLiteral("/secure/servers/")))
            order.append(QString::fromLatin1(entry.method) + u' ' + entry.path);
    }
    // The comment is stored first, then the comment list, the item and the dashboard are fetched
    // in that order. Only the first four are compared, so later requests do no harm.
    QCOMPARE(order.mid(0, 4), (QStringList{QStringLiteral("POST ") + comments, QStringLiteral("GET ") + comments,
                                           QStringLiteral("GET ") + mediaPath(m_mine.server, m_mine.portrait),
                                           QStringLiteral("GET /secure/servers/") + m_mine.server + QStringLiteral("/dashboard")}));
    QCOMPARE(m_fixture.service().requestLog().matching("POST", comments).first().body, QByteArray(R"({"content":"hello"})"));
    QTRY_COMPARE(child("commentsHeader")->property("text").toString(), QStringLiteral("Comments \u2014 2"));
    // The box is emptied once the comment is sent, ready for the next one.
    QCOMPARE(state()->commentController()->text(), QString());
    // Escape in the box is not the box's: it walks the view's chain and closes the view.
    QVERIFY(field->hasActiveFocus());
    escape();
    QTRY_VERIFY(!child("maximizedMediaView"));
}

void TestMaximizedMediaView::pageMenusStayOneAtATimeAndEscapeClosesThem()
{
    MediaRecord *record = m_fixture.service().state().media.byId(m_mine.large);
    // The outer spaces and the markup have to come through unchanged, since the text is shown as
    // stored.
    record->description = QStringLiteral("  A description with <b>markup</b>  ");
    show(m_mine.server);
    QVERIFY(open(m_mine.large));
    QQuickItem *box = child("descriptionBox");
    QTRY_COMPARE(child("descriptionText")->property("text").toString(), *record->description);
    QQuickItem *options = child("descriptionOptions");
    QVERIFY(options->isVisible());
    // Visible with an opacity of 0 means that the button takes part in the layout and can receive
    // input, but is not drawn until something raises its opacity.
    QCOMPARE(options->opacity(), 0.0);

    // A right click in the left three quarters opens the menu to the right of the pointer.
    const QPoint left = box->mapToScene(QPointF(20, 60)).toPoint();
    QTest::mouseClick(m_view.get(), Qt::RightButton, {}, left);
    QTRY_VERIFY(child("descriptionMenu"));
    // The tolerance of one pixel covers the rounding of the scene position to whole pixels.
    QVERIFY(child("descriptionMenu")->mapToScene(QPointF()).x() >= left.x() - 1);
    QVERIFY(state()->hasOpenMenu());

    // A click outside closes it without reaching what lies below; the next one opens the
    // all-comments menu, anchored by its right edge.
    QQuickItem *allOptions = child("allCommentsOptions");
    const QPoint at = allOptions->mapToScene(QPointF(8, 8)).toPoint();
    // The same point is clicked twice. The first click only closes the open menu, so the button
    // below it must not react; the second finds nothing in its way.
    QTest::mouseClick(m_view.get(), Qt::LeftButton, {}, at);
    QTRY_VERIFY(!child("descriptionMenu"));
    QVERIFY(!child("allCommentsMenu"));
    QVERIFY(!state()->hasOpenMenu());
    QTest::mousePress(m_view.get(), Qt::LeftButton, {}, at);
    QTest::mouseRelease(m_view.get(), Qt::LeftButton, {}, at);
    QTRY_VERIFY(child("allCommentsMenu"));
    QQuickItem *menu = child("allCommentsMenu");
    // The menu's right edge sits at the pointer, give or take one pixel of rounding, so the menu
    // extends to the left.
    QVERIFY(qAbs(menu->mapToScene(QPointF(menu->width(), 0)).x() - at.x()) <= 1);
    m_view->grabWindow().save(QStringLiteral("%1/maximized-comments-menu.png").arg(qEnvironmentVariable("CORVALEN_TEST_TMP", QStringLiteral("/tmp"))));

    // A right click passes the barrier on: the description menu replaces the open one, and
    // further right than three quarters it opens to the left.
    const QPoint right = box->mapToScene(QPointF(box->width() - 10, 60)).toPoint();
    // In a box 400 wide this point is at 390, well past the limit of 300, where the earlier one at
    // 20 was far below it.
    QTest::mouseClick(m_view.get(), Qt::RightButton, {}, right);
    QTRY_VERIFY(child("descriptionMenu"));
    // Only one menu is open at a time: the new one has taken the place of the old without a click
    // in between.
    QVERIFY(!child("allCommentsMenu"));
    QVERIFY(child("descriptionMenu")->mapToScene(QPointF(child("descriptionMenu")->width(), 0)).x() <= right.x() + 1);

    // Escape closes the menu first, then the view.
    escape();
    QTRY_VERIFY(!child("descriptionMenu"));
    QVERIFY(child("maximizedMediaView"));
    QVERIFY(!state()->hasOpenMenu());
    escape();
    QTRY_VERIFY(!child("maximizedMediaView"));
}

void TestMaximizedMediaView::metadataPageShowsThePropertiesAndTheMapLiterally()
{
    MediaRecord *record = m_fixture.service().state().media.byId(m_mine.portrait);
    // The keys are in no alphabetical order and the numbers are of several kinds, so the page has
    // to keep both the order and the notation of the values.
    record->metadata = Json::parse(R"({"format":{"duration":"12.5","ratio":30.0,"tiny":1e-7},"short":[1,2.5,true],)"
                                   R"("note":"<img src=\"https://example.invalid/m.png\"> <b>bold</b>","none":null})");
    record->fileSizeBytes = 123456;
    record->contentType = QStringLiteral("image/jpeg");
    show(m_mine.server);
    QVERIFY(open(m_mine.portrait));
    click(findItemBelow(child("metadataButton"), QStringLiteral("buttonArea")));
    QTRY_COMPARE(child("pages")->x(), -(child("pager")->width() + 10));
    QQuickItem *page = child("metadataPage");
    // The page lies exactly over the pager once it has slid in.
    QTRY_COMPARE(page->mapToItem(child("pager"), QPointF()).x(), 0.0);
    QCOMPARE(child("fileTypePill")->property("label").toString(), QStringLiteral("JPG"));
    // 123456 / 1024 is 120.5625, shown rounded to one decimal.
    QCOMPARE(child("fileSize")->property("text").toString(), QStringLiteral("120.6 KB"));
    // The exact size may not be in the scene at this moment, in which case the text is taken from
    // the state.
    QCOMPARE(child("exactSize") ? child("exactSize")->property("text").toString() : state()->metadataView()->exactSizeText(),
             QStringLiteral("123456 bytes"));
    QCOMPARE(child("originalFilename")->property("text").toString(), state()->item().originalFilenameDisplay());
    QQuickItem *lines = child("metadataLines");
    QTRY_VERIFY(lines->property("count").toInt() > 8);
    // Counting from 0: the opening brace, "format" with its three values and closing brace as 1 to
    // 5, then "short" as 6. An array of plain values stays on one line, so the whole text has ten
    // lines.
    QCOMPARE(state()->metadataView()->lines()->linePlain(6), QStringLiteral("  \"short\": [ 1, 2.5, true ],"));
    QVERIFY(state()->metadataView()->allText().contains(QStringLiteral("<img src=\"https://example.invalid/m.png\">")));
    m_view->grabWindow().save(QStringLiteral("%1/maximized-metadata.png").arg(qEnvironmentVariable("CORVALEN_TEST_TMP", QStringLiteral("/tmp"))));
    // The markup is text: nothing was fetched for it.
    QCOMPARE(m_fixture.service().requestLog().matching("GET", QStringLiteral("/m.png")).size(), 0);

    // A right click at 80 % of the page's width opens the menu to the left, at 50 % to the right.
    QQuickItem *box = child("jsonBox");
    const QPoint far = page->mapToScene(QPointF(page->width() * 0.8 - 10, box->y() + 30)).toPoint();
    QTest::mouseClick(m_view.get(), Qt::RightButton, {}, far);
    QTRY_VERIFY(child("metadataMenu"));
    QQuickItem *menu = child("metadataMenu");
    QVERIFY(qAbs(menu->mapToScene(QPointF(menu->width(), 0)).x() - far.x()) <= 1);
    QVERIFY(state()->hasOpenMenu());
    m_view->grabWindow().save(QStringLiteral("%1/maximized-metadata-menu.png").arg(qEnvironmentVariable("CORVALEN_TEST_TMP", QStringLiteral("/tmp"))));
    const QPoint mid = page->mapToScene(QPointF(page->width() * 0.5, box->y() + 30)).toPoint();
    QTest::mouseClick(m_view.get(), Qt::RightButton, {}, mid);
    // A menu is still open, so the mere presence of one would prove nothing. Comparing with the
    // former pointer shows that a new one replaced it.
    QTRY_VERIFY(child("metadataMenu") && child("metadataMenu") != menu);
    QTRY_VERIFY(qAbs(child("metadataMenu")->mapToScene(QPointF()).x() - mid.x()) <= 1);

    // "Copy" puts the export on the clipboard and shows "Copied".
    QQuickItem *copyRow = findItemBelow(child("metadataMenu"), QStringLiteral("menuRow0"));
    QVERIFY(copyRow);
    click(copyRow);
    QTRY_VERIFY(!child("metadataMenu"));
    QVERIFY(!state()->hasOpenMenu());
    // The clipboard gets the export form of the metadata, which is UTF-8 bytes, and is polled
    // because it may be filled after the menu has closed.
    QTRY_COMPARE(QGuiApplication::clipboard()->text(), QString::fromUtf8(state()->metadataView()->exportText()));
    QTRY_VERIFY(child("metadataNotice"));
    QCOMPARE(child("metadataNotice")->property("text").toString(), QStringLiteral("Copied"));

    // Escape: the page first, then the view.
    escape();
    QVERIFY(!state()->isMetadataOpen());
    escape();
    QTRY_VERIFY(!child("maximizedMediaView"));
}

// The JSON is drawn a line at a time, each line its own text; the mouse still selects across
// lines, on past the ones drawn at the press while a drag beyond the box scrolls, and copies that.
void TestMaximizedMediaView::metadataSelectionRunsAcrossLinesAndCopies()
{
    MediaRecord *record = m_fixture.service().state().media.byId(m_mine.portrait);
    Json readings = Json::array();
    // Each reading takes four lines: two braces and two values. 150 of them make 600, and the
    // outer braces, the device and the array's two brackets bring the total to 605, far more than
    // the box can show.
    for (int i = 0; i < 150; ++i)
        readings.push_back(Json{{"at", i}, {"value", "reading " + std::to_string(i)}});
    record->metadata = Json{{"device", "probe"}, {"readings", readings}};
    show(m_mine.server);
    QVERIFY(open(m_mine.portrait));
    click(findItemBelow(child("metadataButton"), QStringLiteral("buttonArea")));
    QTRY_COMPARE(child("metadataPage")->mapToItem(child("pager"), QPointF()).x(), 0.0);
    auto *lines = qobject_cast<QQuickItem *>(child("metadataLines"));
    QVERIFY(lines);
    MetadataLinesModel *model = state()->metadataView()->lines();
    QTRY_VERIFY(lines->property("count").toInt() > 600);
    // The list makes items only for the rows near its visible part, so this returns null for the
    // others. It goes through the meta-object because the list view has no public C++ class.
    const auto line = [&](int index) {
        QQuickItem *item = nullptr;
        QMetaObject::invokeMethod(lines, "itemAtIndex", Q_RETURN_ARG(QQuickItem *, item), Q_ARG(int, index));
        return item;
    };
    QTRY_VERIFY(line(5));
    // Gives the window position of a point halfway down the given row. The row must be drawn at
    // that moment, as the item is used unchecked.
    const auto at = [&](int index, qreal x) {
        QQuickItem *item = line(index);
        return item->mapToScene(QPointF(x, item->height() / 2)).toPoint();
    };
    // The clipboard is emptied first, so an empty result means that nothing was copied and not
    // that older text is still there.
    const auto copy = [&] {
        QGuiApplication::clipboard()->clear();
        QTest::keyClick(m_view.get(), Qt::Key_C, Qt::ControlModifier);
        return QGuiApplication::clipboard()->text();
    };

    // From inside line 1 to inside line 4: the end of 1, lines 2 and 3 whole, the start of 4.
    QTest::mousePress(m_view.get(), Qt::LeftButton, {}, at(1, 30));
    // The pointer passes through a line in between, as a drag does, before it reaches the last
    // one.
    QTest::mouseMove(m_view.get(), at(3, 60));
    QTest::mouseMove(m_view.get(), at(4, 40));
    QTest::mouseRelease(m_view.get(), Qt::LeftButton, {}, at(4, 40));
    const QString selected = copy();
    const QStringList parts = selected.split(u'\n');
    QCOMPARE(parts.size(), 4);
    // The first part has to be a real piece of its line: not empty, at the end of it, and shorter
    // than the whole. The last part is held to the same rule at the start of its line.
    QVERIFY(!parts[0].isEmpty() && model->linePlain(1).endsWith(parts[0]) && parts[0] != model->linePlain(1));
    QCOMPARE(parts[1], model->linePlain(2));
    QCOMPARE(parts[2], model->linePlain(3));
    QVERIFY(!parts[3].isEmpty() && model->linePlain(4).startsWith(parts[3]) && parts[3] != model->linePlain(4));
    // Each drawn line shows its own part of it.
    QCOMPARE(line(2)->property("selectedText").toString(), model->linePlain(2));
    QCOMPARE(line(4)->property("selectedText").toString(), parts[3]);
    QCOMPARE(line(5)->property("selectedText").toString(), QString());
    m_view->grabWindow().save(QStringLiteral("%1/maximized-metadata-selection.png").arg(qEnvironmentVariable("CORVALEN_TEST_TMP", QStringLiteral("/tmp"))));

    // A click alone leaves nothing selected.
    QTest::mouseClick(m_view.get(), Qt::LeftButton, {}, at(2, 30));
    // Ctrl+C with nothing selected leaves the cleared clipboard alone, so the copy comes back
    // empty.
    QCOMPARE(copy(), QString());
    QCOMPARE(line(2)->property("selectedText").toString(), QString());

    // From the very start, dragged below the box and held there: the list scrolls to its end and
    // the selection with it, through lines that had no text at the press.
    const int count = lines->property("count").toInt();
    QQuickItem *first = line(0);
    QVERIFY(first);
    // The left edge of the first line is position 0, so a selection drawn to the end must equal
    // the complete text.
    QTest::mousePress(m_view.get(), Qt::LeftButton, {}, first->mapToScene(QPointF(0, 1)).toPoint());
    const QPoint below = lines->mapToScene(QPointF(lines->width() / 2, lines->height() + 100)).toPoint();
    // A single move and no more: the scrolling has to go on by itself while the button is held
    // below the box.
    QTest::mouseMove(m_view.get(), below);
    // Both are awaited, since the list can reach its last row before the selection has been
    // extended to the end of the text.
    QTRY_VERIFY_WITH_TIMEOUT(line(count - 1) && model->selectionEnd() == model->plainText().size(), 30000);
    QQuickItem *last = line(count - 1);
    QCOMPARE(last->property("selectedText").toString(), model->linePlain(count - 1));
    QTest::mouseRelease(m_view.get(), Qt::LeftButton, {}, below);
    // Most of the 605 lines have no item at this moment, so the copied text has to come from the
    // model and not from what is drawn.
    QCOMPARE(copy(), model->plainText());

    // Scrolled back, a line made again shows its part of the selection.
    QMetaObject::invokeMethod(lines, "positionViewAtBeginning");
    QTRY_VERIFY(line(3) && line(3)->property("selectedText").toString() == model->linePlain(3));

    // Escape from the selected text walks the view's chain: the page closes, the view stays.
    QVERIFY(child("metadataSelector")->hasActiveFocus());
    escape();
    QVERIFY(child("maximizedMediaView") && state());
    QTRY_VERIFY(!state()->isMetadataOpen());
}

void TestMaximizedMediaView::downloadShowsItsRingTooltipAndResult()
{
    QTemporaryDir folder;
    const QString target = folder.filePath(QStringLiteral("saved.png"));
    SaveDialog::setHandler([target](SaveDialogRequest request) -> QCoro::Task<std::optional<QString>> {
        co_return request.title == u"Download Media" ? std::optional<QString>(target) : std::nullopt;
    });
    // An item of its own object, which no cache holds: its picture's fetch is the first GET.
    MediaRecord copy = *m_fixture.service().state().media.byId(m_mine.portrait);
    // The new key matters as much as the new id: under the portrait's key the picture might come
    // from a cache, and the GETs counted below would no longer add up.
    copy.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    copy.s3Key = copy.s3Key + QStringLiteral("-download.png");
    copy.thumbnailS3Key.reset();
    // Noise, so the file is large enough to arrive in many pieces.
    QImage picture(400, 600, QImage::Format_RGB32);
    // The seed is fixed, so the picture is the same on each run. Random pixels hardly compress:
    // 400 x 600 with three bytes of colour are 720000 bytes, and the PNG stays near that.
    QRandomGenerator noise(39);
    // Filled row by row, because QImage hands out its memory per scan line. In this format a pixel
    // is one 32-bit word, so a row takes width() of them.
    for (int y = 0; y < picture.height(); ++y)
        noise.fillRange(reinterpret_cast<quint32 *>(picture.scanLine(y)), picture.width());
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    // Has to be the true size of the object, because the view shows this value as the download's
    // total before the CDN has answered.
    copy.fileSizeBytes = png.size();
    m_fixture.service().state().blobs.put(copy.s3Key, png, "image/png");
    const QString media = m_fixture.service().state().media.add(std::move(copy)).id;
    show(m_mine.server);
    QVERIFY(open(media));
    // The picture's own fetch is over before the CDN is told to stall.
    QTRY_VERIFY_WITH_TIMEOUT(mainImage() && mainImage()->status() == ControlledGifImage::Status::Ready, 120000);
    QQuickItem *button = child("downloadButton");
    QVERIFY(button && button->isVisible());
    // Hovered while idle: "Download" and the size.
    QTest::mouseMove(m_view.get(), button->mapToScene(QPointF(15, 15)).toPoint());
    QTRY_VERIFY(child("downloadSize"));
    QCOMPARE(child("downloadSize")->property("text").toString(), state()->itemSizeText());

    // The CDN holds its answer, so the transfer stays under way.
    const QString objectPath = u'/' + state()->item().s3Key;
    const qint64 objectSize = m_fixture.service().state().blobs.get(state()->item().s3Key)->size();
    // The picture's own fetch is in the log already, so the download is recognised as one GET more
    // than this.
    const qsizetype fetched = m_fixture.service().requestLog().count("GET", objectPath);
    // Holds one answer only. Set any earlier, it would catch the fetch of the picture instead of
    // the download.
    m_fixture.service().faults().hold(objectPath, 1);
    click(findItemBelow(button, QStringLiteral("buttonArea")));
    QTRY_COMPARE(m_fixture.service().requestLog().count("GET", objectPath), fetched + 1);
    QTRY_VERIFY(state()->isDownloading());
    QTRY_VERIFY(child("downloadRing"));
    // No response header has arrived yet, so the total can only come from the item's record.
    QCOMPARE(state()->downloadTotal(), objectSize);
    // Two different points, so that the pointer really moves over the button after the click.
    QTest::mouseMove(m_view.get(), button->mapToScene(QPointF(14, 14)).toPoint());
    QTest::mouseMove(m_view.get(), button->mapToScene(QPointF(15, 15)).toPoint());
    QTRY_VERIFY(child("downloadProgressTooltip"));
    m_view->grabWindow().save(QStringLiteral("%1/maximized-download-running.png").arg(qEnvironmentVariable("CORVALEN_TEST_TMP", QStringLiteral("/tmp"))));
    // A click while it runs does nothing; closing the view cancels it and leaves no file.
    click(findItemBelow(button, QStringLiteral("buttonArea")));
    escape();
    QTRY_VERIFY(!child("maximizedMediaView"));
    // Hidden files are listed too, so a leftover temporary file would be noticed. The list is
    // polled because the cancelled transfer may end after the view is gone.
    QTRY_COMPARE(QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());

    // A whole transfer shows "Downloaded" above the button.
    QVERIFY(open(media));
    // The hold was for one answer and has been used up, so this transfer runs through to its end.
    click(findItemBelow(child("downloadButton"), QStringLiteral("buttonArea")));
    QTRY_VERIFY(child("downloadResultText"));
    QCOMPARE(child("downloadResultText")->property("text").toString(), QStringLiteral("Downloaded"));
    QCOMPARE(QFile(target).size(), objectSize);
    m_view->grabWindow().save(QStringLiteral("%1/maximized-download-done.png").arg(qEnvironmentVariable("CORVALEN_TEST_TMP", QStringLiteral("/tmp"))));
    // The handler is shared by the whole process, so it must not outlast the folder it points
    // into.
    SaveDialog::setHandler({});
    escape();
    QTRY_VERIFY(!child("maximizedMediaView"));
}

// As the test class is defined in this .cpp, the moc output is included below it.
QTEST_MAIN(TestMaximizedMediaView)
#include "tst_maximized_media_view.moc"
