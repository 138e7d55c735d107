/*
 * Drives a MaximizedMediaViewState against the local service of a fixture and checks both what the
 * state shows and which requests reached the service. The fixture, the server and the two users
 * are made once for the whole run, while each test that needs a stored item adds its own record.
 * The usual path is addMedia, which writes into the service's state, then fetched, which reads the
 * item back through a real request, then view, which wraps it in a state whose refresh callback
 * counts into m_refreshes. Faults and holds must be set before the request they are meant for, and
 * a held answer has to be released before its result can show.
 */
#include <QSignalSpy>
#include <QTest>
#include <QUuid>

#include <memory>

#include "core/window/services/window_lifecycle_service.h"
#include "features/dashboard/widgets/server_content/media/maximized/maximized_media_view_state.h"
#include "support/service_fixture.h"

using Tab = ServerMediaTab::Value;

namespace {

// The username is built from the id, so member("a") is "member a", and the tests look for exactly
// that text. No thumbnail key is set.
ServerMember member(const QString &id, bool admin = false)
{
    return ServerMember{id, QStringLiteral("member ") + id, QStringLiteral("1234"), std::nullopt, admin, DateTime::currentLocal()};
}

} // namespace

// The maximized view's state against the local service: likes with their snapshot undo, the
// refetch that closes the view of a gone item, deletion, rights, members and the Escape chain.
class TestMaximizedMediaViewState : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void isImage_data();
    void isImage();
    void deleteRights_data();
    void deleteRights();
    void membersResolveToAPlaceholderWhenUnknown();
    void quickTogglesSendOneLikeAndAFailureRestoresTheCount();
    void failedUnlikeAtZeroRestoresWhatWasShown();
    void likeNeedsAUser();
    void refetch_data();
    void refetch();
    void deletion_data();
    void deletion();
    void escapeWalksTheChain();
    void openMenuClosesBeforeTheMetadataPage();
    void answerAfterClosingChangesNothing();
    void missingMediaCookieIsLookedUpOnceBeforeTheMediaArea();

private:
    QString addMedia(int likes, bool likedByMe = false);
    ServerMediaItem fetched(const QString &mediaId);
    // The default cookie stands for a view that was opened with one already at hand; passing
    // nullopt makes the state look it up itself.
    std::unique_ptr<MaximizedMediaViewState> view(const ServerMediaItem &item, std::optional<QString> user,
                                                  QList<ServerMember> members = {}, Tab tab = ServerMediaTab::images,
                                                  std::optional<QString> cookie = QStringLiteral("CloudFront-Policy=p"));
    // The path as fault rules and the request log spell it. Sub-resources are reached by
    // appending, for example "/likes" or "/comments".
    QString mediaPath(const QString &mediaId) const
    {
        return QStringLiteral("/secure/servers/") + m_server + QStringLiteral("/media/") + mediaId;
    }

    ServiceFixture m_fixture;
    QString m_server;
    QString m_me;
    QString m_other;
    // Calls of the view's onRefresh since init(). It lives in the test object, so it can still
    // count after a view is destroyed.
    int m_refreshes = 0;
};

// m_me is the signed-in owner, read back from the server's creatorId. m_other is put into the
// member list directly in the service's state, so that the uploader used by addMedia belongs to
// the server.
void TestMaximizedMediaViewState::initTestCase()
{
    m_fixture.start();
    m_other = m_fixture.service().addUser(QStringLiteral("mira@corvalen.test"), QStringLiteral("mira"), QStringLiteral("correct horse"));
    m_server = m_fixture.signInOwnerOf(QStringLiteral("Viewing Room"));
    m_me = m_fixture.service().state().servers.byId(m_server)->creatorId;
    m_fixture.service().state().servers.byId(m_server)->members.append({m_other, wire_time::now()});
}

// Clearing the log lets each test count requests from zero, and clearing the faults stops a rule
// of one test from answering another. Media records stay in the service, which is why the tests
// work with fresh ids.
void TestMaximizedMediaViewState::init()
{
    m_refreshes = 0;
    m_fixture.service().faults().clear();
    m_fixture.service().requestLog().clear();
}

// Runs after a failed check too, since a failing QCOMPARE just returns from the test. Without it,
// answers held by that test would stay held, and the static full-screen flag would swallow the
// first Escape of a later test.
void TestMaximizedMediaViewState::cleanup()
{
    m_fixture.service().releaseHeldAnswers();
    WindowLifecycleService::isFullScreenNotifier().setValue(false);
}

// Stores a finished image uploaded by m_other and returns its id. The likers are made-up ids, so
// addMedia(7) gives liker-0 to liker-6 and a count of 7; likedByMe adds m_me on top, so
// addMedia(0, true) has one like.
QString TestMaximizedMediaViewState::addMedia(int likes, bool likedByMe)
{
    MediaRecord media;
    media.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    media.serverId = m_server;
    media.createdBy = m_other;
    media.title = QStringLiteral("Picture");
    media.contentType = QStringLiteral("image/png");
    media.mediaContext = QStringLiteral("server-image");
    media.status = MediaRecord::Status::Ready;
    media.s3Key = QStringLiteral("media/server/") + m_server + u'/' + media.id + QStringLiteral("/picture.png");
    for (int i = 0; i < likes; ++i)
        media.likedBy.append(QStringLiteral("liker-%1").arg(i));
    if (likedByMe)
        media.likedBy.append(m_me);
    // The record has been moved from, so the id is taken from the stored one that add returns.
    return m_fixture.service().state().media.add(std::move(media)).id;
}

// Both the task's result and the optional media are used without a check, so the record must exist
// and no fault may yet cover its path. Each call also leaves one GET in the request log, which
// tests that count GETs have to include.
ServerMediaItem TestMaximizedMediaViewState::fetched(const QString &mediaId)
{
    GetSingleServerMediaService service{ApiRequestService()};
    return *awaitTask(service.request(mediaId, m_server)).data.media;
}

// The uploader is made from the item's createdBy and handed over apart from the member list, so it
// can be resolved even when members is empty.
std::unique_ptr<MaximizedMediaViewState> TestMaximizedMediaViewState::view(const ServerMediaItem &item, std::optional<QString> user,
                                                                           QList<ServerMember> members, Tab tab,
                                                                           std::optional<QString> cookie)
{
    MaximizedMediaViewInputs inputs;
    inputs.serverId = m_server;
    inputs.item = item;
    inputs.uploader = member(item.createdBy);
    inputs.mediaTab = tab;
    inputs.mediaCookieHeader = std::move(cookie);
    inputs.currentUserId = std::move(user);
    inputs.members = std::move(members);
    // Captures the test object and not the view state, so a request that ends after the view is
    // gone can still report its refresh.
    inputs.onRefresh = [this] { ++m_refreshes; };
    return std::make_unique<MaximizedMediaViewState>(inputs);
}

// Three things can make an item an image: the images tab, an image content type, or a known
// extension on the S3 key. Each of the first four rows lets just one of them decide; the others
// show that none applies.
void TestMaximizedMediaViewState::isImage_data()
{
    QTest::addColumn<int>("tab");
    QTest::addColumn<QString>("contentType");
    QTest::addColumn<QString>("s3Key");
    QTest::addColumn<bool>("image");

    QTest::newRow("images tab") << int(Tab::images) << "video/mp4" << "media/a.mp4" << true;
    // Upper case in the type and mixed case in the extension below must both match, so the
    // comparison ignores case.
    QTest::newRow("content type") << int(Tab::videos) << "IMAGE/WEBP" << "media/a" << true;
    QTest::newRow("extension") << int(Tab::videos) << "application/octet-stream" << "media/a.JPeG" << true;
    QTest::newRow("svg extension") << int(Tab::audio) << "" << "media/a.svg" << true;
    QTest::newRow("video") << int(Tab::videos) << "video/mp4" << "media/a.mp4" << false;
    // The key ends in "jpg" but has no dot, so there is no extension to read. In the last row the
    // dot is there but nothing follows it.
    QTest::newRow("no extension") << int(Tab::videos) << "application/octet-stream" << "media/jpg" << false;
    QTest::newRow("bin") << int(Tab::audio) << "application/octet-stream" << "media/a.bin" << false;
    QTest::newRow("dot at the end") << int(Tab::videos) << "" << "media/a." << false;
}

void TestMaximizedMediaViewState::isImage()
{
    QFETCH(int, tab);
    QFETCH(QString, contentType);
    QFETCH(QString, s3Key);
    ServerMediaItem item;
    item.contentType = contentType;
    item.s3Key = s3Key;
    // The table stores the tab as an int, since the column is declared that way. fromIndex is
    // dereferenced unchecked, so a new row must carry a valid tab index.
    const auto state = view(item, m_me, {}, ServerMediaTab::fromIndex(tab)->value());
    QTEST(state->isImage(), "image");
}

void TestMaximizedMediaViewState::deleteRights_data()
{
    using User = std::optional<QString>;
    QTest::addColumn<User>("user");
    QTest::addColumn<QString>("creator");
    QTest::addColumn<QList<ServerMember>>("members");
    QTest::addColumn<bool>("canDelete");

    // User and creator are both "nothing" here: a missing user must not be taken as equal to an
    // empty creator id.
    QTest::newRow("no user") << User() << QString() << QList<ServerMember>{} << false;
    QTest::newRow("creator") << User(u"me"_qs) << u"me"_qs << QList<ServerMember>{member(u"me"_qs)} << true;
    QTest::newRow("admin") << User(u"me"_qs) << u"other"_qs << QList<ServerMember>{member(u"me"_qs, true)} << true;
    QTest::newRow("plain member") << User(u"me"_qs) << u"other"_qs << QList<ServerMember>{member(u"me"_qs)} << false;
    // With two entries for the same id the first one decides, so the admin flag of the second
    // gives no right.
    QTest::newRow("first entry counts") << User(u"me"_qs) << u"other"_qs
                                        << QList<ServerMember>{member(u"me"_qs), member(u"me"_qs, true)} << false;
    // Another member's admin flag does not help: the entry looked up has to be the current user's
    // own.
    QTest::newRow("not a member") << User(u"me"_qs) << u"other"_qs << QList<ServerMember>{member(u"other"_qs, true)} << false;
}

void TestMaximizedMediaViewState::deleteRights()
{
    using User = std::optional<QString>;
    QFETCH(User, user);
    QFETCH(QString, creator);
    QFETCH(QList<ServerMember>, members);
    ServerMediaItem item;
    item.createdBy = creator;
    const auto state = view(item, user, members);
    QTEST(state->canDeleteMedia(), "canDelete");
}

// Three sources are tried: the member list, the uploader passed in the inputs, and finally a
// placeholder. The placeholder keeps the id that was asked for, so the caller still knows whom it
// stands for, and it never grants admin rights.
void TestMaximizedMediaViewState::membersResolveToAPlaceholderWhenUnknown()
{
    ServerMediaItem item;
    item.createdBy = u"uploader"_qs;
    const auto state = view(item, m_me, {member(u"a"_qs)});
    QCOMPARE(state->getMember(u"a"_qs).username, u"member a"_qs);
    QCOMPARE(state->getMember(u"uploader"_qs).username, u"member uploader"_qs);
    const ServerMember unknown = state->getMember(u"gone"_qs);
    QCOMPARE(unknown.memberId, u"gone"_qs);
    QCOMPARE(unknown.username, u"Unknown"_qs);
    QCOMPARE(unknown.identifier, u"0000"_qs);
    QVERIFY(!unknown.isAdmin && !unknown.profilePictureThumbnailS3Key);
}

// Three toggles from "not liked" end at "liked", so the count goes 7, 8, 7, 8 on screen while one
// POST is enough to reach the final state. When that POST fails, count, flag and liker list all go
// back to what they were before the first toggle.
void TestMaximizedMediaViewState::quickTogglesSendOneLikeAndAFailureRestoresTheCount()
{
    const QString media = addMedia(7);
    const QString likes = mediaPath(media) + QStringLiteral("/likes");
    // Holding the answer keeps the first like in flight while the other toggles arrive. Both rules
    // name the /likes path alone, so the fetch of the item below still succeeds.
    m_fixture.service().faults().hold(likes);
    m_fixture.service().faults().failWith(likes, 500, R"({"message":"Not now."})");
    const auto state = view(fetched(media), m_me);
    QCOMPARE(state->likesCount(), 7);
    state->toggleLike();
    state->toggleLike();
    state->toggleLike();
    QVERIFY(state->isLiked());
    QCOMPARE(state->likesCount(), 8);
    QVERIFY(state->likesFrom().contains(m_me));
    QTRY_COMPARE(m_fixture.service().requestLog().count("POST", likes), 1);
    // Only now can the 500 arrive. Until this point the view shows the expected like, not a
    // confirmed one.
    m_fixture.service().releaseHeldAnswers();
    QTRY_VERIFY(!state->isTogglingLike());
    QVERIFY(!state->isLiked());
    QCOMPARE(state->likesCount(), 7);
    QVERIFY(!state->likesFrom().contains(m_me));
    // Counted again after the failure has settled: the undo is local, with neither a second POST
    // nor a DELETE behind it.
    QCOMPARE(m_fixture.service().requestLog().count("POST", likes), 1);
    QCOMPARE(m_fixture.service().requestLog().count("DELETE", likes), 0);
}

void TestMaximizedMediaViewState::failedUnlikeAtZeroRestoresWhatWasShown()
{
    // Liked, with a count that says 0: the unlike is held at 0, and its failure must not show 1.
    ServerMediaItem item = fetched(addMedia(0, true));
    // Only the local copy is changed. The service's record still has m_me as its one liker, so the
    // list and the count disagree on purpose.
    item.likes.count = 0;
    m_fixture.service().faults().failWith(mediaPath(item.id) + QStringLiteral("/likes"), 500);
    const auto state = view(item, m_me);
    QVERIFY(state->isLiked());
    state->toggleLike();
    QCOMPARE(state->likesCount(), 0);
    QTRY_VERIFY(!state->isTogglingLike());
    QVERIFY(state->isLiked());
    QCOMPARE(state->likesCount(), 0);
    QCOMPARE(state->likesFrom(), QStringList{m_me});
}

// Without a current user the toggle returns before anything starts: no request state, no change of
// the count, and no right to delete either.
void TestMaximizedMediaViewState::likeNeedsAUser()
{
    const QString media = addMedia(3);
    const auto state = view(fetched(media), std::nullopt);
    state->toggleLike();
    QVERIFY(!state->isTogglingLike());
    QCOMPARE(state->likesCount(), 3);
    QVERIFY(!state->canDeleteMedia());
}

// 403 and 404 both mean the user can no longer see the item, so the view closes; a 500 may pass
// and leaves it open. Status 0 is this table's mark for "set no fault".
void TestMaximizedMediaViewState::refetch_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("closes");

    QTest::newRow("gone") << 404 << true;
    QTest::newRow("forbidden") << 403 << true;
    QTest::newRow("server error") << 500 << false;
    QTest::newRow("ok") << 0 << false;
}

void TestMaximizedMediaViewState::refetch()
{
    QFETCH(int, status);
    QFETCH(bool, closes);
    const QString media = addMedia(2);
    // The copy is taken before the service's record gains a like and before any fault is set on
    // the same path. The view therefore starts with "Old title" and 2 likes while the service
    // holds "Picture" and 3, which makes a replaced item visible.
    ServerMediaItem stale = fetched(media);
    stale.title = QStringLiteral("Old title");
    m_fixture.service().state().media.byId(media)->likedBy.append(m_me);
    if (status)
        m_fixture.service().faults().failWith(mediaPath(media), status, R"({"message":"No."})");
    const auto state = view(stale, m_me);
    QSignalSpy closed(state.get(), &MaximizedMediaViewState::closeRequested);
    awaitTask(state->fetchLatestMedia());
    QCOMPARE(closed.count(), closes ? 1 : 0);
    // Closing for a gone item also refreshes the dashboard, once. A plain successful refetch does
    // not.
    QCOMPARE(m_refreshes, closes ? 1 : 0);
    // A fetched copy replaces the item and its likes; a failure leaves the view as it was.
    QCOMPARE(state->title(), status ? QStringLiteral("Old title") : QStringLiteral("Picture"));
    QCOMPARE(state->likesCount(), status ? 2 : 3);
    QCOMPARE(state->isLiked(), !status);
}

// Only 200 counts as deleted. A 204 is handled like an error: the view stays open and no refresh
// follows.
void TestMaximizedMediaViewState::deletion_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("closes");

    QTest::newRow("200") << 200 << true;
    QTest::newRow("204") << 204 << false;
    QTest::newRow("500") << 500 << false;
}

void TestMaximizedMediaViewState::deletion()
{
    QFETCH(int, status);
    QFETCH(bool, closes);
    const QString media = addMedia(0);
    const auto state = view(fetched(media), m_me);
    if (status != 200) {
        // The rule is limited to DELETE, since GET uses the same path. The 200 row adds no rule
        // and lets the service really delete the record.
        FaultRule rule;
        rule.method = "DELETE";
        rule.path = mediaPath(media);
        rule.status = status;
        rule.body = status == 204 ? QByteArray() : QByteArray(R"({"message":"No."})");
        m_fixture.service().faults().add(rule);
    }
    QSignalSpy closed(state.get(), &MaximizedMediaViewState::closeRequested);
    state->setShowDeleteConfirmation(true);
    state->deleteMedia();
    // The second call comes while the first is in flight and must be ignored; the count of one
    // DELETE at the end proves it.
    state->deleteMedia();
    QVERIFY(state->isDeletingMedia());
    if (closes) {
        QVERIFY(closed.wait());
        QCOMPARE(m_refreshes, 1);
        // The flag stays set after a success, so nothing can start another deletion while the view
        // is on its way out. After a failure it is cleared, as the other branch checks.
        QVERIFY(state->isDeletingMedia());
    } else {
        QTRY_VERIFY(!state->isDeletingMedia());
        QVERIFY(!state->showDeleteConfirmation());
        QCOMPARE(closed.count(), 0);
        QCOMPARE(m_refreshes, 0);
    }
    QCOMPARE(m_fixture.service().requestLog().count("DELETE", mediaPath(media)), 1);
}

// One Escape undoes one layer, in this order: full screen, delete confirmation, active comment,
// metadata page, zoom, and at last the view itself. All layers but the comment are set up first,
// so each press also shows that the lower ones were left alone.
void TestMaximizedMediaViewState::escapeWalksTheChain()
{
    const auto state = view(fetched(addMedia(0)), m_me);
    QSignalSpy closed(state.get(), &MaximizedMediaViewState::closeRequested);
    state->start();
    // The viewer does not exist until start() has run and the event loop has turned, hence the
    // wait before the pointer is taken.
    QTRY_VERIFY(state->imageViewer());
    ServerMediaImageViewerState *viewer = state->imageViewer();
    viewer->setSpace({1000, 500});
    // Leaves the viewer zoomed, the layer that the last but one Escape has to reset.
    viewer->onPointerSignal(-120, 1000, 500);
    state->openMetadata();
    state->setShowDeleteConfirmation(true);
    WindowLifecycleService::isFullScreenNotifier().setValue(true);

    QVERIFY(state->handleEscape());
    QVERIFY(!WindowLifecycleService::isFullScreenNotifier().value());
    QVERIFY(state->showDeleteConfirmation());
    QVERIFY(state->handleEscape());
    QVERIFY(!state->showDeleteConfirmation());
    QVERIFY(state->isMetadataOpen());
    // Set only now, with the metadata page still open, to show that leaving a reply comes before
    // closing the page.
    state->setActiveComment(u"c1"_qs, MaximizedMediaViewState::CommentActionMode::Reply);
    QVERIFY(state->handleEscape());
    QVERIFY(!state->activeCommentId());
    QCOMPARE(state->activeCommentAction(), MaximizedMediaViewState::CommentActionMode::None);
    QVERIFY(state->isMetadataOpen());
    QVERIFY(state->handleEscape());
    QVERIFY(!state->isMetadataOpen());
    QVERIFY(viewer->hasZoomModifications());
    QVERIFY(state->handleEscape());
    QVERIFY(!viewer->hasZoomModifications());
    // Five presses have been handled and none asked to close; the sixth finds no layer left and
    // does.
    QCOMPARE(closed.count(), 0);
    QVERIFY(state->handleEscape());
    QCOMPARE(closed.count(), 1);
}

// Only one menu can be open: announcing the second calls the first one's close function. Escape
// then closes the second and forgets its function, so the next Escape goes on to the metadata page
// and secondClosed stays at 1.
void TestMaximizedMediaViewState::openMenuClosesBeforeTheMetadataPage()
{
    const auto state = view(fetched(addMedia(0)), m_me);
    int firstClosed = 0;
    int secondClosed = 0;
    state->openMetadata();
    state->menuOpened([&] { ++firstClosed; });
    state->menuOpened([&] { ++secondClosed; });
    QCOMPARE(firstClosed, 1);
    QVERIFY(state->handleEscape());
    QCOMPARE(secondClosed, 1);
    QVERIFY(state->isMetadataOpen());
    QVERIFY(state->handleEscape());
    QVERIFY(!state->isMetadataOpen());
    QCOMPARE(secondClosed, 1);
}

void TestMaximizedMediaViewState::answerAfterClosingChangesNothing()
{
    const QString media = addMedia(4);
    const ServerMediaItem item = fetched(media);
    // Set after fetched, which would otherwise wait for an answer that is being held. The prefix
    // match makes the hold cover the sub-resources too: /comments, /views and /likes.
    m_fixture.service().faults().hold(mediaPath(media), -1, FaultRule::Match::Prefix);
    auto state = view(item, m_me);
    state->start();
    state->toggleLike();
    // The refetch, the comment list, the view record and the like are in flight when the view
    // goes; each is waited for by name, since a stray late request of another test may count.
    const RequestLog &log = m_fixture.service().requestLog();
    // Two, because the GET made by fetched above is already in the log; the second is the refetch
    // from start().
    QTRY_COMPARE(log.count("GET", mediaPath(media)), 2);
    QTRY_COMPARE(log.count("GET", mediaPath(media) + QStringLiteral("/comments")), 1);
    QTRY_COMPARE(log.count("POST", mediaPath(media) + QStringLiteral("/views")), 1);
    QTRY_COMPARE(log.count("POST", mediaPath(media) + QStringLiteral("/likes")), 1);
    // Destroys the state while its requests are unanswered, so their answers arrive with no view
    // left to change.
    state.reset();
    m_fixture.service().releaseHeldAnswers();
    // The counted view still refreshes the dashboard, which outlives the view.
    QTRY_COMPARE(m_refreshes, 1);
    // The like was sent before the view went, so the service still keeps it.
    QTRY_VERIFY(m_fixture.service().state().media.byId(media)->likedBy.contains(m_me));
}

void TestMaximizedMediaViewState::missingMediaCookieIsLookedUpOnceBeforeTheMediaArea()
{
    const QString media = addMedia(0);
    DashboardRequests requests;
    // Asks for the signed cookie first, so that the header read on the next line exists and can
    // serve as the expected value.
    awaitTask(requests.getCloudfrontSignedCookieService.request(m_server));
    const std::optional<QString> header = awaitTask(ApiClient::getCloudfrontCookiesHeader(m_server));
    QVERIFY(header && !header->isEmpty());
    const auto state = view(fetched(media), m_me, {}, ServerMediaTab::images, std::nullopt);
    // Changed after the item was fetched, so "Renamed" and the one comment can reach the view only
    // through the requests that start() sends.
    MediaRecord *record = m_fixture.service().state().media.byId(media);
    record->title = QStringLiteral("Renamed");
    Comment comment;
    comment.id = QStringLiteral("c1");
    comment.createdBy = m_other;
    comment.creationDate = wire_time::now();
    comment.content = QStringLiteral("hello");
    record->comments.append(comment);
    QVERIFY(!state->mediaAreaReady());
    state->start();
    QTRY_VERIFY(state->mediaAreaReady());
    // The viewer must carry the very header that the lookup gives. The media area is not ready
    // before it is there.
    QCOMPARE(state->imageViewer()->mediaCookieHeader(), *header);
    // The refetch, the comment list and the view record answer before the view goes: a task
    // still waiting on its reply when the process ends is never freed.
    QTRY_COMPARE(state->title(), QStringLiteral("Renamed"));
    QTRY_COMPARE(state->commentList()->rowCount(), 1);
    QTRY_COMPARE(m_refreshes, 1);
}

// The awaits and QTRY checks need an application object with an event loop, which this macro
// provides. As the class is declared in a .cpp file, its moc output has to be included below it.
QTEST_MAIN(TestMaximizedMediaViewState)
#include "tst_maximized_media_view_state.moc"
