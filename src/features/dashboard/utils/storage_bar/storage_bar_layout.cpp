/*
 * Turns byte counts into adjoining bar segments: drops empty entries, clamps each share, shrinks
 * the shares if they overflow, then lays them end to end.
 */
#include "features/dashboard/utils/storage_bar/storage_bar_layout.h"

#include <algorithm>

namespace {

constexpr double kLeastFraction = 0.01;
constexpr double kGreatestFraction = 0.97;

// Real division: bytes in use against a capacity of 0 give infinity, so the greatest fraction.
double fractionOf(qint64 bytes, qint64 capacityBytes)
{
    return std::clamp(double(bytes) / double(capacityBytes), kLeastFraction, kGreatestFraction);
}

}  // namespace

QList<StorageBarPill> layoutStorageBar(const QList<StorageBarEntry> &entries, qint64 capacityBytes)
{
    QList<StorageBarEntry> kept;
    for (const StorageBarEntry &entry : entries) {
        // Dropped before clamping, which would otherwise give an unused kind a visible 0.01
        // segment.
        if (entry.bytes > 0)
            kept.append(entry);
    }
    if (kept.isEmpty())
        return {};

    QList<double> fractions;
    double sum = 0;
    for (const StorageBarEntry &entry : kept) {
        fractions.append(fractionOf(entry.bytes, capacityBytes));
        sum += fractions.last();
    }

    const bool rescaled = sum > 1;
    if (rescaled) {
        const double least = kLeastFraction * double(kept.size());
        // Only the part above the minimum shrinks, so no segment falls below 0.01. Shares 0.97 and
        // 0.25 give a factor of 0.98 / 1.20, and become about 0.794 and 0.206.
        const double factor = (1 - least) / (sum - least);
        for (double &fraction : fractions)
            fraction = factor * (fraction - kLeastFraction) + kLeastFraction;
    }

    QList<StorageBarPill> pills;
    double start = 0;
    for (qsizetype i = 0; i < kept.size(); ++i) {
        const bool last = i == kept.size() - 1;
        // Set outright, since the running sum may miss 1 by a rounding error.
        const double end = rescaled && last ? 1.0 : start + fractions[i];
        pills.append({kept[i].colour, start, end});
        start = end;
    }
    return pills;
}
