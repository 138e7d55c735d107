/*
 * Checks how CommentNode::buildTree turns a flat list of comment records into a tree of at most
 * three levels, and what it leaves out on the way. The main test is a table whose expected value
 * is a compact string: brackets hold a node's replies, and siblings stand in their sorted order.
 * The other tests read what that string does not show, such as response counts, resolved authors,
 * the content kept for a repeated id, and the result for a chain of 100,000 records. The tests
 * share no state, so their order does not matter.
 */
#include <QtTest>

#include "comment_fixtures.h"

using namespace comment_fixtures;
using Comments = QList<ServerMediaCommentItem>;

// QtTest pairs a slot with its table by name: X_data() fills the rows, then X() runs once per row.
// Rename both together, or the test loses its data.
class TestCommentNode : public QObject
{
    Q_OBJECT

private slots:
    void buildsTheTree_data();
    void buildsTheTree();
    void countsResponsesAtEveryLevel();
    void resolvesAuthorsThroughTheLookUp();
    void keepsTheLastRecordOfAnId();
    void handlesAHundredThousandDeepChain_data();
    void handlesAHundredThousandDeepChain();
};

void TestCommentNode::buildsTheTree_data()
{
    QTest::addColumn<Comments>("comments");
    QTest::addColumn<bool>("showDeleted");
    QTest::addColumn<QString>("expected");

    const QString top;
    QTest::newRow("empty") << Comments{} << false << QString();
    // D answers C, which is already on level three, so D becomes C's sibling under B instead of
    // opening a fourth level.
    QTest::newRow("chain flattens below level two")
        << Comments{comment("A", top, 1), comment("B", "A", 2), comment("C", "B", 3), comment("D", "C", 4)} << false << "A(B(C D))";
    // D comes last in the input and answers C1, yet stands between C1 and C2, because B's
    // third-level replies follow their times 2, 3, 4.
    QTest::newRow("level three by time, not by parent")
        << Comments{comment("T", top, 0), comment("B", "T", 1), comment("C1", "B", 2), comment("C2", "B", 4), comment("D", "C1", 3)}
        << false << "T(B(C1 D C2))";
    QTest::newRow("top newest first, children oldest first")
        << Comments{comment("A", top, 1), comment("B", top, 2), comment("A1", "A", 5), comment("A2", "A", 3)} << false << "B A(A2 A1)";
    // X names a parent that is not in the list, so it is kept and sorted among the roots by its
    // own time: 9, 5, 1.
    QTest::newRow("unknown parent is top level")
        << Comments{comment("A", top, 1), comment("X", "missing", 5), comment("B", top, 9)} << false << "B X A";
    QTest::newRow("empty parent id is top level") << Comments{comment("A", QStringLiteral(""), 1)} << false << "A";
    // B is intact but goes with A instead of moving to the top: a hidden parent is not treated
    // like an unknown one.
    QTest::newRow("deleted parent hides its replies")
        << Comments{comment("A", top, 1, "gone", true), comment("B", "A", 2), comment("N", top, 3)} << false << "N";
    QTest::newRow("deleted parent shown with show-deleted")
        << Comments{comment("A", top, 1, "gone", true), comment("B", "A", 2), comment("N", top, 3)} << true << "N A(B)";
    // Content of whitespace alone hides a comment even with the deleted flag unset, and the effect
    // reaches past B down to C.
    QTest::newRow("blank parent hides its replies")
        << Comments{comment("A", top, 1, "  \n "), comment("B", "A", 2), comment("C", "B", 3)} << false << "";
    QTest::newRow("blank parent shown with show-deleted")
        << Comments{comment("A", top, 1, "  \n "), comment("B", "A", 2), comment("C", "B", 3)} << true << "A(B(C))";
    QTest::newRow("deleted grandparent hides the chain below it")
        << Comments{comment("A", top, 1), comment("B", "A", 2, "x", true), comment("C", "B", 3), comment("D", "C", 4)} << false << "A";
    QTest::newRow("all deleted or blank") << Comments{comment("A", top, 1, "x", true), comment("B", top, 2, " ")} << false << "";
    // Ties need a stable sort in both directions. Sorting upwards and reversing the result would
    // turn A and B round on the top level.
    QTest::newRow("equal times keep the fetched order")
        << Comments{comment("A", top, 1), comment("B", top, 1), comment("A2", "A", 7), comment("A1", "A", 7)} << false << "A(A2 A1) B";
    // P and Q name each other, so neither hangs from a root. Both are left out, and following
    // their parents has to end.
    QTest::newRow("two-cycle beside a normal comment")
        << Comments{comment("P", "Q", 1), comment("Q", "P", 2), comment("N", top, 3)} << false << "N";
    // Showing deleted comments does not bring the pair back, since it is missing for want of a
    // root, not for being deleted.
    QTest::newRow("two-cycle with show-deleted") << Comments{comment("P", "Q", 1), comment("Q", "P", 2), comment("N", top, 3)} << true << "N";
    QTest::newRow("comment that is its own parent") << Comments{comment("S", "S", 1), comment("N", top, 3)} << false << "N";
    QTest::newRow("duplicate id keeps one node")
        << Comments{comment("A", top, 1), comment("B", "A", 2), comment("B", "A", 2)} << false << "A(B)";
    // The last record also decides the place: X first hangs under A, then goes to the top with
    // time 9 and leaves no copy behind.
    QTest::newRow("duplicate id placed by its last record")
        << Comments{comment("A", top, 1), comment("X", "A", 2), comment("X", top, 9)} << false << "X A";
    QTest::newRow("duplicate whose last record is deleted hides it")
        << Comments{comment("A", top, 1), comment("X", top, 2), comment("X", top, 2, "x", true)} << false << "A";
}

void TestCommentNode::buildsTheTree()
{
    QFETCH(Comments, comments);
    QFETCH(bool, showDeleted);
    QFETCH(QString, expected);
    // Kept for comparison after the call, because buildTree must leave the caller's list
    // unchanged, its order included.
    const Comments before = comments;
    QCOMPARE(shape(CommentNode::buildTree(comments, member, showDeleted)), expected);
    QCOMPARE(comments, before);
}

void TestCommentNode::countsResponsesAtEveryLevel()
{
    const QList<CommentNode> tree = CommentNode::buildTree(
        {comment("A", {}, 1), comment("B", "A", 2), comment("C", "B", 3), comment("D", "C", 4)}, member, false);
    QCOMPARE(tree.size(), 1);
    const CommentNode &a = tree[0];
    // Counts descendants, not direct replies: A has one direct reply, B, but three responses with
    // C and D.
    QCOMPARE(a.totalResponseCount(), 3);
    QCOMPARE(a.replies[0].totalResponseCount(), 2);
    // C has 0 although D answered it, because the count follows the flattened tree and not the
    // parent ids.
    QCOMPARE(a.replies[0].replies[0].totalResponseCount(), 0);
    QCOMPARE(a.replies[0].replies[1].totalResponseCount(), 0);
}

void TestCommentNode::resolvesAuthorsThroughTheLookUp()
{
    const QList<CommentNode> tree = CommentNode::buildTree(
        {comment("A", {}, 1, "hi", false, "u1"), comment("B", "A", 2, "yo", false, "u2")}, member, false);
    QCOMPARE(tree[0].member.memberId, QStringLiteral("u1"));
    // The records hold only author ids, so this name has to come from the look-up passed in.
    QCOMPARE(tree[0].replies[0].member.username, QStringLiteral("name of u2"));
}

void TestCommentNode::keepsTheLastRecordOfAnId()
{
    // Id, parent and time are equal, so only the content tells which record survived.
    const QList<CommentNode> tree = CommentNode::buildTree({comment("A", {}, 1, "first"), comment("A", {}, 1, "second")}, member, false);
    QCOMPARE(tree.size(), 1);
    QCOMPARE(tree[0].comment.content, QStringLiteral("second"));
}

void TestCommentNode::handlesAHundredThousandDeepChain_data()
{
    QTest::addColumn<bool>("rootDeleted");
    QTest::addColumn<bool>("showDeleted");
    // -1 stands for an empty tree; 99'999 is the chain of 100,000 without its root.
    QTest::addColumn<int>("topReplies");
    QTest::newRow("intact") << false << false << 99'999;
    QTest::newRow("root deleted hides all") << true << false << -1;
    QTest::newRow("root deleted, show-deleted") << true << true << 99'999;
}

void TestCommentNode::handlesAHundredThousandDeepChain()
{
    QFETCH(bool, rootDeleted);
    QFETCH(bool, showDeleted);
    QFETCH(int, topReplies);
    // Long enough to exhaust a typical stack if the code recursed once per parent link, and to
    // make a fresh walk to the root from each record cost about 5 billion steps.
    constexpr int depth = 100'000;
    Comments chain;
    chain.reserve(depth);
    // Each record's time equals its distance from the root, so sorting oldest first must put the
    // reversed input back in order.
    chain.append(comment("c0", {}, 0, "root", rootDeleted));
    // Listed deepest first: every walk up from the first ones is the whole chain.
    for (int i = depth - 1; i >= 1; --i)
        chain.append(comment(QStringLiteral("c%1").arg(i), QStringLiteral("c%1").arg(i - 1), i));

    const QList<CommentNode> tree = CommentNode::buildTree(chain, member, showDeleted);
    // Has to return before the checks below, which index into the tree.
    if (topReplies < 0) {
        QVERIFY(tree.isEmpty());
        return;
    }
    QCOMPARE(tree.size(), 1);
    QCOMPARE(tree[0].totalResponseCount(), topReplies);
    const CommentNode &second = tree[0].replies.first();
    QCOMPARE(second.comment.id, QStringLiteral("c1"));
    // Everything below c1 is flattened into one list: 100,000 less c0 and c1 leaves 99,998
    // siblings, c2 to c99999.
    QCOMPARE(second.replies.size(), depth - 2);
    QCOMPARE(second.replies.first().comment.id, QStringLiteral("c2"));
    QCOMPARE(second.replies.last().comment.id, QStringLiteral("c%1").arg(depth - 1));
}

QTEST_GUILESS_MAIN(TestCommentNode)
#include "tst_comment_node.moc"
