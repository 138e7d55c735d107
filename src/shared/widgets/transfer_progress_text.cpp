/*
 * Formats the progress figures for QML; the amount and rate texts come from AppFormatters.
 */
#include "shared/widgets/transfer_progress_text.h"

#include <cmath>

#include "shared/utils/app_formatters.h"

QString TransferProgressText::percent(double fraction)
{
    const double scaled = fraction * 100;
    // The finite check guards the cast, since std::clamp lets NaN through. 0.999 gives 99 and 1.7
    // gives 100.
    const int whole = std::isfinite(scaled) ? int(std::trunc(std::clamp(scaled, 0.0, 100.0))) : 0;
    return QString::number(whole) + QLatin1Char('%');
}

QString TransferProgressText::amount(qint64 bytesDone, qint64 bytesTotal)
{
    return AppFormatters::formatProgressAmount(bytesDone, bytesTotal);
}

QString TransferProgressText::rate(double bytesPerSecond)
{
    return AppFormatters::formatNetworkRate(bytesPerSecond);
}
