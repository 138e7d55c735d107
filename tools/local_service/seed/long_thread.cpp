/*
 * Appends a fixed set of comments to one media item to exercise a comment list. A small helper
 * creates them with rising dates and marks them as edited or deleted, while the main function
 * links replies by passing on the id of an earlier comment. Order matters throughout, because a
 * comment's date follows from its position in the item's list.
 */
#include "seed/long_thread.h"

#include "media/media_store.h"

#include <QUuid>

#include <chrono>

namespace {

using namespace std::chrono_literals;

class Thread
{
public:
    // Starting a week back leaves room: on an item without comments the script adds 406 of them,
    // the last about seven hours after the start.
    Thread(MediaRecord &media) : m_media(media), m_start(wire_time::now() - 24h * 7) {}

    // Each comment is a minute newer than the one before.
    Comment &add(const QString &author, const QString &content, const std::optional<QString> &parent = std::nullopt)
    {
        Comment comment;
        comment.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
        comment.createdBy = author;
        // The list size is the minute, so comments already on the item push the new ones later.
        comment.creationDate = m_start + std::chrono::minutes(m_media.comments.size());
        comment.content = content;
        comment.parent = parent;
        m_media.comments.append(comment);
        // The reference holds only until the next add, since appending may move the list's
        // storage. Callers therefore copy the id or change the comment at once.
        return m_media.comments.last();
    }

    // The text stays in the record; only the flag and the details of the deletion are set.
    static void deleteBy(Comment &comment, const QString &by)
    {
        comment.isDeleted = true;
        comment.deletedBy = by;
        comment.deletedAt = comment.creationDate + 30min;
    }

    static void edit(Comment &comment, const QString &content)
    {
        comment.content = content;
        comment.updateDate = comment.creationDate + 5min;
    }

private:
    MediaRecord &m_media;
    wire_time::Instant m_start;
};

} // namespace

void addLongThreadComments(MediaRecord &media, const LongThreadCast &cast)
{
    Thread thread(media);
    // The order counts: the chain below takes its authors from the first two entries, and other
    // loops go through all four.
    const QString people[] = {cast.talker, cast.other, cast.uploader, cast.admin};

    // Filler first and the plainest cases next, so the ones worth a look are the newest and
    // show at the top.
    for (int i = 0; i < 260; ++i) {
        const QString top = thread.add(people[i % 4], QStringLiteral("Comment %1 of the long thread.").arg(i + 1)).id;
        // Comments 1, 6, 11 and so on get one reply from the next person in the row, which makes
        // 52 replies.
        if (i % 5 == 0)
            thread.add(people[(i + 1) % 4], QStringLiteral("A reply to comment %1.").arg(i + 1), top);
    }

    // This one is depth 1. Each round replaces the parent with the comment just added, so every
    // reply hangs under the one before it.
    QString parent = thread.add(cast.talker, QStringLiteral("The start of a chain forty deep.")).id;
    for (int depth = 2; depth <= 40; ++depth)
        parent = thread.add(people[depth % 2], QStringLiteral("Chain reply at depth %1.").arg(depth), parent).id;

    const QString thirty = thread.add(cast.other, QStringLiteral("Thirty replies below this one.")).id;
    QString lastOfThirty;
    // Every third reply answers the one just before it and the others answer the top comment.
    // Reply 3 goes under reply 2, while reply 4 is back at the top, giving 20 direct and 10 nested
    // replies.
    for (int i = 1; i <= 30; ++i)
        lastOfThirty = thread.add(people[i % 4], QStringLiteral("Reply %1 of 30.").arg(i), i % 3 == 0 && !lastOfThirty.isEmpty() ? lastOfThirty : thirty).id;

    // A fresh random id matches no comment, so the parent cannot be found.
    thread.add(cast.talker, QStringLiteral("A reply whose parent is gone."), QUuid::createUuid().toString(QUuid::WithoutBraces));
    // Five characters of text and 2995 letters make exactly 3000.
    thread.add(cast.other, QStringLiteral("Long ") + QString(2995, QLatin1Char('x')));

    Thread::edit(thread.add(cast.talker, QStringLiteral("First draft.")), QStringLiteral("Edited once, no mark shows."));
    Thread::edit(thread.add(cast.other, QStringLiteral("Typo.")), QStringLiteral("Edited to fix a typo."));

    const QString four = thread.add(cast.talker, QStringLiteral("Four replies: this thread starts collapsed.")).id;
    for (int i = 1; i <= 4; ++i)
        thread.add(people[i % 4], QStringLiteral("Reply %1 of 4.").arg(i), four);

    const QString three = thread.add(cast.uploader, QStringLiteral("Three replies: this thread starts open.")).id;
    // The answer to this reply counts towards the three, although it sits one level lower.
    const QString firstOfThree = thread.add(cast.talker, QStringLiteral("First of three."), three).id;
    thread.add(cast.other, QStringLiteral("An answer to the first, shown beside it."), firstOfThree);
    thread.add(cast.admin, QStringLiteral("Third of three."), three);

    const QString one = thread.add(cast.other, QStringLiteral("One reply below.")).id;
    thread.add(cast.talker, QStringLiteral("The only reply."), one);

    Thread::deleteBy(thread.add(cast.talker, QStringLiteral("Deleted by the one who wrote it.")), cast.talker);
    Thread::deleteBy(thread.add(cast.other, QStringLiteral("Deleted by the uploader.")), cast.uploader);
    Thread::deleteBy(thread.add(cast.talker, QStringLiteral("Deleted by an admin.")), cast.admin);
    const QString deletedParent = thread.add(cast.other, QStringLiteral("Deleted, with a reply that stays.")).id;
    thread.add(cast.talker, QStringLiteral("A reply under a deleted comment."), deletedParent);
    // The deleted comment is looked up again, second from the end, because adding its reply may
    // have invalidated the earlier reference.
    Thread::deleteBy(media.comments[media.comments.size() - 2], cast.other);
    // Spaces alone make the blank comment, so its content is not an empty string.
    thread.add(cast.other, QStringLiteral("   "));

    thread.add(cast.talker, QStringLiteral("<b>x</b>"));
    thread.add(cast.other, QStringLiteral("<img src=\"https://127.0.0.1:9/probe\">"));
}
