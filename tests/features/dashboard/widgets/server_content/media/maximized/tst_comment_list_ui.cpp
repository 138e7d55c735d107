/*
 * Shows the comment list in a real window and works it with mouse and key events. Data takes one
 * path: addComment writes into the media record of the local service, fetch() requests it through
 * the client and applies it to a CommentHost, and show() builds the view and gives it the host's
 * model. So comments, and inputs such as the viewer, are set before show(). What the user does
 * comes back through the host, whose log the tests read and whose answered signal stands for the
 * service's reply. The service and the media record last for the whole run; comments, host and
 * view are new for each test.
 */
#include <QClipboard>
#include <QGuiApplication>
#include <QPointer>
#include <QQuickItem>
#include <QQuickTextDocument>
#include <QTextDocument>
#include <QSet>
#include <QSignalSpy>
#include <QUuid>
#include <QtTest>

#include "comment_host.h"
#include "comment_list_scene.h"
#include "features/dashboard/widgets/server_content/media/maximized/comment_item_state.h"
#include "features/dashboard/widgets/server_content/media/maximized/comment_reply_line_painter.h"
#include "features/dashboard/widgets/server_content/media/maximized/services/comments/comment_services.h"
#include "seed/long_thread.h"
#include "support/service_fixture.h"
#include "support/shown_qml_view.h"

using namespace comment_scene;
using namespace std::chrono_literals;

namespace {
// QTest types whole strings only into widgets; a window gets them key by key.
void typeText(QWindow *window, const QString &text)
{
    // Characters outside Latin-1 turn into 0 in toLatin1(), so this suits plain text only.
    for (const QChar c : text)
        QTest::keyClick(window, c.toLatin1());
}
} // namespace

// The comment list in a small host, fed through the real client from the local service.
class TestCommentListUi : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void menusFollowRoles_data();
    void menusFollowRoles();
    void rightQuarterOpensTheMenuLeftward_data();
    void rightQuarterOpensTheMenuLeftward();
    void selectionMenuRequestOpensTheCommentMenu_data();
    void selectionMenuRequestOpensTheCommentMenu();
    void editStartsWithTheCaretAtTheEnd();
    void falseAnswerKeepsCardAndText();
    void escapeClosesAnimatedThenTellsTheView();
    void shiftEnterGrowsToThreeLinesThenScrolls();
    void blankReplyCannotBeSent();
    void longPasteIsCutAtTheLimit();
    void enterTwiceInABusyDeleteBoxDeletesOnce();
    void barExpandsAndFootButtonCollapses();
    void replyLinesFollowTheCards();
    void serviceTextShowsAsPlainText_data();
    void serviceTextShowsAsPlainText();
    void refetchKeepsDelegatesCardAndPosition();
    void showsTheLongThread();

private:
    // Comments as the service stores them, each a minute newer than the one before.
    Comment &addComment(const QString &id, const QString &author, const QString &content, const QString &parent = {});
    void fetch();
    bool show(int height = 640);
    QQuickItem *waitForItem(const QString &id);
    QQuickItem *openAction(const QString &id, CommentActionMode mode);
    QQuickItem *field(QQuickItem *comment);

    ServiceFixture m_fixture;
    QString m_serverId;
    QString m_me;
    QString m_uploader;
    // Points into the service's own state and is not owned here. Changes made through it are what
    // the next fetch() returns.
    MediaRecord *m_media = nullptr;
    std::unique_ptr<CommentHost> m_host;
    // The view's root refers to the host's model, so the view has to go before the host, both here
    // by order of declaration and in cleanup().
    std::unique_ptr<QQuickView> m_view;
};

void TestCommentListUi::initTestCase()
{
    m_fixture.start();
    m_serverId = m_fixture.signInOwnerOf(QStringLiteral("Comments"));
    ServerRecord *server = m_fixture.service().state().servers.byId(m_serverId);
    QVERIFY(server);
    // Signing in returned the server's id, so the viewer's own id is taken from the server record
    // as its creator.
    m_me = server->creatorId;
    // A second user uploads the media, which keeps the viewer and the media's owner apart in the
    // checks on rights.
    m_uploader = m_fixture.service().addUser(QStringLiteral("up@corvalen.test"), QStringLiteral("uploader"), QStringLiteral("pw pw pw"));
    MediaRecord media;
    media.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    media.serverId = m_serverId;
    media.createdBy = m_uploader;
    media.title = QStringLiteral("Commented");
    media.contentType = QStringLiteral("image/png");
    media.mediaContext = QStringLiteral("server-image");
    media.uploadDate = wire_time::now();
    media.status = MediaRecord::Status::Ready;
    // The local record is only a template. The pointer is taken from what add() returns, because
    // the local one ends with this function.
    m_media = &m_fixture.service().state().media.add(media);
}

void TestCommentListUi::init()
{
    // The record outlives the single tests, so comments from the previous one would still be
    // listed.
    m_media->comments.clear();
    m_host = std::make_unique<CommentHost>();
    m_host->inputs.currentUserId = m_me;
    m_host->inputs.mediaOwnerId = m_uploader;
}

void TestCommentListUi::cleanup()
{
    // The window goes first, while the model it shows still exists.
    m_view.reset();
    m_host.reset();
}

// Returns a reference into the list, good only until the next call, since an append may move the
// entries. A caller that wants to change the comment does so before adding another.
Comment &TestCommentListUi::addComment(const QString &id, const QString &author, const QString &content, const QString &parent)
{
    Comment comment;
    comment.id = id;
    comment.createdBy = author;
    // The count so far gives the minutes: the first comment is dated 24 hours ago and the third
    // two minutes after it. Order of adding is therefore order of time, and the last top-level
    // comment added is the top row.
    comment.creationDate = wire_time::now() - 24h + std::chrono::minutes(m_media->comments.size());
    comment.content = content;
    if (!parent.isEmpty())
        comment.parent = parent;
    m_media->comments.append(comment);
    return m_media->comments.last();
}

void TestCommentListUi::fetch()
{
    // Waits for the request to finish, so the host holds the new comments on return. Called again
    // with the view up, it acts as a refetch.
    const auto response = awaitTask(GetServerMediaCommentsService(ApiRequestService()).request(m_media->id, m_serverId));
    m_host->inputs.comments = response.data.comments;
    m_host->apply();
}

bool TestCommentListUi::show(int height)
{
    fetch();
    m_view = showQmlView(commentListScene(height));
    if (!m_view)
        return false;
    // The root item gets a plain pointer to the model, which the host goes on owning.
    m_view->rootObject()->setProperty("comments", QVariant::fromValue(&m_host->model));
    return true;
}

QQuickItem *TestCommentListUi::waitForItem(const QString &id)
{
    QQuickItem *found = nullptr;
    // Null unless laid out, so the callers' QVERIFY sees a wait that ran out.
    const bool laidOut = QTest::qWaitFor([&] { return (found = commentItem(m_view->rootObject(), id)) && found->height() > 0; }, 5000);
    return laidOut ? found : nullptr;
}

QQuickItem *TestCommentListUi::openAction(const QString &id, CommentActionMode mode)
{
    QQuickItem *comment = waitForItem(id);
    if (!comment)
        return nullptr;
    // The action is opened from the host's side, without going through the menu, so tests of a
    // card do not depend on the menus.
    m_host->setActive(id, mode);
    auto *state = comment->property("itemState").value<CommentItemState *>();
    // Waits until the card is fully open, so that callers can use its controls and measure it. If
    // that takes more than five seconds the result is null, which fails the caller's QVERIFY.
    if (!QTest::qWaitFor([&] { return state->mode() == mode && state->card()->status() == AnimationController::Status::Completed; }, 5000))
        return nullptr;
    return comment;
}

QQuickItem *TestCommentListUi::field(QQuickItem *comment)
{
    return childNamed(comment, QStringLiteral("commentField"));
}

void TestCommentListUi::menusFollowRoles_data()
{
    QTest::addColumn<QString>("viewer");
    QTest::addColumn<bool>("deleted");
    QTest::addColumn<bool>("optionsIcon");
    QTest::addColumn<QStringList>("labels");
    // The comment is by "writer" and has one reply.
    QTest::newRow("author") << "writer" << false << false << QStringList{"Reply", "Collapse", "Edit", "Copy", "Delete"};
    // The menu under the options icon leaves out "Reply"; the right click menu has it.
    QTest::newRow("author, options icon") << "writer" << false << true << QStringList{"Collapse", "Edit", "Copy", "Delete"};
    // Owning the media gives the right to delete a comment by someone else but not to edit it. The
    // admin row below expects the same.
    QTest::newRow("uploader") << "uploader" << false << false << QStringList{"Reply", "Collapse", "Copy", "Delete"};
    QTest::newRow("admin") << "admin" << false << false << QStringList{"Reply", "Collapse", "Copy", "Delete"};
    QTest::newRow("member") << "member" << false << false << QStringList{"Reply", "Collapse", "Copy"};
    // Once the comment is deleted even its author loses "Edit", "Copy" and "Delete", while the
    // thread can still be answered and collapsed.
    QTest::newRow("deleted, author") << "writer" << true << false << QStringList{"Reply", "Collapse"};
}

void TestCommentListUi::menusFollowRoles()
{
    QFETCH(QString, viewer);
    QFETCH(bool, deleted);
    QFETCH(bool, optionsIcon);
    QFETCH(QStringList, labels);
    Comment &top = addComment("top", "writer", "hello");
    if (deleted) {
        // Changed before the reply is added, because adding may move the entry this reference
        // points to.
        top.isDeleted = true;
        top.deletedBy = QStringLiteral("writer");
    }
    // The reply is what puts "Collapse" into the menus; a comment without replies has no such
    // entry.
    addComment("reply", "member", "hi back", "top");
    m_host->inputs.showDeleted = deleted;
    // The other viewers are literal ids that match the authors used above. The uploader's id is
    // made by the service, so it has to be looked up.
    m_host->inputs.currentUserId = viewer == "uploader" ? m_uploader : viewer;
    m_host->inputs.isCurrentUserAdmin = viewer == "admin";
    QVERIFY(show());
    QQuickItem *comment = waitForItem("top");
    QVERIFY(comment);
    QQuickItem *cardBox = card(comment);
    if (optionsIcon) {
        // A move to where the pointer already is sends nothing, so come in from the corner.
        QTest::mouseMove(m_view.get(), QPoint(1, 1));
        QTest::mouseMove(m_view.get(), scenePoint(cardBox, 0.3));
        QQuickItem *icon = childNamed(comment, QStringLiteral("commentOptionsIcon"));
        QVERIFY(icon);
        // The icons fade in on hover, so the click waits until they are fully visible.
        QTRY_COMPARE(childNamed(comment, QStringLiteral("commentHoverIcons"))->opacity(), 1.0);
        QTest::mousePress(m_view.get(), Qt::LeftButton, {}, scenePoint(icon));
        QTest::mouseRelease(m_view.get(), Qt::LeftButton, {}, scenePoint(icon));
    } else {
        QTest::mouseClick(m_view.get(), Qt::RightButton, {}, scenePoint(cardBox, 0.3));
    }
    QTRY_COMPARE(menuLabels(m_view->rootObject()), labels);
    QCOMPARE(m_host->count("menuOpened"), 1);
    // Another menu closes this one through the view, as Escape would.
    QVERIFY(m_host->closeMenu);
    // A menu closed from outside must still report menuClosed, just once, so that the host's view
    // of it stays right.
    m_host->closeMenu();
    QTRY_VERIFY(menuLabels(m_view->rootObject()).isEmpty());
    QCOMPARE(m_host->count("menuClosed"), 1);
}

void TestCommentListUi::rightQuarterOpensTheMenuLeftward_data()
{
    QTest::addColumn<qreal>("at");
    QTest::addColumn<bool>("leftward");
    QTest::newRow("middle") << 0.5 << false;
    // 0.8 of the card's width lies past the three-quarter mark and 0.5 does not, so these two rows
    // take one case on each side.
    QTest::newRow("right quarter") << 0.8 << true;
}

void TestCommentListUi::rightQuarterOpensTheMenuLeftward()
{
    QFETCH(qreal, at);
    QFETCH(bool, leftward);
    addComment("c", "writer", "hello");
    QVERIFY(show());
    QQuickItem *comment = waitForItem("c");
    QVERIFY(comment);
    const QPoint point = scenePoint(card(comment), at);
    QTest::mouseClick(m_view.get(), Qt::RightButton, {}, point);
    QQuickItem *menu = nullptr;
    // The menu needs a size before its edges can be compared with the pointer.
    QTRY_VERIFY((menu = childNamed(m_view->rootObject(), QStringLiteral("commentOptionsMenu"))) && menu->width() > 0);
    const QRectF box = menu->mapRectToScene(QRectF(0, 0, menu->width(), menu->height()));
    QCOMPARE(qRound(box.top()), point.y());
    // The menu hangs from the pointer in both cases. Opening leftward puts its right edge there in
    // place of its left, and the top edge does not change. Rounding removes fractions of a pixel.
    QCOMPARE(qRound(leftward ? box.right() : box.left()), point.x());
}

void TestCommentListUi::selectionMenuRequestOpensTheCommentMenu_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    // No key: a right click in the selection.
    QTest::newRow("right click") << 0 << Qt::KeyboardModifiers();
    QTest::newRow("menu key") << int(Qt::Key_Menu) << Qt::KeyboardModifiers();
    QTest::newRow("Shift+F10") << int(Qt::Key_F10) << Qt::KeyboardModifiers(Qt::ShiftModifier);
}

// The text's selection has no menu of its own: a request for one opens the comment's menu,
// with "Reply", where the pointer is or, from the keyboard, at the selection's start; the
// selection stays.
void TestCommentListUi::selectionMenuRequestOpensTheCommentMenu()
{
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    addComment("c", "member", "select these words please");
    QVERIFY(show());
    QQuickItem *comment = waitForItem("c");
    QVERIFY(comment);
    QQuickItem *text = childNamed(comment, QStringLiteral("commentText"));
    QVERIFY(text);
    const auto caret = [&](int position) {
        QRectF rectangle;
        // The text item's caret geometry is only reachable as a method callable from QML, hence
        // the call by name.
        QMetaObject::invokeMethod(text, "positionToRectangle", Q_RETURN_ARG(QRectF, rectangle), Q_ARG(int, position));
        return rectangle;
    };
    const int lineY = qRound(text->height() / 2);
    // Takes x from the caret and y from the middle of the text, so a press lands on the line and
    // not on its upper edge.
    const auto at = [&](int position) { return text->mapToScene(QPointF(caret(position).x(), lineY)).toPoint(); };
    // In "select these words please" the second word starts at position 7 and the third ends at
    // 18, so dragging between them selects "these words".
    QTest::mousePress(m_view.get(), Qt::LeftButton, {}, at(7));
    QTest::mouseMove(m_view.get(), at(12));
    QTest::mouseMove(m_view.get(), at(18));
    QTest::mouseRelease(m_view.get(), Qt::LeftButton, {}, at(18));
    QTRY_COMPARE(text->property("selectedText").toString(), QStringLiteral("these words"));

    QPoint expected;
    if (key == 0) {
        // Position 10 is inside the selection from 7 to 18, so this click must open the menu
        // without clearing it.
        expected = at(10);
        QTest::mouseClick(m_view.get(), Qt::RightButton, {}, expected);
    } else {
        // A key goes to the item with focus, so the text must have it before the menu is asked
        // for.
        QTRY_VERIFY(text->hasActiveFocus());
        // From the keyboard there is no pointer to go by: the menu belongs at the top left of the
        // caret rectangle where the selection starts.
        expected = text->mapToScene(caret(7).topLeft()).toPoint();
        QTest::keyClick(m_view.get(), Qt::Key(key), modifiers);
    }
    // There is no "Edit" or "Delete", as the comment is by "member" and the host's inputs do not
    // mark the viewer as admin. Without replies there is no "Collapse" either.
    QTRY_COMPARE(menuLabels(m_view->rootObject()), (QStringList{"Reply", "Copy"}));
    QQuickItem *menu = childNamed(m_view->rootObject(), QStringLiteral("commentOptionsMenu"));
    QTRY_VERIFY(menu->width() > 0);
    const QRectF box = menu->mapRectToScene(QRectF(0, 0, menu->width(), menu->height()));
    QCOMPARE(qRound(box.left()), expected.x());
    QCOMPARE(qRound(box.top()), expected.y());
    QCOMPARE(m_host->count("menuOpened"), 1);
    QCOMPARE(text->property("selectedText").toString(), QStringLiteral("these words"));
}

void TestCommentListUi::editStartsWithTheCaretAtTheEnd()
{
    addComment("mine", m_me, "my words");
    QVERIFY(show());
    QQuickItem *comment = openAction("mine", CommentActionMode::Edit);
    QVERIFY(comment);
    QQuickItem *input = field(comment);
    QVERIFY(input);
    QCOMPARE(input->property("text").toString(), QStringLiteral("my words"));
    // "my words" has 8 characters, so position 8 is behind the last one.
    QCOMPARE(input->property("cursorPosition").toInt(), 8);
    QTRY_VERIFY(input->hasActiveFocus());
    // Text that has not changed cannot be sent. The single character typed next is enough to
    // enable the button.
    QCOMPARE(childNamed(comment, QStringLiteral("commentSendButton"))->property("buttonEnabled").toBool(), false);
    QTest::keyClick(m_view.get(), Qt::Key_Exclam);
    QCOMPARE(input->property("text").toString(), QStringLiteral("my words!"));
    QTRY_COMPARE(childNamed(comment, QStringLiteral("commentSendButton"))->property("buttonEnabled").toBool(), true);
}

void TestCommentListUi::falseAnswerKeepsCardAndText()
{
    addComment("mine", m_me, "draft");
    QVERIFY(show());
    QQuickItem *comment = openAction("mine", CommentActionMode::Edit);
    QVERIFY(comment);
    QTRY_VERIFY(field(comment)->hasActiveFocus());
    // The caret starts at the end, so this gives "draft two" without moving it first.
    typeText(m_view.get(), " two");
    QTest::keyClick(m_view.get(), Qt::Key_Return);
    QCOMPARE(m_host->log.last(), QStringLiteral("update mine draft two"));
    emit m_host->answered(false);
    auto *state = comment->property("itemState").value<CommentItemState *>();
    QCOMPARE(state->mode(), CommentActionMode::Edit);
    QVERIFY(childNamed(comment, QStringLiteral("actionCard")));
    QCOMPARE(field(comment)->property("text").toString(), QStringLiteral("draft two"));
    // The button has to come back after the refusal, so the user can send the same text again.
    QTRY_COMPARE(childNamed(comment, QStringLiteral("commentSendButton"))->property("buttonEnabled").toBool(), true);
}

void TestCommentListUi::escapeClosesAnimatedThenTellsTheView()
{
    addComment("c", "writer", "hello");
    QVERIFY(show());
    QQuickItem *comment = openAction("c", CommentActionMode::Reply);
    QVERIFY(comment);
    QTRY_VERIFY(field(comment)->hasActiveFocus());
    QTest::keyClick(m_view.get(), Qt::Key_Escape);
    auto *state = comment->property("itemState").value<CommentItemState *>();
    // Checked without a wait, to catch the card on its way back: the slot still exists and the
    // host has heard nothing yet.
    QCOMPARE(state->card()->status(), AnimationController::Status::Reverse);
    QVERIFY(childNamed(comment, QStringLiteral("actionSlot")));
    QCOMPARE(m_host->count("actionClosed"), 0);
    QTRY_COMPARE(m_host->count("actionClosed"), 1);
    QCOMPARE(state->card()->value(), 0.0);
    // After the run the slot is gone from the item tree and not merely shrunk to no height.
    QVERIFY(!childNamed(comment, QStringLiteral("actionSlot")));
    QCOMPARE(m_host->inputs.activeCommentId, std::nullopt);
}

void TestCommentListUi::shiftEnterGrowsToThreeLinesThenScrolls()
{
    // Thirty comments give the list more than fits its height, so it has something to scroll.
    // "c29" is the newest and therefore the first row.
    for (int i = 0; i < 30; ++i)
        addComment(QStringLiteral("c%1").arg(i), "writer", QStringLiteral("comment %1").arg(i));
    QVERIFY(show());
    QQuickItem *list = childNamed(m_view->rootObject(), QStringLiteral("commentList"));
    QQuickItem *comment = openAction("c29", CommentActionMode::Reply);
    QVERIFY(comment);
    QQuickItem *input = field(comment);
    QTRY_VERIFY(input->hasActiveFocus());
    QQuickItem *scroller = childNamed(comment, QStringLiteral("commentFieldScroller"));
    // Measured while the field is empty, as the unit for the three-line limit below.
    const qreal oneLine = scroller->height();
    // Read after the card has opened, so only a later movement of the list can make the final
    // compare fail.
    const qreal listY = list->property("contentY").toReal();
    QTest::keyClick(m_view.get(), Qt::Key_1);
    for (const Qt::Key key : {Qt::Key_2, Qt::Key_3, Qt::Key_4}) {
        // With Shift, Return starts a new line and does not send. Three rounds after the "1" make
        // four lines, and the count of replies stays 0.
        QTest::keyClick(m_view.get(), Qt::Key_Return, Qt::ShiftModifier);
        QTest::keyClick(m_view.get(), key);
    }
    QCOMPARE(input->property("text").toString(), QStringLiteral("1\n2\n3\n4"));
    QCOMPARE(input->property("lineCount").toInt(), 4);
    QCOMPARE(m_host->count("reply"), 0);
    // Three lines show and the fourth scrolls into view.
    QTRY_VERIFY(qAbs(scroller->height() - 3 * oneLine) <= 2);
    // The text itself is taller than its scroller by more than half a line, so the fourth line is
    // really there and out of view.
    QVERIFY(input->height() > scroller->height() + oneLine / 2);
    QTRY_VERIFY(scroller->property("contentY").toReal() > 0);
    // A wheel over the field scrolls the field back, never the list.
    const QPoint over = scenePoint(scroller);
    // An angle of 120 is one notch of a common wheel, turned away from the user, which scrolls
    // towards the start.
    QWheelEvent wheel(over, m_view->mapToGlobal(over), {}, {0, 120}, Qt::NoButton, {}, Qt::NoScrollPhase, false);
    QGuiApplication::sendEvent(m_view.get(), &wheel);
    QCOMPARE(list->property("contentY").toReal(), listY);
}

void TestCommentListUi::blankReplyCannotBeSent()
{
    addComment("c", "writer", "hello");
    QVERIFY(show());
    QQuickItem *comment = openAction("c", CommentActionMode::Reply);
    QVERIFY(comment);
    QTRY_VERIFY(field(comment)->hasActiveFocus());
    typeText(m_view.get(), "   ");
    QCOMPARE(childNamed(comment, QStringLiteral("commentSendButton"))->property("buttonEnabled").toBool(), false);
    // Both Return and keypad Enter are tried. Neither may send the blanks, and neither may add a
    // line break to them.
    QTest::keyClick(m_view.get(), Qt::Key_Return);
    QTest::keyClick(m_view.get(), Qt::Key_Enter);
    QCOMPARE(field(comment)->property("text").toString(), QStringLiteral("   "));
    QCOMPARE(m_host->count("reply"), 0);
}

void TestCommentListUi::longPasteIsCutAtTheLimit()
{
    addComment("c", "writer", "hello");
    QVERIFY(show());
    QQuickItem *comment = openAction("c", CommentActionMode::Reply);
    QVERIFY(comment);
    QTRY_VERIFY(field(comment)->hasActiveFocus());
    QGuiApplication::clipboard()->setText(QString(10'000, QLatin1Char('p')));
    QTest::keyClick(m_view.get(), Qt::Key_V, Qt::ControlModifier);
    // Of the 10,000 pasted characters the first 3,000 stay. The paste is shortened, not refused,
    // and the state's input below must hold the same length as the field.
    QTRY_COMPARE(field(comment)->property("text").toString(), QString(3'000, QLatin1Char('p')));
    auto *state = comment->property("itemState").value<CommentItemState *>();
    QCOMPARE(state->input()->text().size(), 3'000);
}

void TestCommentListUi::enterTwiceInABusyDeleteBoxDeletesOnce()
{
    addComment("mine", m_me, "soon gone");
    QVERIFY(show());
    QQuickItem *comment = openAction("mine", CommentActionMode::Delete);
    QVERIFY(comment);
    QTRY_VERIFY(childNamed(comment, QStringLiteral("deleteYes")));
    // Return in the delete box acts as "Yes".
    QTest::keyClick(m_view.get(), Qt::Key_Return);
    QCOMPARE(m_host->count("delete"), 1);
    QTRY_VERIFY(childNamed(comment, QStringLiteral("deleteSpinner")));
    // While the spinner shows, the first request is still unanswered, so further presses must not
    // send another.
    QTest::keyClick(m_view.get(), Qt::Key_Return);
    QTest::keyClick(m_view.get(), Qt::Key_Enter);
    QCOMPARE(m_host->count("delete"), 1);
    emit m_host->answered(false);
    QTRY_VERIFY(!childNamed(comment, QStringLiteral("deleteSpinner")));
    // After a refusal the box is still open and offers "Yes" again.
    QVERIFY(childNamed(comment, QStringLiteral("deleteYes")));
}

void TestCommentListUi::barExpandsAndFootButtonCollapses()
{
    addComment("top", "writer", "four below");
    // Four replies start out collapsed behind a bar, although nobody collapsed them. The reply
    // line test has three, and those show at once.
    for (int i = 0; i < 4; ++i)
        addComment(QStringLiteral("r%1").arg(i), "member", QStringLiteral("reply %1").arg(i), "top");
    QVERIFY(show());
    QQuickItem *comment = waitForItem("top");
    QVERIFY(comment);
    QQuickItem *bar = nullptr;
    QTRY_VERIFY(bar = childNamed(m_view->rootObject(), QStringLiteral("collapsedRepliesText")));
    QCOMPARE(bar->property("text").toString(), QStringLiteral("4 replies"));
    // Collapsed replies have no items at all, so the last one has to be waited for after the
    // click.
    QVERIFY(!commentItem(m_view->rootObject(), "r0"));
    QTest::mouseClick(m_view.get(), Qt::LeftButton, {}, scenePoint(bar));
    QVERIFY(waitForItem("r3"));
    QVERIFY(!childNamed(m_view->rootObject(), QStringLiteral("collapsedRepliesText")));
    QQuickItem *foot = childNamed(m_view->rootObject(), QStringLiteral("collapseButton"));
    QVERIFY(foot);
    QTest::mouseClick(m_view.get(), Qt::LeftButton, {}, scenePoint(foot));
    QTRY_VERIFY(childNamed(m_view->rootObject(), QStringLiteral("collapsedRepliesText")));
    // Expanding and collapsing go through the same call, so the log holds it twice with the same
    // id.
    QCOMPARE(m_host->log.filter("toggleCollapse"), (QStringList{"toggleCollapse top", "toggleCollapse top"}));
}

// Every frame while a reply's edit card opens, the painted centres are at most two frames
// behind the cards'; at rest they match.
void TestCommentListUi::replyLinesFollowTheCards()
{
    addComment("top", "writer", "three below");
    addComment("r0", m_me, "first reply", "top");
    addComment("r1", "member", "second reply", "top");
    addComment("r2", "member", "third reply", "top");
    QVERIFY(show());
    QVERIFY(waitForItem("r2"));
    auto *lines = qobject_cast<CommentReplyLinePainter *>(childNamed(m_view->rootObject(), QStringLiteral("replyLines")));
    QVERIFY(lines);
    // The painter's parent is the common frame of reference: painted centres and card centres are
    // both measured in it.
    QQuickItem *section = lines->parentItem();
    const auto actual = [&] {
        QList<qreal> centres;
        for (const char *id : {"r0", "r1", "r2"}) {
            QQuickItem *box = card(commentItem(m_view->rootObject(), QString::fromLatin1(id)));
            // Maps the middle of the card's height into the section. The card is looked up anew on
            // each call, so the value follows the current layout.
            centres.append(box->mapToItem(section, QPointF(0, box->height() / 2)).y());
        }
        return centres;
    };
    QTRY_VERIFY(CommentReplyLinePainter::areListsClose(lines->centers(), actual()));
    QCOMPARE(lines->width(), CommentReplyLinePainter::lineEndX);
    // The painter is exactly as wide as its lines are long and the cards begin at that same x, so
    // the lines end at the cards' edges.
    QCOMPARE(card(commentItem(m_view->rootObject(), "r0"))->mapToItem(section, QPointF(0, 0)).x(), CommentReplyLinePainter::lineEndX);

    QList<QList<qreal>> cards;
    QList<QList<qreal>> painted;
    {
        // Made after the lists it fills, so it goes first and takes the connection with it,
        // also when a check below fails and returns.
        QObject recording;
        // The signal may come from a render thread. With an object of this thread as context, the
        // lambda runs here, where reading items is allowed.
        connect(m_view.get(), &QQuickWindow::frameSwapped, &recording, [&] {
            cards.append(actual());
            painted.append(lines->centers());
        });
        const qreal firstCentre = actual()[0];
        QVERIFY(openAction("r0", CommentActionMode::Edit));
        QTRY_VERIFY(CommentReplyLinePainter::areListsClose(lines->centers(), actual()));
        // The edit card opens below the first reply's own card: the second reply moves down by
        // more than 20 while the first centre stays where it was.
        QVERIFY(actual()[1] > firstCentre + 20);
        QCOMPARE(actual()[0], firstCentre);
    }
    for (qsizetype frame = 0; frame < painted.size(); ++frame) {
        bool caughtUp = false;
        // Compares the painted centres with the cards of this frame and up to two before it: frame
        // 5 may match the cards of frame 5, 4 or 3. The first two frames have too little history
        // to be judged.
        for (qsizetype back = 0; back <= 2 && back <= frame; ++back)
            caughtUp = caughtUp || CommentReplyLinePainter::areListsClose(painted[frame], cards[frame - back]);
        QVERIFY2(caughtUp || frame < 2, qPrintable(QStringLiteral("frame %1 lags").arg(frame)));
    }
}

void TestCommentListUi::serviceTextShowsAsPlainText_data()
{
    QTest::addColumn<QString>("content");
    QTest::newRow("bold markup") << "<b>x</b>";
    QTest::newRow("remote picture") << "<img src=\"https://127.0.0.1:9/probe\">";
    // Five characters, 2,000 times, make the 10,000.
    QTest::newRow("10,000 characters") << QStringLiteral("word ").repeated(2'000);
}

void TestCommentListUi::serviceTextShowsAsPlainText()
{
    QFETCH(QString, content);
    // The author's id carries markup as well, because the name shown is built from it and must
    // also stay plain.
    addComment("c", "<i>name</i>", content);
    QVERIFY(show());
    QQuickItem *comment = waitForItem("c");
    QVERIFY(comment);
    QQuickItem *text = childNamed(comment, QStringLiteral("commentText"));
    auto *document = text->property("textDocument").value<QQuickTextDocument *>();
    QVERIFY(document);
    // Had the markup been interpreted, its tags would be missing from the plain text.
    QCOMPARE(document->textDocument()->toPlainText(), content);
    // The document's own HTML must hold the text in escaped form. The first 20 characters are
    // enough, and they cover the bold sample in full, since "<b>x</b>" is 20 characters long once
    // escaped.
    QVERIFY(document->textDocument()->toHtml().contains(content.toHtmlEscaped().left(20)));
    QCOMPARE(childNamed(comment, QStringLiteral("commentUsername"))->property("text").toString(), QStringLiteral("user <i>name</i>"));
    if (content.size() > 1000) {
        // Only the long text gets here. It has to wrap into many lines and may not run wider than
        // its item.
        QVERIFY(text->property("lineCount").toInt() > 20);
        QVERIFY(text->property("contentWidth").toReal() <= text->width());
    }
}

void TestCommentListUi::refetchKeepsDelegatesCardAndPosition()
{
    for (int i = 0; i < 1'500; ++i)
        addComment(QStringLiteral("t%1").arg(i), "writer", QStringLiteral("top %1").arg(i));
    // Each reply goes to a thread of its own: "r0" answers "t1000" and "r499" answers "t1499".
    for (int i = 0; i < 500; ++i)
        addComment(QStringLiteral("r%1").arg(i), "member", QStringLiteral("reply %1").arg(i), QStringLiteral("t%1").arg(1'000 + i));
    QVERIFY(show());
    QQuickItem *list = childNamed(m_view->rootObject(), QStringLiteral("commentList"));
    // Starts away from the top, since a list that jumped back to 0 would otherwise go unnoticed.
    list->setProperty("contentY", 20'000);
    QTRY_VERIFY(!itemsNamed(m_view->rootObject(), QStringLiteral("commentItem")).isEmpty());
    // A comment in the middle of the view, with a reply being typed.
    QList<QQuickItem *> shown = itemsNamed(m_view->rootObject(), QStringLiteral("commentItem"));
    const QString target = shown[shown.size() / 2]->property("commentId").toString();
    QQuickItem *comment = openAction(target, CommentActionMode::Reply);
    QVERIFY(comment);
    QTRY_VERIFY(field(comment)->hasActiveFocus());
    typeText(m_view.get(), "typing");
    // Taken after the card is open and the text typed, as both may move the list. From here on
    // only the refetch could.
    const qreal contentY = list->property("contentY").toReal();

    const QSet<CommentItemState *> before = statesBelow<CommentItemState>(m_view->rootObject());
    // Equal sets of addresses do not prove the same objects, because a new state could get the
    // address of a deleted one. A QPointer turns null when its object is destroyed, which shows
    // the difference.
    QList<QPointer<CommentItemState>> alive(before.begin(), before.end());
    for (Comment &entry : m_media->comments) {
        if (entry.id == target)
            entry.content = QStringLiteral("changed on the service");
    }
    fetch();
    QTRY_COMPARE(childNamed(comment, QStringLiteral("commentText"))->property("text").toString(), QStringLiteral("changed on the service"));
    // The same states, no more and no fewer, means that delegates were updated in place.
    QCOMPARE(statesBelow<CommentItemState>(m_view->rootObject()), before);
    for (const QPointer<CommentItemState> &state : alive)
        QVERIFY(state);
    // The comment's own text has changed, yet the reply being typed under it stays, and so does
    // the scroll position.
    QCOMPARE(field(comment)->property("text").toString(), QStringLiteral("typing"));
    QCOMPARE(list->property("contentY").toReal(), contentY);
}

// The sample item's thread in the panel; with CORVALEN_SCREENSHOT set, the window's picture is
// written there.
void TestCommentListUi::showsTheLongThread()
{
    addLongThreadComments(*m_media, {m_uploader, QStringLiteral("admin"), m_me, QStringLiteral("other")});
    // The notes about who deleted a comment can only show if deleted comments are listed.
    m_host->inputs.showDeleted = true;
    // A taller window than usual, so that more of the thread has items at once. The texts checked
    // below are read from existing items only.
    QVERIFY(show(1000));
    QString oneReply;
    for (const Comment &entry : m_media->comments) {
        // The comment is found by its text, and its id is then used to open the reply.
        if (entry.content == QStringLiteral("One reply below."))
            oneReply = entry.id;
    }
    QVERIFY(openAction(oneReply, CommentActionMode::Reply));
    QTRY_VERIFY(childNamed(m_view->rootObject(), QStringLiteral("collapsedRepliesText")));
    QStringList texts;
    for (QQuickItem *text : itemsNamed(m_view->rootObject(), QStringLiteral("commentText")))
        texts.append(text->property("text").toString());
    QVERIFY(texts.contains(QStringLiteral("<img src=\"https://127.0.0.1:9/probe\">")));
    // A deleted comment shows who removed it in place of its content, with different words for the
    // commenter, the media's owner and an admin.
    QVERIFY(texts.contains(QStringLiteral("Deleted by commenter")));
    QVERIFY(texts.contains(QStringLiteral("Deleted by media owner")));
    QVERIFY(texts.contains(QStringLiteral("Deleted by server admin")));
    // Without the variable the test ends with the checks above. With it, a picture that cannot be
    // saved fails the test.
    if (const QString path = qEnvironmentVariable("CORVALEN_SCREENSHOT"); !path.isEmpty())
        QVERIFY(m_view->grabWindow().save(path));
}

QTEST_MAIN(TestCommentListUi)
#include "tst_comment_list_ui.moc"
