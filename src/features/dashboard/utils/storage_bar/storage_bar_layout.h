#pragma once

#include <QColor>
#include <QList>

// One kind of storage use and its bytes.
struct StorageBarEntry
{
    QColor colour;
    qint64 bytes = 0;
};

// One segment of the storage bar, as fractions of the bar's width from its left edge.
struct StorageBarPill
{
    QColor colour;
    double start = 0;
    double end = 0;

    bool operator==(const StorageBarPill &) const = default;
};

// The segments of the entries with bytes in use, in order, against the capacity: each at least
// 0.01 and at most 0.97 of the bar; an over-full bar is shrunk to end at exactly 1.
QList<StorageBarPill> layoutStorageBar(const QList<StorageBarEntry> &entries, qint64 capacityBytes);
