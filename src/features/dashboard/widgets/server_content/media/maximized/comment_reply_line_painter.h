#pragma once

#include <QColor>
#include <QList>
#include <QPainterPath>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

// The lines that join replies to their comment: a spine at x 20 down to the last reply card's
// centre and, for each reply card, an elbow with a 5 px rounded corner out to x 35, the cards'
// left edge. `centers` are the cards' vertical centres in this item's coordinates.
class CommentReplyLinePainter : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QList<qreal> centers READ centers WRITE setCenters NOTIFY centersChanged)
    Q_PROPERTY(QColor lineColour READ lineColour WRITE setLineColour NOTIFY lineColourChanged)

public:
    static constexpr qreal spineX = 20;
    static constexpr qreal lineEndX = 35;
    static constexpr qreal cornerRadius = 5;
    static constexpr qreal strokeWidth = 2;

    explicit CommentReplyLinePainter(QQuickItem *parent = nullptr);

    QList<qreal> centers() const { return m_centers; }
    void setCenters(const QList<qreal> &centers);
    QColor lineColour() const { return m_lineColour; }
    void setLineColour(const QColor &colour);

    // All the segments as one path; empty without centres.
    static QPainterPath path(const QList<qreal> &centers);
    // Whether new centres or colour draw differently: a centre moved more than 0.5 px, the
    // number of centres changed or the colour did.
    static bool shouldRepaint(const QList<qreal> &old, const QList<qreal> &next, const QColor &oldColour, const QColor &nextColour);
    // Every pair within 0.5 px and as many of each.
    static bool areListsClose(const QList<qreal> &a, const QList<qreal> &b);

    void paint(QPainter *painter) override;

signals:
    void centersChanged();
    void lineColourChanged();

private:
    QList<qreal> m_centers;
    QColor m_lineColour;
};
