/*
 * Feeds CommentListModel one set of inputs after another and checks which row signals each build
 * sends, because a view keeps its delegates only while rows are changed in place. Top-level
 * comments are the model's own rows, newest first; the replies of a thread sit in a nested model,
 * oldest first, reached through replies(). The signal tests build once, attach ModelSignals and
 * build again with one difference, so the spies hold the second build alone. A random test
 * compares the diffed rows with a model built from nothing, and the last test covers the drafts
 * the model keeps.
 */
#include <QAbstractItemModelTester>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QtTest>

#include "comment_fixtures.h"
#include "features/dashboard/widgets/server_content/media/maximized/comment_list_model.h"

using namespace comment_fixtures;

namespace {

// Every signal a view reacts to, so a test can say exactly which ones a build sent.
class ModelSignals
{
public:
    explicit ModelSignals(CommentListModel *model)
        : inserted(model, &QAbstractItemModel::rowsInserted), removed(model, &QAbstractItemModel::rowsRemoved),
          moved(model, &QAbstractItemModel::rowsMoved), changed(model, &QAbstractItemModel::dataChanged),
          reset(model, &QAbstractItemModel::modelReset), layout(model, &QAbstractItemModel::layoutChanged)
    {
    }
    // Resets and layout changes count as well, so a model that rebuilt itself wholesale would not
    // pass as quiet.
    bool quiet() const
    {
        return inserted.isEmpty() && removed.isEmpty() && moved.isEmpty() && changed.isEmpty() && reset.isEmpty() && layout.isEmpty();
    }
    QSignalSpy inserted, removed, moved, changed, reset, layout;
};

QList<ServerMediaCommentItem> sample()
{
    // The rising times put the top rows in the order C, B, A, while the list keeps this one: index
    // 3 in the list is "B", which is row 1 in the model.
    return {comment("A", {}, 1), comment("A1", "A", 2), comment("A2", "A", 3), comment("B", {}, 4), comment("C", {}, 5)};
}

// Takes the list by value, so a caller can pass its own list, change it later and build again. The
// viewer is "author" and the media belongs to someone else, so the viewer gains no rights from
// owning the media.
CommentListInputs inputsOf(QList<ServerMediaCommentItem> comments)
{
    CommentListInputs inputs;
    inputs.comments = std::move(comments);
    inputs.currentUserId = QStringLiteral("author");
    inputs.mediaOwnerId = QStringLiteral("owner");
    return inputs;
}

QStringList ids(const CommentListModel &model)
{
    QStringList list;
    for (const CommentRow &row : model.rows())
        list.append(row.id);
    return list;
}

// The model's rows at every level, as text, to compare a diffed model with a fresh one.
QString dump(const CommentListModel &model)
{
    QStringList lines;
    for (const CommentRow &row : model.rows()) {
        lines.append(QStringLiteral("%1 %2 %3 %4 %5 %6").arg(row.id, row.content).arg(row.replyCount).arg(row.isCollapsed).arg(row.isDeleted).arg(row.level));
        // Replies are written out by recursion, in brackets that keep the levels apart. The row
        // must also say it has replies, so a nested model left behind empty would not count as a
        // difference.
        if (const CommentListModel *replies = model.replies(row.id); replies && row.hasReplies)
            lines.append(QStringLiteral("[") + dump(*replies) + QStringLiteral("]"));
    }
    return lines.join(QLatin1Char('\n'));
}

} // namespace

class TestCommentListModel : public QObject
{
    Q_OBJECT

private slots:
    void identicalBuildEmitsNothing();
    void changedContentChangesOneRow();
    void newReplyIsOneInsertInItsThread();
    void deletionIsOneRemove();
    void derivedInputsChangeOnlyTheirRows_data();
    void derivedInputsChangeOnlyTheirRows();
    void keyedDiffsMatchAFreshBuild();
    void keepsTheOpenActionsDraft();
};

void TestCommentListModel::identicalBuildEmitsNothing()
{
    CommentListModel model;
    model.setInputs(inputsOf(sample()));
    QCOMPARE(ids(model), (QStringList{"C", "B", "A"}));
    CommentListModel *replies = model.replies("A");
    QVERIFY(replies);
    ModelSignals top(&model);
    ModelSignals below(replies);
    // The list is made anew, so silence here means that rows are compared by their values.
    model.setInputs(inputsOf(sample()));
    QVERIFY(top.quiet());
    QVERIFY(below.quiet());
}

void TestCommentListModel::changedContentChangesOneRow()
{
    CommentListModel model;
    model.setInputs(inputsOf(sample()));
    ModelSignals top(&model);
    QList<ServerMediaCommentItem> next = sample();
    next[3].content = QStringLiteral("edited");
    model.setInputs(inputsOf(next));
    QCOMPARE(top.changed.size(), 1);
    // The first and last index of the one signal are both row 1, so the range covers "B" and
    // nothing else.
    QCOMPARE(top.changed[0][0].toModelIndex().row(), 1);
    QCOMPARE(top.changed[0][1].toModelIndex().row(), 1);
    QVERIFY(top.inserted.isEmpty() && top.removed.isEmpty() && top.moved.isEmpty());
    QCOMPARE(model.data(model.index(1), CommentListModel::ContentRole).toString(), QStringLiteral("edited"));
}

void TestCommentListModel::newReplyIsOneInsertInItsThread()
{
    CommentListModel model;
    model.setInputs(inputsOf(sample()));
    CommentListModel *replies = model.replies("A");
    ModelSignals top(&model);
    ModelSignals below(replies);
    QList<ServerMediaCommentItem> next = sample();
    // Time 9 is later than those of "A1" and "A2", so the reply goes to the end of its thread, at
    // index 2.
    next.append(comment("A3", "A", 9));
    model.setInputs(inputsOf(next));
    QCOMPARE(below.inserted.size(), 1);
    // The arguments of rowsInserted are parent, first and last, so 1 and 2 hold the range.
    QCOMPARE(below.inserted[0][1].toInt(), 2);
    QCOMPARE(below.inserted[0][2].toInt(), 2);
    QVERIFY(below.removed.isEmpty() && below.changed.isEmpty() && below.moved.isEmpty());
    // The thread's own row shows the new count; nothing else at the top changed.
    QCOMPARE(top.changed.size(), 1);
    QCOMPARE(top.changed[0][0].toModelIndex().row(), 2);
    QVERIFY(top.inserted.isEmpty() && top.removed.isEmpty());
    // The nested model must stay the same object, since a view of the thread is bound to that
    // pointer.
    QCOMPARE(model.replies("A"), replies);
}

void TestCommentListModel::deletionIsOneRemove()
{
    CommentListModel model;
    model.setInputs(inputsOf(sample()));
    ModelSignals top(&model);
    QList<ServerMediaCommentItem> next = sample();
    // The comment stays in the input list. It leaves the rows because showDeleted is not set, and
    // the build sends that as one removal.
    next[3].isDeleted = true;
    model.setInputs(inputsOf(next));
    QCOMPARE(top.removed.size(), 1);
    QCOMPARE(top.removed[0][1].toInt(), 1);
    QVERIFY(top.inserted.isEmpty() && top.changed.isEmpty() && top.moved.isEmpty());
    QCOMPARE(ids(model), (QStringList{"C", "A"}));
}

void TestCommentListModel::derivedInputsChangeOnlyTheirRows_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<int>("row");
    QTest::newRow("active action") << "active" << 1;
    QTest::newRow("collapsed by the user") << "collapse" << 2;
    // The -1 is only a filler: the admin branch of the test sets the expected row itself.
    QTest::newRow("viewer is admin") << "admin" << -1;
}

void TestCommentListModel::derivedInputsChangeOnlyTheirRows()
{
    QFETCH(QString, change);
    QFETCH(int, row);
    CommentListModel model;
    // Only "B" is by someone else, so only its delete right depends on the admin flag.
    QList<ServerMediaCommentItem> comments = sample();
    comments[3].createdBy = QStringLiteral("other");
    model.setInputs(inputsOf(comments));
    ModelSignals top(&model);
    CommentListInputs next = inputsOf(comments);
    if (change == "active") {
        next.activeCommentId = QStringLiteral("B");
        next.activeActionMode = CommentActionMode::Reply;
    } else if (change == "collapse") {
        next.collapsedIds.insert(QStringLiteral("A"));
    } else {
        next.isCurrentUserAdmin = true;
        row = 1;
    }
    model.setInputs(next);
    // Each case must give exactly one dataChanged. Marking "B" as active touches row 1, and
    // collapsing "A" touches row 2.
    QCOMPARE(top.changed.size(), 1);
    QCOMPARE(top.changed[0][0].toModelIndex().row(), row);
    QCOMPARE(top.changed[0][1].toModelIndex().row(), row);
}

// Random edits between builds: the diffs leave the same rows as a build from scratch, and
// the tester checks every signal against the rows it saw.
void TestCommentListModel::keyedDiffsMatchAFreshBuild()
{
    // A fixed seed gives the same edits on each run, so a failure can be repeated.
    QRandomGenerator random(38);
    CommentListModel model;
    // Attached before the first build, so the tester follows the model from its empty state. In
    // this mode a broken signal fails the test.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QList<ServerMediaCommentItem> comments;
    int nextId = 0;
    for (int round = 0; round < 200; ++round) {
        const int edit = random.bounded(5);
        // Draws 0 and 1 both append, so the list tends to grow. An empty list appends whatever was
        // drawn, which also keeps the later branches from picking out of nothing.
        if (edit <= 1 || comments.isEmpty()) {
            // About half of the new comments are top-level. The others answer any existing
            // comment, including a reply or a deleted one, so threads nest.
            const QString parent = comments.isEmpty() || random.bounded(2) ? QString() : comments[random.bounded(comments.size())].id;
            // With only 100 possible times, ties are likely over 200 rounds, and the diff must
            // then settle on the same order as the fresh build.
            comments.append(comment(QStringLiteral("c%1").arg(nextId), parent, random.bounded(100)));
            ++nextId;
        } else if (edit == 2) {
            // Replies to the removed comment stay in the list, so the model also has to cope with
            // a parent that is gone.
            comments.removeAt(random.bounded(comments.size()));
        } else if (edit == 3) {
            ServerMediaCommentItem &target = comments[random.bounded(comments.size())];
            target.isDeleted = !target.isDeleted;
        } else {
            // A new date can move a row past its neighbours, which the other edits do not do by
            // themselves.
            comments[random.bounded(comments.size())].creationDate = at(random.bounded(100));
        }
        CommentListInputs inputs = inputsOf(comments);
        // Switching this between rounds makes several deleted rows come or go in a single build.
        inputs.showDeleted = random.bounded(4) == 0;
        model.setInputs(inputs);
        CommentListModel fresh;
        fresh.setInputs(inputs);
        QCOMPARE(dump(model), dump(fresh));
    }
}

void TestCommentListModel::keepsTheOpenActionsDraft()
{
    CommentListModel model;
    CommentListInputs inputs = inputsOf(sample());
    inputs.activeCommentId = QStringLiteral("B");
    inputs.activeActionMode = CommentActionMode::Edit;
    model.setInputs(inputs);
    model.saveDraft("B", CommentActionMode::Edit, "half typed");
    // "C" has no open action, so this draft is not kept, as the lookup below shows.
    model.saveDraft("C", CommentActionMode::Edit, "not the open one");
    QCOMPARE(model.draft("B", CommentActionMode::Edit), std::optional<QString>("half typed"));
    // A draft belongs to a comment and a mode together. A missing one gives nullopt, which stays
    // distinct from a draft that is empty.
    QCOMPARE(model.draft("B", CommentActionMode::Reply), std::nullopt);
    QCOMPARE(model.draft("C", CommentActionMode::Edit), std::nullopt);
    // A refetch keeps it; a different active action drops it.
    model.setInputs(inputs);
    QCOMPARE(model.draft("B", CommentActionMode::Edit), std::optional<QString>("half typed"));
    // The comment is the same and only the mode differs, which is enough to drop the edit's draft.
    inputs.activeActionMode = CommentActionMode::Reply;
    model.setInputs(inputs);
    QCOMPARE(model.draft("B", CommentActionMode::Edit), std::nullopt);
}

QTEST_GUILESS_MAIN(TestCommentListModel)
#include "tst_comment_list_model.moc"
