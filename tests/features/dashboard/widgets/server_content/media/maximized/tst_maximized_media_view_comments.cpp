/*
 * Builds a maximized media view state on top of a local service fixture and checks it from both
 * ends: the requests the service logged and the comments, flags and notices the view exposes. Each
 * test plants media and comments straight in the service's state, opens a view on them, triggers
 * one or more actions and waits on the event loop for their results. One fixture, server and pair
 * of users are shared by the whole run, while the refresh counter, captured log lines, fault rules
 * and request log start empty for each test. Records must be planted before the view is built if
 * its first list is to hold them.
 */
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>
#include <QUuid>

#include <memory>

#include "features/dashboard/widgets/server_content/media/maximized/maximized_media_view_state.h"
#include "support/service_fixture.h"

namespace {

// The name is derived from the id, so id "a" gives "member a". Callers here leave admin at false,
// so no member handed to the view is marked as an admin.
ServerMember member(const QString &id, bool admin = false)
{
    return ServerMember{id, QStringLiteral("member ") + id, QStringLiteral("1234"), std::nullopt, admin, DateTime::currentLocal()};
}

// Debug lines of the view's category, collected while a test runs.
QStringList g_logged;
// The handler that was active before collect(). It stays null until initTestCase() has stored it,
// which is why collect() checks it before forwarding.
QtMessageHandler g_previous = nullptr;

// Messages of the view's category are kept, whatever their type, and not printed; the rest go on
// to the earlier handler so that test output still appears. The category pointer may be null,
// hence the check before comparing.
void collect(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    if (context.category && QByteArrayView(context.category) == "corvalen.media.maximized")
        g_logged.append(text);
    else if (g_previous)
        g_previous(type, context, text);
}

} // namespace

// The maximized view's comment section against the local service over TLS: what each write
// sends and refetches, in order, what a failure leaves, the reload's guard and bubble, the
// newest fetch winning, and the writes' rules on the service's side.
class TestMaximizedMediaViewComments : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test runs initTestCase() once, and init() and cleanup() around each test function and
    // each of its data rows, so a row never sees the counters or faults of the one before.
    void initTestCase();
    void init();
    void cleanup();

    void writesSendTheirRequestAndRefetchInOrder_data();
    void writesSendTheirRequestAndRefetchInOrder();
    void failedOrBlankNewCommentSendsNothingMore();
    void replyOpensEveryThreadAboveIt();
    void refusedListKeepsTheOldOneAndReportsTheField();
    void reloadRunsOnceWhileOneIsUnderWay();
    void lateAnswerOfAnOlderFetchIsNotApplied();
    void newCommentAnsweredAfterTheViewWentStillRefreshes();
    void refetchClosesAnEditOfADeletedCommentButKeepsAReply();
    void serviceRules_data();
    void serviceRules();

private:
    QString addMedia(const QString &owner);
    QString addComment(const QString &media, const QString &author, const QString &content,
                       std::optional<QString> parent = std::nullopt, bool deleted = false);
    std::unique_ptr<MaximizedMediaViewState> view(const QString &media);
    QString mediaPath(const QString &media) const
    {
        return QStringLiteral("/secure/servers/") + m_server + QStringLiteral("/media/") + media;
    }
    // Renders log entries from index `from` on as "METHOD path", for example "GET
    // /secure/servers/S/media/M/comments". As view() empties the log last, index 0 means the first
    // request after the view was ready.
    QStringList requestsSince(qsizetype from) const
    {
        QStringList lines;
        const auto &entries = m_fixture.service().requestLog().entries();
        for (qsizetype i = from; i < entries.size(); ++i)
            lines.append(QString::fromLatin1(entries[i].method) + u' ' + entries[i].path);
        return lines;
    }

    // Mutable so that the const requestsSince() can reach the service and its log.
    mutable ServiceFixture m_fixture;
    QString m_server;
    QString m_me;
    QString m_other;
    // Counts calls of the onRefresh callback that view() installs; init() sets it back to 0.
    int m_refreshes = 0;
};

// Signing in must come before the two reads of the server record, since it yields the server's id.
// The signed-in user's own id is taken from that record's creator. The second user becomes a plain
// entry in the member list, without a request. The log handler goes in last, so lines from the
// setup are not collected.
void TestMaximizedMediaViewComments::initTestCase()
{
    m_fixture.start();
    m_other = m_fixture.service().addUser(QStringLiteral("mira@corvalen.test"), QStringLiteral("mira"), QStringLiteral("correct horse"));
    m_server = m_fixture.signInOwnerOf(QStringLiteral("Comment Room"));
    m_me = m_fixture.service().state().servers.byId(m_server)->creatorId;
    m_fixture.service().state().servers.byId(m_server)->members.append({m_other, wire_time::now()});
    g_previous = qInstallMessageHandler(collect);
}

void TestMaximizedMediaViewComments::init()
{
    m_refreshes = 0;
    g_logged.clear();
    m_fixture.service().faults().clear();
    m_fixture.service().requestLog().clear();
}

// Runs after a failed test too, so an answer still held when a check returned early does not stay
// held into the next test.
void TestMaximizedMediaViewComments::cleanup()
{
    m_fixture.service().releaseHeldAnswers();
}

// Stores a video ready for viewing and returns its new id. The owner matters to the delete rules
// in serviceRules(); the other fields are the same for each item.
QString TestMaximizedMediaViewComments::addMedia(const QString &owner)
{
    MediaRecord media;
    media.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    media.serverId = m_server;
    media.createdBy = owner;
    media.title = QStringLiteral("Clip");
    media.contentType = QStringLiteral("video/mp4");
    media.mediaContext = QStringLiteral("server-video");
    media.status = MediaRecord::Status::Ready;
    media.s3Key = QStringLiteral("media/server/") + m_server + u'/' + media.id + QStringLiteral("/clip.mp4");
    // The id is read from the stored record because the local one has been moved from.
    return m_fixture.service().state().media.add(std::move(media)).id;
}

// Appends to the stored media, which must already exist. Order is kept, so the first comment added
// is comments[0] on the service. No request is made, so a view that is already open learns of the
// comment only at its next fetch.
QString TestMaximizedMediaViewComments::addComment(const QString &media, const QString &author, const QString &content,
                                                   std::optional<QString> parent, bool deleted)
{
    Comment comment;
    comment.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    comment.createdBy = author;
    comment.creationDate = wire_time::now();
    comment.content = content;
    comment.parent = std::move(parent);
    comment.isDeleted = deleted;
    m_fixture.service().state().media.byId(media)->comments.append(comment);
    return comment.id;
}

// Loads the item through the real request, then waits for the first comment fetch, so tests start
// from a filled list. The media must have been added before, as the answer's item is dereferenced
// unchecked.
std::unique_ptr<MaximizedMediaViewState> TestMaximizedMediaViewComments::view(const QString &media)
{
    GetSingleServerMediaService single{ApiRequestService()};
    MaximizedMediaViewInputs inputs;
    inputs.serverId = m_server;
    inputs.item = *awaitTask(single.request(media, m_server)).data.media;
    inputs.uploader = member(inputs.item.createdBy);
    inputs.mediaTab = ServerMediaTab::videos;
    inputs.mediaCookieHeader = QStringLiteral("CloudFront-Policy=p");
    inputs.currentUserId = m_me;
    inputs.members = {member(m_me), member(m_other)};
    // Captures the test object and not the state, so the callback stays valid after the view is
    // destroyed.
    inputs.onRefresh = [this] { ++m_refreshes; };
    auto state = std::make_unique<MaximizedMediaViewState>(inputs);
    awaitTask(state->fetchComments());
    // Drops the item and comment requests made above, leaving the log to what the test itself
    // causes.
    m_fixture.service().requestLog().clear();
    return state;
}

void TestMaximizedMediaViewComments::writesSendTheirRequestAndRefetchInOrder_data()
{
    QTest::addColumn<QString>("write");
    QTest::addColumn<QString>("method");
    QTest::addColumn<bool>("refetchesItem");

    QTest::newRow("new comment") << "comment" << "POST" << true;
    QTest::newRow("reply") << "reply" << "POST" << true;
    QTest::newRow("edit") << "edit" << "PUT" << false;
    QTest::newRow("delete") << "delete" << "DELETE" << true;
}

void TestMaximizedMediaViewComments::writesSendTheirRequestAndRefetchInOrder()
{
    QFETCH(QString, write);
    QFETCH(QString, method);
    QFETCH(bool, refetchesItem);
    const QString media = addMedia(m_other);
    const QString mine = addComment(media, m_me, QStringLiteral("first"));
    const auto state = view(media);
    QCOMPARE(state->comments().size(), 1);
    const QString comments = mediaPath(media) + QStringLiteral("/comments");

    // A new comment is posted to the list's path; the other three writes address one comment, as
    // in ".../comments/ID". For a reply that id is the parent's.
    QString target = comments;
    if (write == u"comment") {
        state->commentController()->setText(QStringLiteral("  hello\n "));
        QVERIFY(state->hasCommentText());
        state->sendComment();
        // Checked before the event loop runs again, so the flag has to be set within sendComment()
        // itself.
        QVERIFY(state->isSendingComment());
        QTRY_VERIFY(!state->isSendingComment());
        QCOMPARE(state->commentController()->text(), QString());
    } else {
        target = comments + u'/' + mine;
        bool accepted = false;
        if (write == u"reply")
            accepted = awaitTask(state->createReply(mine, QStringLiteral("hello")));
        else if (write == u"edit")
            accepted = awaitTask(state->updateComment(mine, QStringLiteral("hello")));
        else
            accepted = awaitTask(state->deleteComment(mine));
        QVERIFY(accepted);
    }
    // The list is refetched before the write reports; the item refetch is not waited for.
    QStringList expected{method + u' ' + target, QStringLiteral("GET ") + comments};
    if (refetchesItem)
        expected.append(QStringLiteral("GET ") + mediaPath(media));
    // Compares the whole list, so an extra, missing or reordered request fails. It retries because
    // the item request may reach the log after the write has reported.
    QTRY_COMPARE(requestsSince(0), expected);
    QCOMPARE(m_refreshes, refetchesItem ? 1 : 0);

    const LoggedRequest &sent = m_fixture.service().requestLog().entries().first();
    // The exact body shows that "  hello\n " was trimmed, and that a reply names its parent only
    // through the path.
    if (method != u"DELETE")
        QCOMPARE(sent.body, QByteArray(R"({"content":"hello"})"));
    // The list the write reported on already holds the change.
    const auto &list = state->comments();
    if (write == u"comment" || write == u"reply") {
        QCOMPARE(list.size(), 2);
        QCOMPARE(list.last().content, QStringLiteral("hello"));
        QCOMPARE(list.last().parent, write == u"reply" ? std::optional<QString>(mine) : std::nullopt);
    } else if (write == u"edit") {
        QCOMPARE(list.first().content, QStringLiteral("hello"));
    } else {
        // A deleted comment stays in the list and is only marked.
        QVERIFY(list.first().isDeleted);
    }
}

void TestMaximizedMediaViewComments::failedOrBlankNewCommentSendsNothingMore()
{
    const QString media = addMedia(m_other);
    const auto state = view(media);
    const QString comments = mediaPath(media) + QStringLiteral("/comments");

    state->commentController()->setText(QStringLiteral(" \n\t "));
    QVERIFY(!state->hasCommentText());
    state->sendComment();
    QVERIFY(!state->isSendingComment());
    // No waiting is needed here: a blank text that was sent late would still show up in the exact
    // request list compared further down.
    QCOMPARE(m_fixture.service().requestLog().entries().size(), 0);

    m_fixture.service().faults().failWith(comments, 500, R"({"message":"Not now."})");
    state->commentController()->setText(QStringLiteral("kept"));
    state->sendComment();
    // The second call comes while the first is under way and must be ignored, so just one POST is
    // expected below. The failure also causes no refetch, keeps the typed text and logs one line.
    state->sendComment();
    QTRY_VERIFY(!state->isSendingComment());
    QCOMPARE(requestsSince(0), QStringList{QStringLiteral("POST ") + comments});
    QCOMPARE(state->commentController()->text(), QStringLiteral("kept"));
    QVERIFY(state->hasCommentText());
    QCOMPARE(m_refreshes, 0);
    QCOMPARE(g_logged.size(), 1);
    QVERIFY(g_logged.first().startsWith(QStringLiteral("Failed to create server media comment: ")));
}

void TestMaximizedMediaViewComments::replyOpensEveryThreadAboveIt()
{
    const QString media = addMedia(m_other);
    const QString top = addComment(media, m_other, QStringLiteral("top"));
    const QString middle = addComment(media, m_other, QStringLiteral("middle"), top);
    const QString low = addComment(media, m_other, QStringLiteral("low"), middle);
    const QString elsewhere = addComment(media, m_other, QStringLiteral("elsewhere"));
    const auto state = view(media);
    state->collapseAllComments();
    // Collapsing covers comments without replies too: all four ids are in the set.
    QCOMPARE(state->collapsedCommentIds().size(), 4);
    state->changeActionMode(low, CommentActionMode::Reply);

    QVERIFY(awaitTask(state->createReply(low, QStringLiteral("deepest"))));
    QVERIFY(!state->activeCommentId());
    // The reply went to low, so low and its ancestors middle and top leave the collapsed set,
    // while the unrelated thread stays as it was.
    QCOMPARE(state->collapsedCommentIds(), QSet<QString>{elsewhere});
    QCOMPARE(state->expandedCommentIds(), (QSet<QString>{top, middle, low}));

    // The same choice twice closes the action; another one replaces it.
    state->changeActionMode(top, CommentActionMode::Edit);
    state->changeActionMode(top, CommentActionMode::Edit);
    QVERIFY(!state->activeCommentId());
    state->changeActionMode(top, CommentActionMode::Edit);
    state->changeActionMode(middle, CommentActionMode::Reply);
    QCOMPARE(state->activeCommentId(), middle);
    QCOMPARE(state->activeCommentAction(), CommentActionMode::Reply);
}

void TestMaximizedMediaViewComments::refusedListKeepsTheOldOneAndReportsTheField()
{
    const QString media = addMedia(m_other);
    addComment(media, m_other, QStringLiteral("kept"));
    const auto state = view(media);
    QSignalSpy notices(state.get(), &MaximizedMediaViewState::reloadNoticeRequested);
    const QString comments = mediaPath(media) + QStringLiteral("/comments");
    // The first comment is complete and the second lacks its date. One bad entry refuses the whole
    // answer, so "fine" must not appear, and the log names the field by its zero-based index,
    // comments[1].
    const QByteArray broken = R"({"message":"ok","comments":[)"
                              R"({"id":"a","created_by":"u","creation_date":"2024-01-01T00:00:00Z","content":"fine"},)"
                              R"({"id":"b","created_by":"u","content":"no date"}]})";
    m_fixture.service().faults().answerWith(comments, broken, "application/json");
    state->reloadComments();
    QTRY_VERIFY(!state->isReloadingComments());
    QCOMPARE(state->comments().size(), 1);
    QCOMPARE(state->comments().first().content, QStringLiteral("kept"));
    QCOMPARE(notices.size(), 1);
    QCOMPARE(notices.first().first().toString(), QStringLiteral("Error"));
    QCOMPARE(g_logged.size(), 1);
    QVERIFY(g_logged.first().startsWith(QStringLiteral("Failed to fetch server media comments: ")));
    QVERIFY2(g_logged.first().contains(QStringLiteral("comments[1].creation_date")), qPrintable(g_logged.first()));
}

void TestMaximizedMediaViewComments::reloadRunsOnceWhileOneIsUnderWay()
{
    const QString media = addMedia(m_other);
    const auto state = view(media);
    QSignalSpy notices(state.get(), &MaximizedMediaViewState::reloadNoticeRequested);
    const QString comments = mediaPath(media) + QStringLiteral("/comments");
    m_fixture.service().faults().hold(comments);
    state->reloadComments();
    // Waits until the service has the request, so that the comment added next really arrives while
    // the reload is pending.
    QTRY_COMPARE(m_fixture.service().requestLog().count("GET", comments), 1);
    addComment(media, m_other, QStringLiteral("arrived meanwhile"));
    state->reloadComments();
    state->reloadComments();
    QVERIFY(state->isReloadingComments());
    m_fixture.service().releaseHeldAnswers();
    QTRY_VERIFY(!state->isReloadingComments());
    QCOMPARE(m_fixture.service().requestLog().count("GET", comments), 1);
    // Three calls, one request and one notice: the two made during the pending reload are dropped,
    // not queued.
    QCOMPARE(notices.size(), 1);
    QCOMPARE(notices.first().first().toString(), QStringLiteral("Reloaded"));
    // The view began with an empty list, so the one comment shows that a held answer is built when
    // it is released and not when the request came in.
    QCOMPARE(state->comments().size(), 1);
}

void TestMaximizedMediaViewComments::lateAnswerOfAnOlderFetchIsNotApplied()
{
    const QString media = addMedia(m_other);
    const auto state = view(media);
    const QString comments = mediaPath(media) + QStringLiteral("/comments");
    // The first fetch answers the empty list of its time, but only after the second one.
    FaultRule hold;
    hold.action = FaultRule::Action::Hold;
    hold.method = "GET";
    hold.path = comments;
    // Only the reload is held; the fetch after the new comment must pass, or sending would never
    // finish.
    hold.times = 1;
    m_fixture.service().faults().add(hold);
    // A held answer is otherwise built at release and would already contain the new comment, so
    // the older, empty list is supplied as a fixed body, for one request.
    m_fixture.service().faults().answerWith(comments, R"({"message":"ok","comments":[]})", "application/json", 1);
    state->reloadComments();
    QTRY_COMPARE(m_fixture.service().requestLog().count("GET", comments), 1);
    state->commentController()->setText(QStringLiteral("new"));
    // The refetch after this write goes out although the reload is still pending; the reload's
    // guard does not hold it back.
    state->sendComment();
    QTRY_VERIFY(!state->isSendingComment());
    QCOMPARE(state->comments().size(), 1);
    m_fixture.service().releaseHeldAnswers();
    QTRY_VERIFY(!state->isReloadingComments());
    // Had the late empty answer been applied, the list would have dropped back to 0.
    QCOMPARE(state->comments().size(), 1);
    QCOMPARE(state->comments().first().content, QStringLiteral("new"));
}

void TestMaximizedMediaViewComments::newCommentAnsweredAfterTheViewWentStillRefreshes()
{
    const QString media = addMedia(m_other);
    auto state = view(media);
    const QString comments = mediaPath(media) + QStringLiteral("/comments");
    m_fixture.service().faults().hold(comments);
    state->commentController()->setText(QStringLiteral("late"));
    state->sendComment();
    QTRY_COMPARE(m_fixture.service().requestLog().count("POST", comments), 1);
    // The view goes while its POST is unanswered. The write still completes on the service, and
    // the refresh callback must still be called once.
    state.reset();
    m_fixture.service().releaseHeldAnswers();
    QTRY_COMPARE(m_refreshes, 1);
    // Nothing is refetched for a view that is gone.
    QCOMPARE(m_fixture.service().requestLog().count("GET", comments), 0);
    QCOMPARE(m_fixture.service().state().media.byId(media)->comments.size(), 1);
}

void TestMaximizedMediaViewComments::refetchClosesAnEditOfADeletedCommentButKeepsAReply()
{
    const QString media = addMedia(m_other);
    const QString edited = addComment(media, m_me, QStringLiteral("edit me"));
    const QString replied = addComment(media, m_other, QStringLiteral("reply to me"));
    const auto state = view(media);

    state->changeActionMode(edited, CommentActionMode::Edit);
    // Index 0 is the comment being edited, as it was added first. The change is made behind the
    // view's back and reaches it with the fetch below.
    m_fixture.service().state().media.byId(media)->comments[0].isDeleted = true;
    awaitTask(state->fetchComments());
    QVERIFY(!state->activeCommentId());

    state->changeActionMode(replied, CommentActionMode::Reply);
    m_fixture.service().state().media.byId(media)->comments[1].isDeleted = true;
    awaitTask(state->fetchComments());
    QCOMPARE(state->activeCommentId(), replied);
    // Hiding deleted comments keeps a reply on one open; Escape clears it.
    state->toggleShowDeletedComments();
    // Two toggles restore the starting setting, whichever it was, and pass once through the state
    // that hides deleted comments.
    state->toggleShowDeletedComments();
    QCOMPARE(state->activeCommentId(), replied);
    QVERIFY(state->handleEscape());
    QVERIFY(!state->activeCommentId());
}

void TestMaximizedMediaViewComments::serviceRules_data()
{
    QTest::addColumn<QString>("write");
    QTest::addColumn<bool>("mediaIsMine");
    QTest::addColumn<bool>("accepted");

    QTest::newRow("3000 characters") << "long 3000" << false << true;
    // Each character takes two UTF-16 units, so this text is 6000 units long. Its acceptance shows
    // that the limit of 3000 counts code points.
    QTest::newRow("3000 code points of two units") << "wide 3000" << false << true;
    QTest::newRow("3001 characters") << "long 3001" << false << false;
    QTest::newRow("delete by the media's owner") << "delete other's" << true << true;
    QTest::newRow("delete by a plain member") << "delete other's" << false << false;
    QTest::newRow("reply to a deleted comment") << "reply deleted" << false << true;
    QTest::newRow("edit of a deleted comment") << "edit deleted" << false << false;
}

// Each row performs one write as the signed-in user and compares only whether it was accepted. The
// admin list is emptied first, so a delete of another's comment can succeed only through owning
// the media; being the server's creator is not enough.
void TestMaximizedMediaViewComments::serviceRules()
{
    QFETCH(QString, write);
    QFETCH(bool, mediaIsMine);
    QFETCH(bool, accepted);
    const QString media = addMedia(mediaIsMine ? m_me : m_other);
    // The signed-in user is the server's creator but not in its admin list here.
    ServerRecord *server = m_fixture.service().state().servers.byId(m_server);
    const QStringList admins = server->admins;
    server->admins.clear();
    const QString others = addComment(media, m_other, QStringLiteral("theirs"));
    // Written by the signed-in user but already deleted, so the refused edit is due to the
    // deletion and not to the author.
    const QString mine = addComment(media, m_me, QStringLiteral("mine"), std::nullopt, true);
    const auto state = view(media);
    bool result = false;
    if (write.startsWith(u"long ") || write.startsWith(u"wide ")) {
        // Both prefixes are five characters long, so "wide 3000" gives 3000.
        const int length = write.mid(5).toInt();
        const QString text = write.startsWith(u"long ") ? QString(length, u'x') : QString::fromUcs4(U"\U0001F525").repeated(length);
        result = awaitTask(state->createReply(others, text));
    } else if (write == u"delete other's") {
        result = awaitTask(state->deleteComment(others));
    } else if (write == u"reply deleted") {
        result = awaitTask(state->createReply(mine, QStringLiteral("still here?")));
    } else {
        result = awaitTask(state->updateComment(mine, QStringLiteral("changed")));
    }
    // Put back before the comparison, because a failing QCOMPARE returns at once and would leave
    // the shared server without admins for later rows.
    server->admins = admins;
    QCOMPARE(result, accepted);
}

// The test class has Q_OBJECT and is declared in a .cpp, so its generated moc code has to be
// included here, after the class.
QTEST_MAIN(TestMaximizedMediaViewComments)
#include "tst_maximized_media_view_comments.moc"
