/*
 * Pins the rules for a single media comment: whether it counts as deleted and by whom, whether its
 * replies are folded, who may edit or delete it, which menu entries it offers, and where long text
 * is cut. Each rule is called with plain values from a table and its result compared with the
 * expected one. The rules on rights weigh the viewer's id against the comment's author and the
 * media's uploader, plus an admin flag. The menu table takes those rights as ready flags, so it
 * does not depend on how they were worked out.
 */
#include <QtTest>

#include "comment_fixtures.h"
#include "features/dashboard/widgets/server_content/media/maximized/utils/comment_rules.h"

using namespace comment_fixtures;

class TestCommentRules : public QObject
{
    Q_OBJECT

private slots:
    void namesWhoDeleted_data();
    void namesWhoDeleted();
    void decidesCollapse_data();
    void decidesCollapse();
    void grantsEditAndDelete_data();
    void grantsEditAndDelete();
    void listsMenuEntries_data();
    void listsMenuEntries();
    void capsByCodePoints_data();
    void capsByCodePoints();
};

void TestCommentRules::namesWhoDeleted_data()
{
    QTest::addColumn<bool>("deleted");
    QTest::addColumn<QString>("content");
    QTest::addColumn<QString>("deletedBy");
    QTest::addColumn<bool>("isDeleted");
    QTest::addColumn<QString>("message");
    // The comment's author is "author", the media's uploader "owner".
    QTest::newRow("blank without deleter") << false << "  " << QString() << true << "Deleted";
    QTest::newRow("empty deleter") << true << "x" << "" << true << "Deleted";
    QTest::newRow("by its author") << true << "x" << "author" << true << "Deleted by commenter";
    QTest::newRow("by the uploader") << true << "x" << "owner" << true << "Deleted by media owner";
    // deletedMessage gets only the item and the uploader's id, so a third id is put down to an
    // admin without a check of its role.
    QTest::newRow("by anyone else") << true << "x" << "someone" << true << "Deleted by server admin";
    // The message is "Deleted" even for an intact comment, so a caller has to ask isDeleted before
    // showing it.
    QTest::newRow("intact") << false << " hi " << QString() << false << "Deleted";
}

void TestCommentRules::namesWhoDeleted()
{
    QFETCH(bool, deleted);
    QFETCH(QString, content);
    QFETCH(QString, deletedBy);
    QFETCH(bool, isDeleted);
    QFETCH(QString, message);
    ServerMediaCommentItem item = comment("c", {}, 1, content, deleted);
    // A null value leaves the field as the fixture made it, while an empty string is assigned,
    // which keeps "no deleter" and "empty deleter" apart as cases.
    if (!deletedBy.isNull())
        item.deletedBy = deletedBy;
    QCOMPARE(comment_rules::isDeleted(item), isDeleted);
    QCOMPARE(comment_rules::deletedMessage(item, QStringLiteral("owner")), message);
}

void TestCommentRules::decidesCollapse_data()
{
    QTest::addColumn<bool>("expanded");
    QTest::addColumn<bool>("collapsed");
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("result");
    QTest::newRow("3 replies open") << false << false << 3 << false;
    // The count decides only while the user has chosen nothing: 3 replies stay open, 4 fold.
    QTest::newRow("4 replies collapse") << false << false << 4 << true;
    // A choice by the user overrides the count both ways: a single reply can be folded, and 30 can
    // stay open.
    QTest::newRow("collapsed by the user") << false << true << 1 << true;
    QTest::newRow("expanded by the user") << true << false << 30 << false;
    QTest::newRow("expanded wins over collapsed") << true << true << 30 << false;
}

void TestCommentRules::decidesCollapse()
{
    QFETCH(bool, expanded);
    QFETCH(bool, collapsed);
    QFETCH(int, count);
    QFETCH(bool, result);
    QCOMPARE(comment_rules::isCollapsed(expanded, collapsed, count), result);
}

void TestCommentRules::grantsEditAndDelete_data()
{
    QTest::addColumn<QString>("viewer");
    QTest::addColumn<bool>("admin");
    QTest::addColumn<bool>("canEdit");
    QTest::addColumn<bool>("canDelete");
    // The comment is by "author"; the media was uploaded by "owner".
    QTest::newRow("author") << "author" << false << true << true;
    QTest::newRow("uploader") << "owner" << false << false << true;
    // Being admin or uploader adds the right to delete but not to edit; in this table only the
    // author may change the text.
    QTest::newRow("admin") << "boss" << true << false << true;
    QTest::newRow("member") << "member" << false << false << false;
    QTest::newRow("signed out") << QString() << false << false << false;
}

void TestCommentRules::grantsEditAndDelete()
{
    QFETCH(QString, viewer);
    QFETCH(bool, admin);
    QFETCH(bool, canEdit);
    QFETCH(bool, canDelete);
    // A signed-out viewer becomes an absent id, not an empty one that might equal some other empty
    // id. The values are set by position: viewer, uploader, admin flag.
    const comment_rules::Viewer who{viewer.isNull() ? std::nullopt : std::optional<QString>(viewer), QStringLiteral("owner"), admin};
    // Relies on the fixture naming "author" as the default author; a different default would break
    // this table and the deletion messages.
    const ServerMediaCommentItem item = comment("c", {}, 1);
    QCOMPARE(comment_rules::canEdit(item, who), canEdit);
    QCOMPARE(comment_rules::canDelete(item, who), canDelete);
}

void TestCommentRules::listsMenuEntries_data()
{
    QTest::addColumn<bool>("includeReply");
    QTest::addColumn<bool>("hasReplies");
    QTest::addColumn<bool>("canEdit");
    QTest::addColumn<bool>("canDelete");
    QTest::addColumn<bool>("deleted");
    // QCOMPARE on string lists is sensitive to order, so these rows fix the sequence of the menu
    // as well as its contents.
    QTest::addColumn<QStringList>("entries");
    QTest::newRow("author, secondary click")
        << true << true << true << true << false << QStringList{"reply", "collapse", "edit", "copy", "delete"};
    QTest::newRow("author, options icon") << false << false << true << true << false << QStringList{"edit", "copy", "delete"};
    QTest::newRow("uploader") << true << false << false << true << false << QStringList{"reply", "copy", "delete"};
    // Copying needs no rights, so it is the one entry left for a plain member.
    QTest::newRow("member") << false << false << false << false << false << QStringList{"copy"};
    // Deletion outranks rights: edit, copy and delete disappear although both flags are true,
    // while reply and collapse remain.
    QTest::newRow("deleted with replies") << true << true << true << true << true << QStringList{"reply", "collapse"};
    QTest::newRow("deleted alone") << true << false << true << true << true << QStringList{"reply"};
}

void TestCommentRules::listsMenuEntries()
{
    QFETCH(bool, includeReply);
    QFETCH(bool, hasReplies);
    QFETCH(bool, canEdit);
    QFETCH(bool, canDelete);
    QFETCH(bool, deleted);
    QFETCH(QStringList, entries);
    // Five bools in a row: swapping two of them still compiles, so keep this order in step with
    // the columns.
    QCOMPARE(comment_rules::menuEntries(includeReply, hasReplies, canEdit, canDelete, deleted), entries);
}

void TestCommentRules::capsByCodePoints_data()
{
    const QString face = QString::fromUtf8("\xF0\x9F\x98\x80"); // one code point, two UTF-16 units
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("short stays") << QStringLiteral("hi") << QStringLiteral("hi");
    QTest::newRow("10,000 cut to 3,000") << QString(10'000, 'a') << QString(3'000, 'a');
    // 3,000 pairs take 6,000 UTF-16 units and must stay whole; a cap based on QString::size()
    // would drop half of them.
    QTest::newRow("pairs count once") << face.repeated(3'000) << face.repeated(3'000);
    QTest::newRow("pairs beyond the cap go whole") << face.repeated(3'001) << face.repeated(3'000);
    // 2,999 letters and one pair make 3,000 code points but 3,001 units, so a cut at 3,000 units
    // would leave half a pair.
    QTest::newRow("a pair across the limit is not split") << QString(2'999, 'a') + face + face << QString(2'999, 'a') + face;
}

void TestCommentRules::capsByCodePoints()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    const QString capped = comment_rules::capped(text);
    QCOMPARE(capped, expected);
    // A high surrogate at the end would mean a split pair. The empty check comes first because
    // back() needs at least one character.
    QVERIFY(capped.isEmpty() || !capped.back().isHighSurrogate());
}

QTEST_GUILESS_MAIN(TestCommentRules)
#include "tst_comment_rules.moc"
