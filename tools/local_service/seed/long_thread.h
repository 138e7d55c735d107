#pragma once

#include <QString>

struct MediaRecord;

// The people of the "Long thread" sample: who wrote most of it, who uploaded the item and an
// admin of its server.
struct LongThreadCast
{
    QString uploader;
    QString admin;
    QString talker;
    QString other;
};

// About four hundred comments on one item that walk the comment list's cases: a chain forty
// replies deep, threads of 1, 3, 4 and 30 replies, comments deleted by their author, by the
// uploader and by an admin, a blank one, edited ones, a reply whose parent is gone, one of
// 3,000 characters, and markup that must show as plain text (its picture address is on
// loopback, so even a client that fetched it would reach nothing outside).
void addLongThreadComments(MediaRecord &media, const LongThreadCast &cast);
