#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

// Measures where the reply cards of one open replies section stand: the vertical centre of
// each reply's comment card (not of its action card or its own replies), in the section's
// coordinates and reply order. A measurement runs in the next frame, once its layout is done
// and before it is drawn, and stores new centres only when one moved by more than 0.5 px or
// their number changed, which ends the cycle of measuring, drawing, laying out and measuring
// again.
class CommentRepliesSectionState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    // The section, in whose coordinates centres are given.
    Q_PROPERTY(QQuickItem *section READ section WRITE setSection NOTIFY sectionChanged)
    // The column of reply threads, or of loaders holding them; a thread item exposes its
    // comment card as the property "card".
    Q_PROPERTY(QQuickItem *column READ column WRITE setColumn NOTIFY columnChanged)
    Q_PROPERTY(QList<qreal> centers READ centers NOTIFY centersChanged)

public:
    explicit CommentRepliesSectionState(QObject *parent = nullptr);

    QQuickItem *section() const { return m_section; }
    void setSection(QQuickItem *section);
    QQuickItem *column() const { return m_column; }
    void setColumn(QQuickItem *column);
    QList<qreal> centers() const { return m_centers; }

    // Asks for a measurement in the next frame, after its layout.
    Q_INVOKABLE void scheduleMeasure();
    // Measures now.
    void calculateCenters();

signals:
    void sectionChanged();
    void columnChanged();
    void centersChanged();

private:
    QPointer<QQuickItem> m_section;
    QPointer<QQuickItem> m_column;
    QList<qreal> m_centers;
    bool m_scheduled = false;
};
