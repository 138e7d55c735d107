/*
 * Runs the inline audio cards in a real window against a local service and checks both the card
 * state and the requests the service logged. The service, its two users and the clips are made
 * once and shared, while each test builds its own window by calling show() first. From there a
 * test fetches cards by media id through the grid model, toggles or seeks them, and polls until
 * playback catches up. Request counts start at zero because show() empties the log as its last
 * step. The window is torn down after each test, once pending view tracking has been flushed.
 */
#include <QPointer>
#include <QQuickItem>
#include <QQuickView>
#include <QSignalSpy>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

#include <memory>

#include "features/dashboard/widgets/server_content/media/audio_card/server_media_audio_card_state.h"
#include "features/dashboard/widgets/server_content/media/maximized/maximized_media_view_state.h"
#include "features/dashboard/widgets/server_content/media/server_media_grid_model.h"
#include "seed/sample_media_cache.h"
#include "seed/test_clips.h"
#include "shared/services/early_key_dispatcher.h"
#include "support/mpv_shutdown_watch.h"
#include "support/server_frame_scene.h"
#include "support/service_fixture.h"
#include "support/visual_tree.h"

using namespace std::chrono_literals;

// A statically linked QML plugin has to be imported by name, or the linker may drop it and its QML
// types cannot be found.
Q_IMPORT_QML_PLUGIN(CorvalenPlugin)

namespace {

// Player positions are in microseconds, so this is one second: 10 * kS matches a card that shows
// 00:10.
constexpr qint64 kS = 1'000'000;

} // namespace

// The inline audio cards of the grid with real libmpv: one view per opened item and its count,
// the keys of the card last started, the hand-over to the maximized view, and the mended faults
// (a failed open, a seek before the first play, a drag that ends after the card has gone).
class TestServerMediaAudioCard : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();

    void oneViewPerOpenedItemAndItsCountGoesUp();
    void keysGoToTheCardLastStarted();
    void openingThePlayingItemHandsItsPlayerOver();
    void aFailedOpenEndsLoadingAndTheNextPlayOpensAgain();
    void aSeekBeforeTheFirstPlayStartsThere();

private:
    void show();
    // Looks the model up afresh on each call, from the root's frame down to the media area. It
    // gives null while either item does not exist yet, so it can be polled, but m_view must
    // already be set.
    ServerMediaGridModel *gridModel() const
    {
        QQuickItem *frame = m_view->rootObject()->property("frame").value<QQuickItem *>();
        QQuickItem *content = frame ? findItemBelow(frame, QStringLiteral("mediaArea")) : nullptr;
        return content ? content->property("model").value<ServerMediaGridModel *>() : nullptr;
    }
    // Polls for up to 30 s, since the grid makes its cards some time after the window appears. A
    // timeout gives null, which callers must check before using the card.
    ServerMediaAudioCardState *card(const QString &mediaId)
    {
        if (!QTest::qWaitFor([&] { return gridModel() && gridModel()->audioCard(mediaId); }, 30000))
            return nullptr;
        return gridModel()->audioCard(mediaId);
    }
    QQuickItem *child(const QString &name) const { return findItemBelow(m_view->contentItem(), name); }
    // The maximized view's state, or null while no such view is in the scene; tests poll it to see
    // the view open.
    MaximizedMediaViewState *view() const
    {
        QQuickItem *item = child(QStringLiteral("maximizedMediaView"));
        return item ? item->property("dialog").value<MaximizedMediaViewState *>() : nullptr;
    }
    // The path under which the log holds reads of the media file: "/" and then the storage key.
    // The id must belong to a record in the service, as the lookup is dereferenced unchecked.
    QString objectPath(const QString &mediaId) const
    {
        return u'/' + m_fixture.service().state().media.byId(mediaId)->s3Key;
    }
    // Counts the view records posted for one item since show() last cleared the log.
    qsizetype viewPosts(const QString &mediaId) const
    {
        return m_fixture.service().requestLog().count(
            "POST", QStringLiteral("/secure/servers/") + m_clips.server + QStringLiteral("/media/") + mediaId + QStringLiteral("/views"));
    }
    void key(Qt::Key key) { QTest::keyClick(m_view.get(), key); }

    // Mutable so that the const helpers above can reach the service through it.
    mutable ServiceFixture m_fixture;
    std::unique_ptr<QQuickView> m_view;
    test_clips::Ids m_clips;
};

void TestServerMediaAudioCard::initTestCase()
{
    m_fixture.start();
    const QString other = m_fixture.service().addUser(QStringLiteral("mira@corvalen.test"), QStringLiteral("mira"), QStringLiteral("correct horse"));
    const QString me = m_fixture.service().addUser(QStringLiteral("lin@corvalen.test"), QStringLiteral("lin"), QStringLiteral("correct horse"));
    m_fixture.signIn(QStringLiteral("lin@corvalen.test"), QStringLiteral("correct horse"));
    SampleMediaCache cache(QStringLiteral(CORVALEN_TEST_MEDIA_CACHE));
    m_clips = test_clips::addServer(m_fixture.service().state(), cache, other, {me});
    // A skip in initTestCase skips all tests of the class, so the tests can rely on both clips
    // being there.
    if (m_clips.longAudio.isEmpty() || m_clips.shortAudio.isEmpty())
        QSKIP("ffmpeg made no clips");
}

void TestServerMediaAudioCard::cleanup()
{
    // Faults go first, so that one left over from a test that failed early cannot disturb the
    // flush below or the next test.
    m_fixture.service().faults().clear();
    // The tracker is reached through the window, so the flush has to finish before the window is
    // reset. There may be no window if show() did not get that far.
    if (m_view)
        awaitTask(serverFrameDashboard(*m_view)->newMediaTracker().flush());
    // The dispatcher was given this window in show(); it is detached before the window is
    // destroyed.
    EarlyKeyDispatcher::instance().install(nullptr);
    m_view.reset();
}

// Brings the window to the state the tests start from: media tab selected, media loaded, cookie
// present and at least one audio card built.
void TestServerMediaAudioCard::show()
{
    m_view = showServerFrame(m_clips.server);
    QVERIFY(m_view);
    EarlyKeyDispatcher::instance().install(m_view.get());
    DashboardScreenState *dashboard = serverFrameDashboard(*m_view);
    dashboard->changeTab(2);
    QTRY_VERIFY(dashboard->selectedServer()->tabIndex() == 2 && dashboard->selectedServer()->hasTabMedia()
                && !dashboard->selectedServer()->mediaLoading());
    // Media reads carry this cookie, so no card may be played before it has arrived.
    QTRY_VERIFY(!dashboard->selectedServer()->cookieHeader().isEmpty());
    QTRY_VERIFY(child(QStringLiteral("audioCard")));
    // Last on purpose: requests made while the tab was loading must not enter the counts of the
    // test.
    m_fixture.service().requestLog().clear();
}

void TestServerMediaAudioCard::oneViewPerOpenedItemAndItsCountGoesUp()
{
    show();
    ServerMediaAudioCardState *tone = card(m_clips.shortAudio);
    QVERIFY(tone);
    QCOMPARE(tone->timeText(), QStringLiteral("00:00 / 00:20"));
    // Read before the first play, because opening the item is what adds the view.
    const qint64 before = m_fixture.service().state().media.byId(m_clips.shortAudio)->viewedBy.size();
    tone->togglePlayPause();
    // Loading is set within the call itself, before the event loop has run.
    QVERIFY(tone->isLoading());
    QTRY_VERIFY_WITH_TIMEOUT(tone->isPlaying() && !tone->isLoading(), 30000);
    QTRY_COMPARE(viewPosts(m_clips.shortAudio), 1);
    // The new count reaches the grid as an override for this item, so it is awaited separately
    // from the logged request.
    QTRY_VERIFY(gridModel()->overrideOf(m_clips.shortAudio).has_value());
    QCOMPARE(gridModel()->overrideOf(m_clips.shortAudio)->views, before + 1);

    // Pausing and resuming keeps the item open, so the count of posted views must still be 1
    // afterwards.
    tone->togglePlayPause();
    QTRY_VERIFY(!tone->isPlaying());
    tone->togglePlayPause();
    QTRY_VERIFY(tone->isPlaying());
    QCOMPARE(viewPosts(m_clips.shortAudio), 1);
    // The CDN saw the signed cookie, never the access token.
    const QList<LoggedRequest> cdn = m_fixture.service().requestLog().matching("GET", objectPath(m_clips.shortAudio));
    QVERIFY(!cdn.isEmpty());
    for (const LoggedRequest &request : cdn) {
        QVERIFY(!request.header("cookie").isEmpty());
        QVERIFY(request.header("authorization").isEmpty());
    }
}

void TestServerMediaAudioCard::keysGoToTheCardLastStarted()
{
    show();
    ServerMediaAudioCardState *first = card(m_clips.longAudio);
    ServerMediaAudioCardState *second = card(m_clips.shortAudio);
    QVERIFY(first && second);
    first->togglePlayPause();
    QTRY_VERIFY_WITH_TIMEOUT(first->isPlaying(), 30000);
    second->togglePlayPause();
    QTRY_VERIFY_WITH_TIMEOUT(second->isPlaying(), 30000);
    // Both play; the keys go to the second.
    QVERIFY(first->isPlaying());
    QCOMPARE(ServerMediaAudioCardState::activeCard(), second);
    // Both positions are taken just before the key is sent, with no event loop in between that
    // could move them.
    const qint64 firstAt = first->position();
    const qint64 secondAt = second->position();
    // Delivered at once: a key click also runs the event loop, where a position report sent
    // before the seek landed may show the old position again for a moment.
    QKeyEvent right(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
    QCoreApplication::sendEvent(m_view.get(), &right);
    // 20 s step by 1 s.
    QCOMPARE(second->position(), secondAt + kS);
    // The first card plays on by itself, so only an upper bound can be checked: a seek of 5 s or
    // more would break it.
    QVERIFY(first->position() < firstAt + 5 * kS);
    key(Qt::Key_Space);
    QTRY_VERIFY(!second->isPlaying());
    QVERIFY(first->isPlaying());
}

void TestServerMediaAudioCard::openingThePlayingItemHandsItsPlayerOver()
{
    show();
    ServerMediaAudioCardState *other = card(m_clips.shortAudio);
    ServerMediaAudioCardState *recording = card(m_clips.longAudio);
    QVERIFY(other && recording);
    other->togglePlayPause();
    QTRY_VERIFY_WITH_TIMEOUT(other->isPlaying(), 30000);
    recording->togglePlayPause();
    // Waiting beyond 3 s makes a continued playback distinguishable from one that starts again at
    // zero.
    QTRY_VERIFY_WITH_TIMEOUT(recording->isPlaying() && recording->position() > 3 * kS, 30000);
    QTRY_COMPARE(viewPosts(m_clips.longAudio), 1);
    QPointer<MediaPlayer> engine = recording->existingPlayer();
    QVERIFY(engine);
    // The watch needs the core's handle, so it is set up while the card still has its player.
    MpvShutdownWatch watch(engine->instance()->handle());
    QPointer<MediaPlayer> otherEngine = other->existingPlayer();
    bool everStopped = false;
    // Records a stop however brief during the hand-over, which a later look at isPlaying() would
    // miss.
    connect(engine, &MediaPlayer::playingChanged, this, [&everStopped](bool playing) { everStopped |= !playing; });
    const qint64 handedAt = engine->position();
    // Marks the end of the log before the hand-over; entries from this index on are the reads it
    // caused.
    const qsizetype cdnBefore = m_fixture.service().requestLog().matching("GET", objectPath(m_clips.longAudio)).size();

    gridModel()->open(m_clips.longAudio, m_view->contentItem());
    QTRY_VERIFY(view() && view()->videoPlayer());
    ServerMediaVideoPlayerState *player = view()->videoPlayer();
    // The very same player object has to arrive in the view, not a second one opened on the same
    // file.
    QCOMPARE(player->player(), engine.data());
    QVERIFY(player->isAudio());
    QVERIFY(player->isPlaying());
    // Allows a position report up to 0.1 s behind: handed over at 3.2 s, anything from 3.1 s
    // passes. The next check then wants real progress of more than half a second.
    QVERIFY(player->position() >= handedAt - 100'000);
    QTRY_VERIFY(player->position() > handedAt + 500'000);
    QVERIFY(!everStopped);
    // The other card stopped; this one shows its start again and keeps its view.
    QVERIFY(!otherEngine);
    QVERIFY(!other->isPlaying());
    QVERIFY(!recording->isPlaying());
    QCOMPARE(recording->position(), 0);
    QVERIFY(recording->viewRecorded());
    QCOMPARE(viewPosts(m_clips.longAudio), 1);
    // No new read from the start of the file.
    const QList<LoggedRequest> cdn = m_fixture.service().requestLog().matching("GET", objectPath(m_clips.longAudio));
    for (qsizetype i = cdnBefore; i < cdn.size(); ++i)
        QVERIFY(!cdn[i].header("range").startsWith("bytes=0-"));
    // Keys go to the maximized player now, not to the card.
    key(Qt::Key_Space);
    QTRY_VERIFY(!player->isPlaying());
    QVERIFY(!recording->isPlaying() && !recording->isOpened());

    // The view owns the player and ends it: no core is left.
    QPointer<MaximizedMediaViewState> shown = view();
    key(Qt::Key_Escape);
    QTRY_VERIFY(!shown);
    QVERIFY(!engine);
    // The core may finish shutting down after its player object has gone, so this is awaited while
    // the player is checked at once.
    QTRY_VERIFY_WITH_TIMEOUT(watch.hasShutDown(), 20000);
}

void TestServerMediaAudioCard::aFailedOpenEndsLoadingAndTheNextPlayOpensAgain()
{
    show();
    ServerMediaAudioCardState *tone = card(m_clips.shortAudio);
    QVERIFY(tone);
    // The last argument limits the fault to one answer, so the second play below gets the file.
    m_fixture.service().faults().failWith(objectPath(m_clips.shortAudio), 503, {}, 1);
    tone->togglePlayPause();
    QVERIFY(tone->isLoading());
    QTRY_VERIFY_WITH_TIMEOUT(!tone->isLoading(), 30000);
    QVERIFY(!tone->isPlaying());
    QVERIFY(!tone->isOpened());
    tone->togglePlayPause();
    QTRY_VERIFY_WITH_TIMEOUT(tone->isPlaying(), 30000);
    // One view in total over both attempts: the failed open and the retry do not add up to two.
    QCOMPARE(viewPosts(m_clips.shortAudio), 1);
}

void TestServerMediaAudioCard::aSeekBeforeTheFirstPlayStartsThere()
{
    show();
    ServerMediaAudioCardState *tone = card(m_clips.shortAudio);
    QVERIFY(tone);
    // Half way along the bar before the media was ever opened: no engine is made for it.
    tone->onDragStart(50, 100);
    tone->onDragEnd();
    QCOMPARE(tone->timeText(), QStringLiteral("00:10 / 00:20"));
    QCOMPARE(tone->existingPlayer(), nullptr);
    // No card in this window has been started yet, so the key has no target and the time stays at
    // 00:10.
    key(Qt::Key_Right);
    QCOMPARE(tone->timeText(), QStringLiteral("00:10 / 00:20"));
    tone->togglePlayPause();
    // Sent while the card is still opening: the start position must survive it, so playback may
    // begin at 10 s or later but not before.
    key(Qt::Key_Right);
    QTRY_VERIFY_WITH_TIMEOUT(tone->isPlaying(), 30000);
    QVERIFY2(tone->position() >= 10 * kS, qPrintable(QString::number(tone->position())));
}

QTEST_MAIN(TestServerMediaAudioCard)
#include "tst_server_media_audio_card.moc"
