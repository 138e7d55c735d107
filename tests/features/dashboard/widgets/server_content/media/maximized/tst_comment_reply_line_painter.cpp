/*
 * Checks the shape of the lines that lead to the reply cards, and the rule that decides when they
 * are repainted. The path is built from the cards' vertical centres, stroked into an outline and
 * clipped; single points are then probed for ink. In these rows the spine runs down at x = 20 and
 * each branch turns right towards a card. The repaint table compares old and new centres together
 * with the colour.
 */
#include <QPainterPathStroker>
#include <QtTest>

#include "features/dashboard/widgets/server_content/media/maximized/comment_reply_line_painter.h"

using Centers = QList<qreal>;
using Points = QList<QPointF>;

class TestCommentReplyLinePainter : public QObject
{
    Q_OBJECT

private slots:
    void drawsSpineAndElbows_data();
    void drawsSpineAndElbows();
    void repaintsOnlyOnVisibleChange_data();
    void repaintsOnlyOnVisibleChange();
};

void TestCommentReplyLinePainter::drawsSpineAndElbows_data()
{
    QTest::addColumn<Centers>("centers");
    QTest::addColumn<Points>("inked");
    QTest::addColumn<Points>("blank");
    QTest::newRow("none") << Centers{} << Points{} << Points{{20, 0}, {30, 0}};
    QTest::newRow("centre 0 has no branch") << Centers{0} << Points{} << Points{{30, 0}, {30, 1}};
    // Inked at x = 34.5 and blank at 36 brackets the right end of the branch; blank at (20, 6)
    // shows that the spine stops near the centre.
    QTest::newRow("centre 3 branches straight") << Centers{3} << Points{{20, 1}, {21, 3}, {28, 3}, {34.5, 3}} << Points{{20, 6}, {36, 3}};
    QTest::newRow("centre 5 turns from the top")
        << Centers{5} << Points{{20, 0.5}, {23.5, 4.5}, {30, 5}} << Points{{20, 7}, {36, 5}};
    // The corner is rounded: (21.5, 38.5) is inked while the sharp corner at (20, 40) stays blank.
    QTest::newRow("centre 40 turns round the corner")
        << Centers{40} << Points{{20, 10}, {20, 34}, {21.5, 38.5}, {30, 40}, {34.5, 40}}
        << Points{{20, 40}, {20, 42}, {10, 40}, {36, 40}};
    // The spine has to run on past the branch at 10, so (20, 25) is inked, and end at the last
    // centre, so (20, 45) is not.
    QTest::newRow("spine reaches the last of several")
        << Centers{10, 40} << Points{{30, 10}, {20, 25}, {30, 40}} << Points{{20, 45}, {25, 25}};
}

void TestCommentReplyLinePainter::drawsSpineAndElbows()
{
    QFETCH(Centers, centers);
    QFETCH(Points, inked);
    QFETCH(Points, blank);
    // QPainterPath::contains tests a filled area, so probing the bare path would also hit the
    // space its curves enclose. The stroke outline holds just the ink.
    QPainterPathStroker stroker;
    stroker.setWidth(CommentReplyLinePainter::strokeWidth);
    // Round or square caps would lengthen the line by half its width and could ink points meant to
    // be blank.
    stroker.setCapStyle(Qt::FlatCap);
    stroker.setJoinStyle(Qt::RoundJoin);
    const QPainterPath path = CommentReplyLinePainter::path(centers);
    if (centers.isEmpty())
        QVERIFY(path.isEmpty());
    // The painter clips at the cards' left edge.
    QPainterPath clip;
    // Tall enough for centres up to 40, so above and below it cuts nothing off.
    clip.addRect(0, -10, CommentReplyLinePainter::lineEndX, 1000);
    const QPainterPath drawn = stroker.createStroke(path).intersected(clip);
    for (const QPointF &point : inked)
        QVERIFY2(drawn.contains(point), qPrintable(QStringLiteral("not drawn at %1, %2").arg(point.x()).arg(point.y())));
    for (const QPointF &point : blank)
        QVERIFY2(!drawn.contains(point), qPrintable(QStringLiteral("drawn at %1, %2").arg(point.x()).arg(point.y())));
}

void TestCommentReplyLinePainter::repaintsOnlyOnVisibleChange_data()
{
    QTest::addColumn<Centers>("old");
    QTest::addColumn<Centers>("next");
    QTest::addColumn<bool>("sameColour");
    QTest::addColumn<bool>("repaint");
    QTest::newRow("same") << Centers{10, 40} << Centers{10, 40} << true << false;
    // The limit is inclusive: shifts of 0.5 and 0.4 are ignored, while 0.6 on a single centre in
    // the next row is enough to repaint.
    QTest::newRow("within half a pixel") << Centers{10, 40} << Centers{10.5, 39.6} << true << false;
    QTest::newRow("beyond half a pixel") << Centers{10, 40} << Centers{10, 40.6} << true << true;
    // The shared centre agrees, so the difference in length alone must trigger the repaint.
    QTest::newRow("one more card") << Centers{10} << Centers{10, 40} << true << true;
    QTest::newRow("first measurement") << Centers{} << Centers{10} << true << true;
    QTest::newRow("colour changed") << Centers{10} << Centers{10} << false << true;
}

void TestCommentReplyLinePainter::repaintsOnlyOnVisibleChange()
{
    QFETCH(Centers, old);
    QFETCH(Centers, next);
    QFETCH(bool, sameColour);
    QFETCH(bool, repaint);
    const QColor colour(0x20, 0x20, 0x25, 115);
    QCOMPARE(CommentReplyLinePainter::shouldRepaint(old, next, colour, sameColour ? colour : QColor(Qt::red)), repaint);
}

QTEST_MAIN(TestCommentReplyLinePainter)
#include "tst_comment_reply_line_painter.moc"
