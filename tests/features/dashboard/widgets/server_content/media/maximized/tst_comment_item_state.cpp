/*
 * Drives one CommentItemState without any QML, against a CommentHost whose model supplies the rows
 * and whose log records the calls that come back. Each test builds a BoundItem on a comment, opens
 * an action with toggleAction and waits for it, since the mode and the card change through the
 * event loop. Tests that submit then play the service's part by emitting answered with true or
 * false. A fresh host with two comments by the viewer comes before each test function and each
 * data row, so log counts start from nothing.
 */
#include <QSignalSpy>
#include <QtTest>

#include "comment_fixtures.h"
#include "comment_host.h"
#include "features/dashboard/widgets/server_content/media/maximized/comment_item_state.h"

using namespace comment_fixtures;

namespace {

// An item's state bound to one row of the host's list, as the comment item binds it.
class BoundItem
{
public:
    // The order matters: the row is copied in before classBegin and componentComplete, so
    // completion already sees the content and any open action. The connection uses the state as
    // its context object, so it ends with the item and a longer-lived host cannot call into a
    // destroyed one.
    BoundItem(CommentHost &host, const QString &id) : m_host(host), m_id(id)
    {
        state.setModel(&host.model);
        state.setCommentId(id);
        sync();
        state.classBegin();
        state.componentComplete();
        QObject::connect(&host.model, &QAbstractItemModel::dataChanged, &state, [this] { sync(); });
    }

    void sync()
    {
        // Every dataChanged rereads the row by id and ignores the changed range. Only top-level
        // rows are searched, and an id that is not among them leaves the state with its last
        // values.
        for (const CommentRow &row : m_host.model.rows()) {
            if (row.id != m_id)
                continue;
            state.setContent(row.content);
            state.setUsername(row.username);
            state.setIsDeleted(row.isDeleted);
            // The open action is read from the row too, which is how a newly made item can start
            // with its card already open.
            state.setIsActionOpen(row.isActionOpen);
            state.setActionMode(row.actionMode);
        }
    }

    CommentItemState state;

private:
    CommentHost &m_host;
    QString m_id;
};

bool settled(CommentItemState &state)
{
    // Either end of the animation counts as settled, so a true result alone does not prove the
    // card is open. Callers test mode() along with it.
    return state.actionCardController()->status() == AnimationController::Status::Completed || state.actionCardController()->status() == AnimationController::Status::Dismissed;
}

} // namespace

class TestCommentItemState : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void editSubmitsOnlyChangedText_data();
    void editSubmitsOnlyChangedText();
    void falseAnswerKeepsTheCard();
    void replyClosesAtOnceAndEmpties();
    void editClosesAnimatedThenTellsTheView();
    void draftComesBackWithARecreatedItem();
    void commentTurnedDeletedDropsEditNotReply_data();
    void commentTurnedDeletedDropsEditNotReply();
    void refetchReplacesTheTextBeingEdited();

private:
    std::unique_ptr<CommentHost> m_host;
};

void TestCommentItemState::init()
{
    m_host = std::make_unique<CommentHost>();
    // Both comments belong to the viewer "me", so an edit or a delete is within the viewer's
    // rights in the tests below.
    m_host->inputs.comments = {comment("A", {}, 1, "hi", false, "me"), comment("B", {}, 2, "other", false, "me")};
    m_host->inputs.currentUserId = QStringLiteral("me");
    m_host->apply();
}

void TestCommentItemState::editSubmitsOnlyChangedText_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("canSubmit");
    QTest::newRow("unchanged") << "hi" << false;
    // Trimming " hi " gives "hi" again, so this counts as no change.
    QTest::newRow("only white space added") << " hi " << false;
    QTest::newRow("changed") << "hi!" << true;
    // This differs from "hi" but trims to nothing, and an empty comment is refused as well.
    QTest::newRow("white space only") << "   " << false;
}

void TestCommentItemState::editSubmitsOnlyChangedText()
{
    QFETCH(QString, typed);
    QFETCH(bool, canSubmit);
    BoundItem item(*m_host, "A");
    item.state.toggleAction(CommentActionMode::Edit);
    QTRY_COMPARE(item.state.mode(), CommentActionMode::Edit);
    QCOMPARE(item.state.inputController()->text(), QStringLiteral("hi"));
    item.state.inputController()->setText(typed);
    QCOMPARE(item.state.canSubmit(), canSubmit);
    // Submitting is tried in the refused cases too: submitAction has to hold back by itself and
    // not rely on a disabled button.
    item.state.submitAction();
    QCOMPARE(m_host->count("update"), canSubmit ? 1 : 0);
    // An edit left unanswered would hold its task to the end of the process.
    if (canSubmit) {
        emit m_host->answered(false);
        QTRY_VERIFY(!item.state.busy());
    }
}

void TestCommentItemState::falseAnswerKeepsTheCard()
{
    BoundItem item(*m_host, "A");
    item.state.toggleAction(CommentActionMode::Edit);
    QTRY_COMPARE(item.state.mode(), CommentActionMode::Edit);
    item.state.inputController()->setText("hi there");
    item.state.submitAction();
    QVERIFY(item.state.busy());
    // The state is busy in the same turn as the first submit, so this second one is dropped and
    // the count stays at 1.
    item.state.submitAction();
    QCOMPARE(m_host->count("update"), 1);
    emit m_host->answered(false);
    QTRY_VERIFY(!item.state.busy());
    QCOMPARE(item.state.mode(), CommentActionMode::Edit);
    QCOMPARE(item.state.inputController()->text(), QStringLiteral("hi there"));
    QVERIFY(item.state.canSubmit());
    QCOMPARE(m_host->count("actionClosed"), 0);
}

void TestCommentItemState::replyClosesAtOnceAndEmpties()
{
    BoundItem item(*m_host, "A");
    item.state.toggleAction(CommentActionMode::Reply);
    QTRY_COMPARE(item.state.mode(), CommentActionMode::Reply);
    QCOMPARE(item.state.hintText(), QStringLiteral("Reply to user me"));
    QCOMPARE(item.state.sendIconAsset(), QStringLiteral("assets/icons/reply.svg"));
    item.state.inputController()->setText("  a reply ");
    item.state.submitAction();
    // The log line holds the call, the comment's id and the trimmed text: "  a reply " is sent as
    // "a reply".
    QCOMPARE(m_host->log.last(), QStringLiteral("reply A a reply"));
    emit m_host->answered(true);
    // The answer closes the card in the same turn, with no animation.
    QTRY_VERIFY(!item.state.isSubmitting());
    // These are plain compares without a wait: once isSubmitting drops, the mode, the card's value
    // and the text must already be reset.
    QCOMPARE(item.state.mode(), CommentActionMode::None);
    QCOMPARE(item.state.actionCardController()->value(), 0.0);
    QVERIFY(item.state.inputController()->text().isEmpty());
    QCOMPARE(m_host->count("actionClosed"), 1);
}

void TestCommentItemState::editClosesAnimatedThenTellsTheView()
{
    BoundItem item(*m_host, "A");
    item.state.toggleAction(CommentActionMode::Edit);
    // Waiting until the card is at rest keeps the statuses of its opening out of the list recorded
    // below, which then begins with Reverse.
    QTRY_VERIFY(item.state.mode() == CommentActionMode::Edit && settled(item.state));
    QCOMPARE(item.state.hintText(), QStringLiteral("Edit comment..."));
    item.state.inputController()->setText("changed");
    QList<AnimationController::Status> statuses;
    QList<int> closedAt;
    QObject::connect(item.state.actionCardController(), &AnimationController::statusChanged, &item.state, [&] {
        statuses.append(item.state.actionCardController()->status());
        // Notes how many actionClosed calls were logged at the moment the card reached Dismissed.
        // A 0 here, with a final count of 1, proves that the view was told afterwards.
        if (item.state.actionCardController()->status() == AnimationController::Status::Dismissed)
            closedAt.append(m_host->count("actionClosed"));
    });
    item.state.submitAction();
    emit m_host->answered(true);
    QTRY_COMPARE(m_host->count("actionClosed"), 1);
    // The card ran back to closed, still there until then; the view heard only afterwards.
    QCOMPARE(statuses, (QList<AnimationController::Status>{AnimationController::Status::Reverse, AnimationController::Status::Dismissed}));
    QCOMPARE(closedAt, QList<int>{0});
    QCOMPARE(item.state.mode(), CommentActionMode::None);
}

void TestCommentItemState::draftComesBackWithARecreatedItem()
{
    {
        // The inner block destroys this item while its reply is open and unsent, as a list does
        // with a delegate that scrolls out. The text can only survive in the host's model, which
        // both items share.
        BoundItem item(*m_host, "B");
        item.state.toggleAction(CommentActionMode::Reply);
        QTRY_COMPARE(item.state.mode(), CommentActionMode::Reply);
        item.state.inputController()->setText("typed before scrolling away");
    }
    BoundItem again(*m_host, "B");
    // No wait is needed: mode and text are restored by the time the constructor of BoundItem
    // returns.
    QCOMPARE(again.state.mode(), CommentActionMode::Reply);
    QCOMPARE(again.state.inputController()->text(), QStringLiteral("typed before scrolling away"));
}

void TestCommentItemState::commentTurnedDeletedDropsEditNotReply_data()
{
    QTest::addColumn<CommentActionMode>("mode");
    QTest::addColumn<bool>("staysOpen");
    QTest::newRow("edit") << CommentActionMode::Edit << false;
    QTest::newRow("delete") << CommentActionMode::Delete << false;
    QTest::newRow("reply") << CommentActionMode::Reply << true;
}

void TestCommentItemState::commentTurnedDeletedDropsEditNotReply()
{
    QFETCH(CommentActionMode, mode);
    QFETCH(bool, staysOpen);
    // Deleted comments must be shown before "A" becomes one. Otherwise its row would leave the
    // model and the item would never be told that it is deleted.
    m_host->inputs.showDeleted = true;
    m_host->apply();
    BoundItem item(*m_host, "A");
    item.state.toggleAction(mode);
    QTRY_VERIFY(item.state.mode() == mode && settled(item.state));
    m_host->inputs.comments[0].isDeleted = true;
    m_host->inputs.comments[0].deletedBy = QStringLiteral("admin");
    m_host->apply();
    QTRY_COMPARE(item.state.isDeleted(), true);
    // An edit or a delete makes no sense on a deleted comment, so the mode falls to None; a reply
    // keeps its mode.
    QTRY_COMPARE(item.state.mode(), staysOpen ? mode : CommentActionMode::None);
    if (!staysOpen)
        QCOMPARE(item.state.actionCardController()->value(), 0.0);
}

void TestCommentItemState::refetchReplacesTheTextBeingEdited()
{
    BoundItem item(*m_host, "A");
    item.state.toggleAction(CommentActionMode::Edit);
    QTRY_COMPARE(item.state.mode(), CommentActionMode::Edit);
    // The signal tells a view that the text was replaced from outside and not by typing. The test
    // asks for at least one, not an exact number.
    QSignalSpy replaced(&item.state, &CommentItemState::inputReplaced);
    m_host->inputs.comments[0].content = QStringLiteral("changed elsewhere");
    m_host->apply();
    // The new content wins over the text the edit was opened with. Nothing has been typed here, so
    // the field still held the old "hi".
    QTRY_COMPARE(item.state.inputController()->text(), QStringLiteral("changed elsewhere"));
    QVERIFY(!replaced.isEmpty());
}

QTEST_MAIN(TestCommentItemState)
#include "tst_comment_item_state.moc"
