/*
 * Exercises the image viewer's state object directly, with a steerable clock for the minimap's
 * timing and a local service for the view records. The viewer() helper builds a state with fixed
 * space and a callback that counts refreshes in m_refreshes. Timing tests use an item without an
 * id, so no request mixes in; recording tests add a real record first and then check the log and
 * the counter. The counter, the faults and the log are reset before each test.
 */
#include <QSignalSpy>
#include <QTest>
#include <QUuid>

#include <memory>

#include "features/dashboard/widgets/server_content/media/maximized/image_viewer/server_media_image_viewer_state.h"
#include "support/service_fixture.h"
#include "support/test_clock.h"

using namespace std::chrono_literals;

// The viewer's state without a window: the minimap's visibility over time, the reset, and the
// one view record per item against the local service.
class TestServerMediaImageViewerState : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();

    void minimapShowsWithEachChangeAndHidesASecondLater();
    void minimapStaysWhileHoveredOrPressed();
    void resetHidesTheMinimapAtOnce();
    void scaleJustAboveOneIsZoomedButNotAModification();
    void viewRecordRefreshesOnlyWhenCounted_data();
    void viewRecordRefreshesOnlyWhenCounted();
    void sameItemKeepsTheZoomAnotherStartsOver();
    void answerAfterTheViewerWentStillReachesTheDashboard();

private:
    ServerMediaItem addItem();
    // An item without an id, which records no view, laid out at 2:1 by its metadata.
    static ServerMediaItem unrecorded()
    {
        ServerMediaItem item;
        // One side is a string and the other a number, so the layout check in the first test
        // covers both forms.
        item.metadataJson = QByteArray(R"({"width":"1000","height":500})");
        return item;
    }
    std::unique_ptr<ServerMediaImageViewerState> viewer(const ServerMediaItem &item);
    QString viewsPath(const QString &mediaId) const
    {
        return QStringLiteral("/secure/servers/") + m_server + QStringLiteral("/media/") + mediaId + QStringLiteral("/views");
    }

    ServiceFixture m_fixture;
    QString m_server;
    QString m_me;
    // Counted on the test object and not on the viewer, so the callback stays valid after a viewer
    // has been destroyed.
    int m_refreshes = 0;
};

void TestServerMediaImageViewerState::initTestCase()
{
    m_fixture.start();
    m_server = m_fixture.signInOwnerOf(QStringLiteral("Viewing Room"));
    m_me = m_fixture.service().state().servers.byId(m_server)->creatorId;
}

void TestServerMediaImageViewerState::init()
{
    m_refreshes = 0;
    m_fixture.service().faults().clear();
    m_fixture.service().requestLog().clear();
}

// Adds a record to the service and returns an item with the same id and storage key, so that a
// view posted for the item finds its record.
ServerMediaItem TestServerMediaImageViewerState::addItem()
{
    MediaRecord media;
    media.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    media.serverId = m_server;
    media.createdBy = m_me;
    media.title = QStringLiteral("Picture");
    media.contentType = QStringLiteral("image/png");
    media.mediaContext = QStringLiteral("server-image");
    media.status = MediaRecord::Status::Ready;
    media.s3Key = QStringLiteral("media/server/") + m_server + u'/' + media.id + QStringLiteral("/picture.png");
    // The record is moved into the store, so its id is read from the stored one.
    const QString id = m_fixture.service().state().media.add(std::move(media)).id;
    ServerMediaItem item;
    item.id = id;
    item.s3Key = QStringLiteral("media/server/") + m_server + u'/' + id + QStringLiteral("/picture.png");
    item.metadataJson = QByteArray(R"({"width":1000,"height":500})");
    return item;
}

std::unique_ptr<ServerMediaImageViewerState> TestServerMediaImageViewerState::viewer(const ServerMediaItem &item)
{
    auto state = std::make_unique<ServerMediaImageViewerState>(item, QStringLiteral("CloudFront-Policy=p"), m_server,
                                                               RecordServerMediaViewService(ApiRequestService()),
                                                               [this] { ++m_refreshes; });
    // In a space of 1000 × 800 an image of 2:1 is fitted to 1000 × 500, the box that the pointer
    // positions in these tests refer to.
    state->setSpace({1000, 800});
    return state;
}

void TestServerMediaImageViewerState::minimapShowsWithEachChangeAndHidesASecondLater()
{
    // Time passes only through advance(), so the limits can be tested to the millisecond. The
    // clock is declared first and so outlives the viewer.
    TestClock clock;
    const auto state = viewer(unrecorded());
    QCOMPARE(QSizeF(state->fittedWidth(), state->fittedHeight()), QSizeF(1000, 500));
    QVERIFY(!state->previewShown());
    state->onPointerSignal(-120, 500, 250);
    QVERIFY(state->previewShown());
    clock.advance(999ms);
    QVERIFY(state->previewShown());
    clock.advance(1ms);
    QVERIFY(!state->previewShown());
    // A pan shows it again and starts the second over.
    state->pan(-10, -10);
    QVERIFY(state->previewShown());
    clock.advance(600ms);
    state->pan(-10, -10);
    // Now 1.2 s after the first pan but only 0.6 s after the second; the remaining 400 ms complete
    // the second's full second.
    clock.advance(600ms);
    QVERIFY(state->previewShown());
    clock.advance(400ms);
    QVERIFY(!state->previewShown());
    // Hidden but zoomed, the pointer on the minimap brings it back.
    state->onPreviewEnter();
    QVERIFY(state->previewShown());
}

void TestServerMediaImageViewerState::minimapStaysWhileHoveredOrPressed()
{
    TestClock clock;
    const auto state = viewer(unrecorded());
    state->onPointerSignal(-120, 0, 0);
    state->onPreviewEnter();
    // Hovering suspends the hiding altogether, well beyond the usual second.
    clock.advance(3s);
    QVERIFY(state->previewShown());
    state->onPreviewExit();
    clock.advance(1s);
    QVERIFY(!state->previewShown());

    // A drag that leaves the minimap keeps it until released.
    state->previewPress(75, 37.5);
    QVERIFY(state->previewShown());
    // One wheel step gave a scale of 1.1. The minimap's centre is 500 * 1.1 = 550 in the scaled
    // image, and centring it in the box needs 500 - 550 = -50.
    QCOMPARE(state->tx(), -50.0);
    state->onPreviewExit();
    clock.advance(3s);
    QVERIFY(state->previewShown());
    state->previewRelease();
    // The second runs from the release, not from the moment the pointer left the minimap.
    clock.advance(999ms);
    QVERIFY(state->previewShown());
    clock.advance(1ms);
    QVERIFY(!state->previewShown());
}

void TestServerMediaImageViewerState::resetHidesTheMinimapAtOnce()
{
    TestClock clock;
    const auto state = viewer(unrecorded());
    state->onPointerSignal(-120, 1000, 500);
    state->onPointerSignal(-120, 1000, 500);
    QVERIFY(state->hasZoomModifications());
    QVERIFY(state->previewHideScheduled());
    state->resetZoom();
    QVERIFY(!state->previewShown());
    QVERIFY(!state->previewHideScheduled());
    QCOMPARE(state->transform(), ZoomTransform{});
    // The scheduled hide must be cancelled and not just ignored, so no timer is left on the clock.
    QCOMPARE(clock.pendingCount(), 0);
}

void TestServerMediaImageViewerState::scaleJustAboveOneIsZoomedButNotAModification()
{
    TestClock clock;
    const auto state = viewer(unrecorded());
    // Ten steps up and nine down about the origin leave a scale of about 1.00487, between the two
    // thresholds checked below.
    for (int i = 0; i < 10; ++i)
        state->onPointerSignal(-120, 0, 0);
    for (int i = 0; i < 9; ++i)
        state->onPointerSignal(120, 0, 0);
    QVERIFY(state->scale() > 1.001 && state->scale() < 1.005);
    QVERIFY(state->zoomed());
    QVERIFY(state->previewShown());
    QVERIFY(!state->hasZoomModifications());
}

void TestServerMediaImageViewerState::viewRecordRefreshesOnlyWhenCounted_data()
{
    QTest::addColumn<bool>("seenBefore");
    QTest::addColumn<int>("failure");
    QTest::addColumn<int>("refreshes");

    QTest::newRow("counted") << false << 0 << 1;
    QTest::newRow("already counted") << true << 0 << 0;
    QTest::newRow("failed") << false << 500 << 0;
    QTest::newRow("not found") << false << 404 << 0;
}

void TestServerMediaImageViewerState::viewRecordRefreshesOnlyWhenCounted()
{
    QFETCH(bool, seenBefore);
    QFETCH(int, failure);
    const ServerMediaItem item = addItem();
    // The user is already among the item's viewers, so the answer reports nothing new and no
    // refresh may follow.
    if (seenBefore)
        m_fixture.service().state().media.byId(item.id)->viewedBy.append(m_me);
    if (failure)
        m_fixture.service().faults().failWith(viewsPath(item.id), failure, R"({"message":"No."})");
    // Called without a viewer and awaited to its end, so the counter is final when it is compared.
    awaitTask(ServerMediaImageViewerState::sendViewRecord(RecordServerMediaViewService(ApiRequestService()), item.id, m_server,
                                                          [this] { ++m_refreshes; }));
    // The record is posted once in each row, failures included, so an error does not lead to a
    // second attempt.
    QCOMPARE(m_fixture.service().requestLog().count("POST", viewsPath(item.id)), 1);
    QTEST(m_refreshes, "refreshes");
}

void TestServerMediaImageViewerState::sameItemKeepsTheZoomAnotherStartsOver()
{
    const ServerMediaItem item = addItem();
    const auto state = viewer(item);
    // Building the viewer already records the first view; waiting for it keeps it apart from what
    // setItem does.
    QTRY_COMPARE(m_refreshes, 1);
    state->onPointerSignal(-120, 1000, 500);
    ServerMediaItem refreshed = item;
    // Same id with other data, as after a refresh of the list: the zoom must survive and no
    // further view is posted.
    refreshed.views.count = 7;
    state->setItem(refreshed);
    QVERIFY(state->hasZoomModifications());

    const ServerMediaItem other = addItem();
    state->setItem(other);
    // A different id drops the zoom at once, while its view record is answered later and therefore
    // awaited.
    QCOMPARE(state->transform(), ZoomTransform{});
    QTRY_COMPARE(m_refreshes, 2);
    QCOMPARE(m_fixture.service().requestLog().count("POST", viewsPath(item.id)), 1);
    QCOMPARE(m_fixture.service().requestLog().count("POST", viewsPath(other.id)), 1);

    ServerMediaItem empty;
    empty.s3Key = QStringLiteral("media/none.png");
    const qsizetype before = m_fixture.service().requestLog().entries().size();
    // Without an id there is nothing to record, so the log keeps its length.
    state->setItem(empty);
    QCOMPARE(m_fixture.service().requestLog().entries().size(), before);
}

void TestServerMediaImageViewerState::answerAfterTheViewerWentStillReachesTheDashboard()
{
    const ServerMediaItem item = addItem();
    // Holding the answer keeps the request in flight while the viewer is destroyed.
    m_fixture.service().faults().hold(viewsPath(item.id));
    auto state = viewer(item);
    // The request has to be on its way before the reset; otherwise the test would not show that a
    // pending one survives.
    QTRY_COMPARE(m_fixture.service().requestLog().count("POST", viewsPath(item.id)), 1);
    state.reset();
    m_fixture.service().releaseHeldAnswers();
    // The refresh still arrives, so the request and its callback must not depend on the viewer's
    // lifetime.
    QTRY_COMPARE(m_refreshes, 1);
}

QTEST_MAIN(TestServerMediaImageViewerState)
#include "tst_server_media_image_viewer_state.moc"
