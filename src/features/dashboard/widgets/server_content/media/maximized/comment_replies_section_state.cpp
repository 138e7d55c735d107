#include "features/dashboard/widgets/server_content/media/maximized/comment_replies_section_state.h"

#include "features/dashboard/widgets/server_content/media/maximized/comment_reply_line_painter.h"

#include <QQuickWindow>
#include <QTimer>

CommentRepliesSectionState::CommentRepliesSectionState(QObject *parent) : QObject(parent) {}

void CommentRepliesSectionState::setSection(QQuickItem *section)
{
    if (m_section == section)
        return;
    if (m_section)
        disconnect(m_section, nullptr, this, nullptr);
    m_section = section;
    emit sectionChanged();
    scheduleMeasure();
}

void CommentRepliesSectionState::setColumn(QQuickItem *column)
{
    if (m_column == column)
        return;
    if (m_column)
        disconnect(m_column, nullptr, this, nullptr);
    m_column = column;
    if (m_column)
        connect(m_column, &QQuickItem::heightChanged, this, &CommentRepliesSectionState::scheduleMeasure);
    emit columnChanged();
    scheduleMeasure();
}

void CommentRepliesSectionState::scheduleMeasure()
{
    if (m_scheduled)
        return;
    m_scheduled = true;
    const auto measure = [this] {
        m_scheduled = false;
        calculateCenters();
    };
    // In the next frame, once its polish pass has laid the replies out and before its scene
    // is synchronised, so the lines are drawn with the cards they follow: measured after a
    // frame, they showed a frame late, and under load several frames late.
    if (QQuickWindow *window = m_section ? m_section->window() : nullptr) {
        connect(window, &QQuickWindow::afterAnimating, this, measure, Qt::SingleShotConnection);
        window->update();
    } else {
        QTimer::singleShot(0, this, measure);
    }
}

void CommentRepliesSectionState::calculateCenters()
{
    if (!m_section || !m_column)
        return;
    if (!m_section->window() || m_section->width() <= 0) {
        if (QQuickWindow *window = m_section->window())
            connect(window, &QQuickWindow::frameSwapped, this, &CommentRepliesSectionState::scheduleMeasure, Qt::SingleShotConnection);
        return;
    }
    QList<qreal> next;
    for (QQuickItem *reply : m_column->childItems()) {
        if (!reply->isVisible())
            continue;
        // A reply is a thread item, or the loader that holds one.
        QObject *thread = reply->property("item").value<QObject *>();
        auto *card = (thread ? thread : reply)->property("card").value<QQuickItem *>();
        if (!card || !card->window() || card->height() <= 0)
            continue;
        next.append(card->mapToItem(m_section, QPointF(0, 0)).y() + card->height() / 2);
    }
    if (CommentReplyLinePainter::areListsClose(m_centers, next))
        return;
    m_centers = next;
    emit centersChanged();
}
