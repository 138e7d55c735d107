/*
 * Drives the maximized media view in a real window by keys, clicks and pointer moves, and checks
 * the player state, the engine behind it, the QML items and the local service's request log. A
 * test first calls show(), which builds the server's frame on one tab, then open(), which opens an
 * item from the grid and hands back its player state. The state answers input at once, while the
 * engine follows later, so checks on the engine mostly wait. Timers are stepped by a TestClock
 * where a test depends on them. The tests share one service, one signed-in account and one set of
 * clips; cleanup() undoes the window and full screen state between them.
 */
#include <QDir>
#include <QPointer>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQuickItem>
#include <QQuickView>
#include <QSignalSpy>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

#include <memory>

#include "core/window/services/window_lifecycle_service.h"
#include "core/window/services/window_manager.h"
#include "features/dashboard/widgets/server_content/media/maximized/maximized_media_view_state.h"
#include "features/dashboard/widgets/server_content/media/server_media_grid_model.h"
#include "seed/sample_media_cache.h"
#include "seed/test_clips.h"
#include "shared/services/early_key_dispatcher.h"
#include "shared/services/volume_settings.h"
#include "support/server_frame_scene.h"
#include "support/service_fixture.h"
#include "support/test_clock.h"
#include "support/visual_tree.h"

using namespace std::chrono_literals;

// Registers the statically linked QML plugin with this executable. The macro has to stand at file
// scope, outside any namespace.
Q_IMPORT_QML_PLUGIN(CorvalenPlugin)

namespace {

// Positions and durations here are in microseconds, as in the player's rules.
constexpr qint64 kS = 1'000'000;

} // namespace

// The maximized view's player with real libmpv against the local service's clips: what reaches
// the service and the CDN, keys at the end of a clip, volume bursts, taps and full screen with
// its one render context, the seek bar, typing, the box's aspect, and files that cannot play.
class TestServerMediaVideoPlayer : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls initTestCase() once, but init() and cleanup() around each test function and
    // each row of its table, so a row starts with no window left from the one before.
    void initTestCase();
    void init();
    void cleanup();

    void openingRecordsOneViewAndStreamsWithTheCookieOnly();
    void arrowsAtTheEndPauseThereAndLeftUncompletes();
    void volumeBurstsRestoreTheVolumeFromBeforeThem();
    void fullScreenByKeyAndEscapeKeepsOneRenderContext();
    void twoTapsWithin300MsToggleFullScreen_data();
    void twoTapsWithin300MsToggleFullScreen();
    void clickOnTheSeekBarJumpsAndKeepsThePlayState_data();
    void clickOnTheSeekBarJumpsAndKeepsThePlayState();
    void spaceInATextFieldTypes();
    void boxTakesTheVideosAspectOnceKnown();
    void unplayableItemsEndInTheErrorState_data();
    void unplayableItemsEndInTheErrorState();
    void audioModeIgnoresFullScreenAndMovesItsGradientOnlyWhilePlaying();
    void hiddenControlsLeaveTheSceneOnceFaded();
    void aStillPointerOverThePlayingVideoLetsTheControlsHide();

private:
    void show(int tab);
    // Opens the item from the grid; waits until the player has its duration unless told not to.
    ServerMediaVideoPlayerState *open(const QString &mediaId, bool waitForDuration = true);
    QQuickItem *child(const QString &name) const { return findItemBelow(m_view->contentItem(), name); }
    // Null while no maximized view is in the scene, so player() is null then too. Both look the
    // scene up anew at each call.
    MaximizedMediaViewState *view() const;
    ServerMediaVideoPlayerState *player() const { return view() ? view()->videoPlayer() : nullptr; }
    ServerMediaGridModel *gridModel() const
    {
        QQuickItem *frame = m_view->rootObject()->property("frame").value<QQuickItem *>();
        QQuickItem *content = frame ? findItemBelow(frame, QStringLiteral("mediaArea")) : nullptr;
        return content ? content->property("model").value<ServerMediaGridModel *>() : nullptr;
    }
    void key(Qt::Key key) { QTest::keyClick(m_view.get(), key); }
    void clickAt(QQuickItem *item, QPointF at)
    {
        // Qt Test clicks in window coordinates, so the point inside the item is mapped to the
        // scene first.
        QTest::mouseClick(m_view.get(), Qt::LeftButton, {}, item->mapToScene(at).toPoint());
    }
    // Drags to a position as the seek bar does, and lets go.
    void seekTo(qint64 us);
    QString mediaPath(const QString &media) const
    {
        return QStringLiteral("/secure/servers/") + m_clips.server + QStringLiteral("/media/") + media;
    }

    // Members are destroyed in reverse order, so the service outlives a view that is still open.
    mutable ServiceFixture m_fixture;
    std::unique_ptr<QQuickView> m_view;
    test_clips::Ids m_clips;
};

void TestServerMediaVideoPlayer::initTestCase()
{
    // The service has to run before accounts can be added, and the account must exist before it
    // signs in. The clips then go to a server that lists the signed-in account, which is what lets
    // the tests open it.
    m_fixture.start();
    const QString other = m_fixture.service().addUser(QStringLiteral("mira@corvalen.test"), QStringLiteral("mira"), QStringLiteral("correct horse"));
    const QString me = m_fixture.service().addUser(QStringLiteral("lin@corvalen.test"), QStringLiteral("lin"), QStringLiteral("correct horse"));
    m_fixture.signIn(QStringLiteral("lin@corvalen.test"), QStringLiteral("correct horse"));
    SampleMediaCache cache(QStringLiteral(CORVALEN_TEST_MEDIA_CACHE));
    m_clips = test_clips::addServer(m_fixture.service().state(), cache, other, {me});
    // A skip in initTestCase() skips the whole class, so a machine without the clips reports no
    // failures.
    if (m_clips.fullHd.isEmpty() || m_clips.twoMinutes.isEmpty())
        QSKIP("ffmpeg made no clips");
}

void TestServerMediaVideoPlayer::init()
{
    // A fault set by one test, such as the delayed media in the aspect test, would otherwise slow
    // or break the next.
    m_fixture.service().faults().clear();
}

void TestServerMediaVideoPlayer::cleanup()
{
    // Runs after failed tests too, perhaps in the middle of full screen or before a view exists.
    // The order counts: the tracker is reached through the view and so is flushed while it lives,
    // and the dispatcher and the window manager let go of the window before it is deleted.
    WindowLifecycleService::isFullScreenNotifier().setValue(false);
    if (m_view)
        awaitTask(serverFrameDashboard(*m_view)->newMediaTracker().flush());
    EarlyKeyDispatcher::instance().install(nullptr);
    WindowManager::instance().attach(nullptr);
    m_view.reset();
}

void TestServerMediaVideoPlayer::show(int tab)
{
    m_view = showServerFrame(m_clips.server);
    QVERIFY(m_view);
    // The dispatcher and the window manager get the bare pointer; m_view stays the owner, and
    // cleanup() takes the pointer back from both.
    EarlyKeyDispatcher::instance().install(m_view.get());
    WindowManager::instance().attach(m_view.get());
    DashboardScreenState *dashboard = serverFrameDashboard(*m_view);
    dashboard->changeTab(tab);
    // The tab index alone is not enough: the tab's media must have arrived and its loading ended
    // before the grid can be searched.
    QTRY_VERIFY(dashboard->selectedServer()->tabIndex() == tab && dashboard->selectedServer()->hasTabMedia()
                && !dashboard->selectedServer()->mediaLoading());
    // The cookie arrives on its own, and the first test compares the streaming requests with it,
    // so it must be there before an item is opened.
    QTRY_VERIFY(!dashboard->selectedServer()->cookieHeader().isEmpty());
    // Cleared last, so the counts in a test begin with what opening an item causes and leave out
    // the requests that loaded the frame.
    m_fixture.service().requestLog().clear();
}

MaximizedMediaViewState *TestServerMediaVideoPlayer::view() const
{
    QQuickItem *item = child(QStringLiteral("maximizedMediaView"));
    return item ? item->property("dialog").value<MaximizedMediaViewState *>() : nullptr;
}

// Works in up to three waits of 30 s each: the grid has a row with the id, the view has a player
// and its item, and the clip has a duration and plays. A timeout gives a warning and null, since
// QVERIFY returns no value and cannot be used in a function that returns a pointer; callers check
// the result.
ServerMediaVideoPlayerState *TestServerMediaVideoPlayer::open(const QString &mediaId, bool waitForDuration)
{
    const auto holds = [this, &mediaId] {
        // Fetched again on each poll, since the model may not be there at first; a null grid just
        // counts as not holding the item.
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
    if (!QTest::qWaitFor([this] { return player() && child(QStringLiteral("mediaPlayer")); }, 30000)) {
        qWarning("the player did not show");
        return nullptr;
    }
    // Files that cannot play never pass this wait, so tests of those, and tests of the time before
    // playback, turn it off.
    if (waitForDuration && !QTest::qWaitFor([this] { return player()->hasDuration() && player()->isPlaying(); }, 30000)) {
        qWarning("the clip did not play");
        return nullptr;
    }
    return player();
}

void TestServerMediaVideoPlayer::seekTo(qint64 us)
{
    ServerMediaVideoPlayerState *state = player();
    // The width is made up, as only the ratio counts: 117 s of a 120 s clip is 975 of 1000. The
    // state needs a duration by now, since it is the divisor.
    const double width = 1000;
    state->onDragStart(double(us) / double(state->duration()) * width, width);
    state->onDragEnd();
}

void TestServerMediaVideoPlayer::openingRecordsOneViewAndStreamsWithTheCookieOnly()
{
    show(0);
    const QString cookie = serverFrameDashboard(*m_view)->selectedServer()->cookieHeader();
    ServerMediaVideoPlayerState *state = open(m_clips.fullHd);
    QVERIFY(state);
    // Half a second played shows that the stream really runs, not just that it was opened.
    QTRY_VERIFY(state->position() > 500'000);
    // Only the last eight characters are compared, as the position before them keeps moving.
    QCOMPARE(state->timeString().right(8), QStringLiteral(" / 00:30"));
    QVERIFY(!state->isBuffering());

    // A reference, so requests that come in later are counted as well.
    const auto &log = m_fixture.service().requestLog();
    QTRY_COMPARE(log.count("GET", QStringLiteral("/secure/servers/") + m_clips.server + QStringLiteral("/dashboard")), 1);
    QCOMPARE(log.count("POST", mediaPath(m_clips.fullHd) + QStringLiteral("/views")), 1);
    const QList<LoggedRequest> cdn = log.matching("GET", u'/' + view()->item().s3Key);
    // Without this check the loop below would pass on an empty list and prove nothing.
    QVERIFY(!cdn.isEmpty());
    for (const LoggedRequest &request : cdn) {
        QCOMPARE(QString::fromLatin1(request.header("cookie")), cookie);
        QVERIFY(request.header("authorization").isEmpty());
    }
    // Pausing and playing again records nothing more.
    key(Qt::Key_Space);
    QTRY_VERIFY(!state->isPlaying());
    key(Qt::Key_Space);
    QTRY_VERIFY(state->isPlaying());
    QCOMPARE(log.count("POST", mediaPath(m_clips.fullHd) + QStringLiteral("/views")), 1);
}

void TestServerMediaVideoPlayer::arrowsAtTheEndPauseThereAndLeftUncompletes()
{
    show(0);
    ServerMediaVideoPlayerState *state = open(m_clips.twoMinutes);
    QVERIFY(state);
    QCOMPARE(state->duration() / 1000, 120000);
    // Three seconds before the end, less than the 5 s step of a 120 s clip, so that the next step
    // forward overshoots.
    seekTo(117 * kS);
    // The drag's own play has gone out once the engine plays from there.
    QTRY_VERIFY(state->player()->isPlaying() && state->player()->position() >= 117 * kS && !state->isBuffering());

    key(Qt::Key_Right);
    // 117 s + 5 s would be 122 s, which is held at the 120 s duration. The text is read without
    // waiting, since the state changes with the key press; the engine's pause is waited for
    // further down.
    QCOMPARE(state->timeString(), QStringLiteral("02:00 / 02:00"));
    QVERIFY(state->isCompleted());
    QCOMPARE(state->seekOverlayText(), QStringLiteral("5s"));
    QCOMPARE(state->seekOverlayDirection(), 1);
    QTRY_VERIFY(!state->player()->isPlaying());
    QVERIFY(!state->isPlaying());

    // At the end a further step forward does nothing.
    key(Qt::Key_Right);
    QCOMPARE(state->timeString(), QStringLiteral("02:00 / 02:00"));

    key(Qt::Key_Left);
    // The step back counts from the end, not from 117 s where the jump began: 120 - 5 = 115 s.
    QCOMPARE(state->timeString(), QStringLiteral("01:55 / 02:00"));
    QVERIFY(!state->isCompleted());
    QCOMPARE(state->seekOverlayDirection(), 0);
    // A range, as the engine need not land exactly on 115 s. Below 117 s it has surely left the
    // place it was at before.
    QTRY_VERIFY(state->player()->position() >= 114 * kS && state->player()->position() < 117 * kS);
    QVERIFY(!state->player()->isPlaying());

    key(Qt::Key_Space);
    QTRY_VERIFY(state->isPlaying());
    // A loaded machine may buffer a while after the seek back.
    QTRY_VERIFY_WITH_TIMEOUT(state->position() > 115 * kS, 15000);
    // The upper bound tells playing on from 115 s apart from a jump back to the end.
    QVERIFY2(state->position() < 118 * kS, qPrintable(state->timeString()));
}

void TestServerMediaVideoPlayer::volumeBurstsRestoreTheVolumeFromBeforeThem()
{
    // Saved before the view is built, so that the player starts from 30 and the steps of 5 reach
    // exactly 0.
    VolumeSettings::instance().save(30);
    show(0);
    ServerMediaVideoPlayerState *state = open(m_clips.twoMinutes);
    QVERIFY(state);
    QTRY_COMPARE(state->currentVolume(), 30.0);
    TestClock clock;
    QList<double> stored;
    connect(&VolumeSettings::instance(), &VolumeSettings::volumeChanged, this,
            [&stored] { stored.append(VolumeSettings::instance().volume()); });
    // Each press steps from the volume the engine last reported.
    const auto down = [&](double expected) {
        key(Qt::Key_Down);
        QTRY_COMPARE(state->currentVolume(), expected);
    };

    // Six presses 100 ms apart form one burst from 30 down to 0. M must then go back to 30, not to
    // the 5 before the last press.
    for (double expected : {25.0, 20.0, 15.0, 10.0, 5.0, 0.0}) {
        down(expected);
        clock.advance(100ms);
    }
    QCOMPARE(state->volumeOverlayText(), QStringLiteral("0%"));
    QCOMPARE(state->volumeIcon(), QStringLiteral("assets/icons/volume-off.svg"));
    key(Qt::Key_M);
    QTRY_COMPARE(state->currentVolume(), 30.0);

    // A press on its own, a second's pause, then a burst: M restores the start of the burst.
    down(25.0);
    // The second's pause ends the burst, so the next one begins at 25: it steps 20, 15, 10, 5, 0
    // and M restores 25, not the 30 from before the single press.
    clock.advance(1000ms);
    for (double expected : {20.0, 15.0, 10.0, 5.0, 0.0}) {
        down(expected);
        clock.advance(100ms);
    }
    key(Qt::Key_M);
    QTRY_COMPARE(state->currentVolume(), 25.0);
    // Muting by steps must not reach the saved setting, or the next player would start silent.
    QVERIFY(!stored.contains(0.0));
    QCOMPARE(VolumeSettings::instance().volume(), 25.0);
}

void TestServerMediaVideoPlayer::fullScreenByKeyAndEscapeKeepsOneRenderContext()
{
    show(0);
    ServerMediaVideoPlayerState *state = open(m_clips.twoMinutes);
    QVERIFY(state);
    QTRY_COMPARE(state->player()->renderContexts(), 1);
    BoolNotifier &fullScreen = WindowLifecycleService::isFullScreenNotifier();
    // Three rounds, so that a render context made anew at each switch would show in the count
    // after the loop.
    for (int round = 0; round < 3; ++round) {
        key(Qt::Key_F);
        QVERIFY(fullScreen.value());
        QVERIFY(state->isFullScreen());
        QTRY_VERIFY(child(QStringLiteral("fullScreenEntry")));
        QTRY_VERIFY(WindowManager::instance().isFullScreen());
        QQuickItem *stack = child(QStringLiteral("playerStack"));
        QVERIFY(stack);
        // The same stack of items moves between two parents, the full screen entry and the inline
        // slot. It is moved rather than built again, which lets the video item keep its one
        // context.
        QCOMPARE(stack->parentItem()->objectName(), QStringLiteral("fullScreenEntry"));
        QCOMPARE(stack->width(), stack->parentItem()->width());
        // Escape leaves full screen from the entry, which hands the focus back.
        key(Qt::Key_Escape);
        QVERIFY(!fullScreen.value());
        QVERIFY(!state->isFullScreen());
        QTRY_VERIFY(!child(QStringLiteral("fullScreenEntry")));
        QTRY_VERIFY(!WindowManager::instance().isFullScreen());
        QCOMPARE(child(QStringLiteral("playerStack"))->parentItem()->objectName(), QStringLiteral("inlineSlot"));
        QVERIFY(view());
    }
    QCOMPARE(state->player()->renderContexts(), 1);
    QVERIFY(state->isPlaying());
    const qint64 before = state->position();
    // Playback has to go on after the moves, not merely be reported as playing.
    QTRY_VERIFY(state->position() > before);
    // With full screen left, Escape walks the view's chain: it closes the view.
    QPointer<MaximizedMediaViewState> shown = view();
    key(Qt::Key_Escape);
    // The QPointer turns null when the view's state is destroyed, so this waits for a real close,
    // not just a hidden view.
    QTRY_VERIFY(!shown);
}

void TestServerMediaVideoPlayer::twoTapsWithin300MsToggleFullScreen_data()
{
    QTest::addColumn<int>("gapMs");
    QTest::addColumn<bool>("fullScreen");
    QTest::newRow("250 ms") << 250 << true;
    // The limit itself still counts as a double tap.
    QTest::newRow("300 ms") << 300 << true;
    QTest::newRow("350 ms") << 350 << false;
}

void TestServerMediaVideoPlayer::twoTapsWithin300MsToggleFullScreen()
{
    QFETCH(int, gapMs);
    QFETCH(bool, fullScreen);
    show(0);
    ServerMediaVideoPlayerState *state = open(m_clips.twoMinutes);
    QVERIFY(state);
    QQuickItem *tapArea = child(QStringLiteral("tapArea"));
    QVERIFY(tapArea);
    // The gap between the taps is made by advancing this clock by hand, which puts a row exactly
    // on the 300 ms limit.
    TestClock clock;
    // Away from the control bar: the upper third of the picture.
    const QPointF at(tapArea->width() / 2, tapArea->height() / 3);
    clickAt(tapArea, at);
    // The first tap pauses at once instead of waiting to see whether a second follows. The engine
    // must have paused before the next tap, so that the second toggle is seen to undo the first.
    QTRY_VERIFY(!state->player()->isPlaying());
    clock.advance(std::chrono::milliseconds(gapMs));
    clickAt(tapArea, at);
    QCOMPARE(state->isFullScreen(), fullScreen);
    QCOMPARE(WindowLifecycleService::isFullScreenNotifier().value(), fullScreen);
    // Playback toggled twice: as it was.
    QTRY_VERIFY(state->player()->isPlaying());
}

void TestServerMediaVideoPlayer::clickOnTheSeekBarJumpsAndKeepsThePlayState_data()
{
    QTest::addColumn<bool>("playing");
    QTest::newRow("playing") << true;
    QTest::newRow("paused") << false;
}

void TestServerMediaVideoPlayer::clickOnTheSeekBarJumpsAndKeepsThePlayState()
{
    QFETCH(bool, playing);
    show(0);
    ServerMediaVideoPlayerState *state = open(m_clips.twoMinutes);
    QVERIFY(state);
    if (!playing) {
        key(Qt::Key_Space);
        QTRY_VERIFY(!state->player()->isPlaying());
    }
    QQuickItem *bar = child(QStringLiteral("seekBar"));
    QVERIFY(bar);
    // The middle of the bar is half of the 120 s clip, hence 01:00.
    clickAt(bar, QPointF(bar->width() / 2, bar->height() / 2));
    QCOMPARE(state->timeString(), QStringLiteral("01:00 / 02:00"));
    // The range allows for a seek that lands a little early and for playback that has already
    // moved on.
    QTRY_VERIFY(state->player()->position() >= 59 * kS && state->player()->position() <= 62 * kS);
    if (playing) {
        QTRY_VERIFY(state->player()->isPlaying());
        QTRY_VERIFY(state->position() > 60 * kS);
    } else {
        // Waits until the seek has settled: a play sent along with it would show by then, so the
        // check that follows means something.
        QTRY_VERIFY(!state->isBuffering());
        QVERIFY(!state->player()->isPlaying());
        QCOMPARE(state->timeString(), QStringLiteral("01:00 / 02:00"));
    }
}

void TestServerMediaVideoPlayer::spaceInATextFieldTypes()
{
    show(0);
    ServerMediaVideoPlayerState *state = open(m_clips.twoMinutes);
    QVERIFY(state);
    // The field is built by the window's own engine, so it can live in the same scene as the
    // player.
    QQmlComponent component(qmlEngine(m_view->rootObject()));
    component.setData("import QtQuick\nTextInput { width: 200; height: 20 }", QUrl());
    std::unique_ptr<QQuickItem> field(qobject_cast<QQuickItem *>(component.create()));
    QVERIFY(field);
    // This sets only the visual parent. The unique_ptr still owns the field and deletes it when
    // the test ends, before cleanup() resets the view.
    field->setParentItem(m_view->contentItem());
    field->forceActiveFocus();
    QTRY_VERIFY(field->hasActiveFocus());
    QTest::keyClick(m_view.get(), 'a');
    QTest::keyClick(m_view.get(), ' ');
    QTest::keyClick(m_view.get(), 'b');
    // The space has to arrive in the text and must not also pause the clip, though the dispatcher
    // is installed on this window and could take the key first.
    QCOMPARE(field->property("text").toString(), QStringLiteral("a b"));
    QVERIFY(state->isPlaying());
    QCOMPARE(state->seekOverlayOpacity(), 0.0);
    // Read-only, it is no field to type in: the keys drive the player again.
    field->setProperty("readOnly", true);
    key(Qt::Key_Space);
    QTRY_VERIFY(!state->player()->isPlaying());
}

void TestServerMediaVideoPlayer::boxTakesTheVideosAspectOnceKnown()
{
    show(0);
    // Held back, the clip's size is unknown for a while: its metadata names none at the top.
    m_fixture.service().faults().delay(QStringLiteral("/media/server/"), 1500ms, -1, FaultRule::Match::Prefix);
    // Does not wait for playback, since the box must be looked at while the size is still unknown.
    ServerMediaVideoPlayerState *state = open(m_clips.testCard, false);
    QVERIFY(state);
    QQuickItem *box = child(QStringLiteral("playerBox"));
    QVERIFY(box);
    // The item two parents up carries the opening transition as t. Measuring starts once t has
    // reached 1, when the box no longer moves.
    QPointer<QQuickItem> route = child(QStringLiteral("maximizedMediaView"))->parentItem()->parentItem();
    QTRY_VERIFY(route && route->property("t").toReal() >= 1);
    QVERIFY(!state->isPlaying());
    // Until the video's size is known the box keeps 16:9; the clip itself is 4:3, so the change
    // can be seen.
    QCOMPARE(box->width() / box->height(), 16.0 / 9.0);
    const QString shots = qEnvironmentVariable("CORVALEN_TEST_TMP", QDir::tempPath());
    m_view->grabWindow().save(shots + QStringLiteral("/player-4x3-before.png"));
    QTRY_VERIFY_WITH_TIMEOUT(state->isPlaying(), 30000);
    QTRY_COMPARE(box->width() / box->height(), 4.0 / 3.0);
    QTRY_VERIFY(state->outputSize().isValid());
    QCOMPARE(double(state->outputSize().width()) / state->outputSize().height(), 4.0 / 3.0);
    // Samples one pixel in the middle, a third of the way down. A lightness above 30 of 255 means
    // that a picture is drawn there and not a black box.
    QTRY_VERIFY(m_view->grabWindow().pixelColor(box->mapToScene({box->width() / 2, box->height() / 3}).toPoint()).lightness() > 30);
    m_view->grabWindow().save(shots + QStringLiteral("/player-4x3-after.png"));
}

void TestServerMediaVideoPlayer::unplayableItemsEndInTheErrorState_data()
{
    QTest::addColumn<QString>("which");
    QTest::newRow("random bytes") << QStringLiteral("random");
    QTest::newRow("missing object") << QStringLiteral("missing");
}

void TestServerMediaVideoPlayer::unplayableItemsEndInTheErrorState()
{
    QFETCH(QString, which);
    show(0);
    // One item has content that is no media, the other has no object behind it; both must end in
    // the same state.
    const QString id = which == QLatin1String("random") ? m_clips.randomBytes : m_clips.missingObject;
    ServerMediaVideoPlayerState *state = open(id, false);
    QVERIFY(state);
    QSignalSpy errors(state->player(), &MediaPlayer::errorOccurred);
    // The spy is attached after open(), so an error from before that would not be counted. The
    // error string covers that case.
    QTRY_VERIFY_WITH_TIMEOUT(errors.count() > 0 || !state->player()->errorString().isEmpty(), 30000);
    QTRY_VERIFY(!state->isBuffering());
    QCOMPARE(state->timeString(), QStringLiteral("00:00 / 00:00"));
    // With no duration there is nothing to step through: the key shows no overlay and leaves the
    // position at 0.
    key(Qt::Key_Right);
    QCOMPARE(state->seekOverlayOpacity(), 0.0);
    QCOMPARE(state->position(), 0);
    // Playing again tries the file again, and ends the same: no spinner left on.
    key(Qt::Key_Space);
    QTRY_VERIFY_WITH_TIMEOUT(errors.count() >= 1 && !state->isBuffering(), 30000);
    QVERIFY(!state->isPlaying());
    // The client still answers: Escape closes the view.
    QPointer<MaximizedMediaViewState> shown = view();
    key(Qt::Key_Escape);
    QTRY_VERIFY(!shown);
}

void TestServerMediaVideoPlayer::audioModeIgnoresFullScreenAndMovesItsGradientOnlyWhilePlaying()
{
    show(2);
    ServerMediaVideoPlayerState *state = open(m_clips.longAudio);
    QVERIFY(state);
    QVERIFY(state->isAudio());
    QCOMPARE(state->timeString().right(8), QStringLiteral(" / 12:00"));
    // No video output: nothing draws the player.
    QCOMPARE(child(QStringLiteral("videoItem"))->property("player").value<MediaPlayer *>(), nullptr);
    // An audio item never gets a video output, so no context is created, where a video has exactly
    // one.
    QCOMPARE(state->player()->renderContexts(), 0);
    QTRY_VERIFY(state->audioGradient()->isRunning());
    key(Qt::Key_F);
    QVERIFY(!state->isFullScreen());
    QVERIFY(!WindowLifecycleService::isFullScreenNotifier().value());
    // 12 minutes step by 10 s.
    const qint64 before = state->position();
    key(Qt::Key_Right);
    QCOMPARE(state->seekOverlayText(), QStringLiteral("10s"));
    // At least 10 s further, not exactly, because the clip goes on playing meanwhile.
    QVERIFY(state->position() >= before + 10 * kS);
    key(Qt::Key_Space);
    QTRY_VERIFY(!state->isPlaying());
    QTRY_VERIFY(!state->audioGradient()->isRunning());
    // Taken while the gradient stands still, to show that it later resumes from here instead of
    // starting over at a lower value.
    const qreal still = state->audioGradient()->value();
    key(Qt::Key_Space);
    QTRY_VERIFY(state->audioGradient()->isRunning());
    // It goes on from where it stood.
    QVERIFY(state->audioGradient()->value() >= still);
}

void TestServerMediaVideoPlayer::hiddenControlsLeaveTheSceneOnceFaded()
{
    // A faded control bar is not visible, so its seek bar moving with the position does not
    // redraw the window between the video's frames.
    show(0);
    ServerMediaVideoPlayerState *state = open(m_clips.twoMinutes);
    QVERIFY(state);
    QTRY_VERIFY(state->isPlaying());
    QQuickItem *bar = child(QStringLiteral("controlBar"));
    QVERIFY(bar);
    // The pointer away from the player: hovering it shows the controls again.
    QTest::mouseMove(m_view.get(), QPoint(2, 2));
    TestClock clock;
    // Starts the countdown after the test clock exists, so that advancing by 3000 ms is what runs
    // it out.
    state->resetControlsTimer();
    QVERIFY(bar->isVisible());
    clock.advance(3000ms);
    QVERIFY(!state->showControls());
    // The fade (300 ms) runs on whichever clock drives the window's animations: step both.
    const auto stepUntil = [&clock](const auto &condition) {
        // At most 250 steps of 20 ms, 5 s on either clock: ample for a 300 ms fade, yet the loop
        // ends if the bar never changes.
        for (int step = 0; step < 250 && !condition(); ++step) {
            clock.advance(20ms);
            QTest::qWait(20);
        }
        return condition();
    };
    QVERIFY(stepUntil([bar] { return !bar->isVisible(); }));
    state->resetControlsTimer();
    // Visible alone would be true from the start of the fade in; full opacity shows that it has
    // finished.
    QVERIFY(stepUntil([bar] { return bar->isVisible() && bar->opacity() == 1.0; }));
}

void TestServerMediaVideoPlayer::aStillPointerOverThePlayingVideoLetsTheControlsHide()
{
    // The window reports a pointer that rests over the video again after frames that change the
    // scene, as every video frame does: only a pointer that moves shows the controls again.
    show(0);
    ServerMediaVideoPlayerState *state = open(m_clips.twoMinutes);
    QVERIFY(state);
    QQuickItem *video = child(QStringLiteral("videoItem"));
    QVERIFY(video);
    // A quarter of the way down the picture, in its middle.
    const QPoint over = video->mapToScene(QPointF(video->width() / 2, video->height() / 4)).toPoint();
    TestClock clock;
    QTest::mouseMove(m_view.get(), over);
    QTRY_VERIFY(state->showControls());
    clock.advance(3000ms);
    QVERIFY(!state->showControls());
    int frames = 0;
    const QMetaObject::Connection counting =
        connect(m_view.get(), &QQuickWindow::frameSwapped, this, [&frames] { ++frames; });
    // Ten frames give the window the chance to report the resting pointer again; the controls must
    // still be hidden afterwards.
    QTRY_VERIFY(frames >= 10);
    // The lambda holds a reference to the local counter, so the connection must be gone before the
    // function returns.
    disconnect(counting);
    QVERIFY(state->isPlaying());
    QVERIFY(!state->showControls());
    // One pixel is enough to count as a move.
    QTest::mouseMove(m_view.get(), over + QPoint(1, 0));
    QTRY_VERIFY(state->showControls());
}

// Unlike the rules' test this one opens windows, so it needs a main that creates a GUI
// application.
QTEST_MAIN(TestServerMediaVideoPlayer)
#include "tst_server_media_video_player.moc"
