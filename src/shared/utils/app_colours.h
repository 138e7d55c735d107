#pragma once

#include <QColor>
#include <QString>

// The shared palette and the hex colour reader. Views take their colours from here (QML through
// AppTheme), so no colour value is written twice.
class AppColours
{
public:
    static QColor window() { return QColor::fromRgba(0xFF0E0E10); }
    static QColor panel() { return QColor::fromRgba(0xFF131315); }
    static QColor outline() { return QColor::fromRgba(0xFF202025); }
    static QColor secondary() { return QColor::fromRgba(0xFF7A7A83); }

    // Media-kind colours (videos, images, audio), also the brand gradient in this order.
    static QColor cyan() { return QColor::fromRgba(0xFF00AFEF); }
    static QColor magenta() { return QColor::fromRgba(0xFFEC268F); }
    static QColor yellow() { return QColor::fromRgba(0xFFFFE800); }

    // Dimming layer behind dialogs.
    static QColor tint() { return QColor(0, 0, 0, 166); }
    // Over the sign-in background video.
    static QColor videoBackgroundTint() { return QColor(0, 0, 0, 199); }
    // The panel colour at half opacity.
    static QColor bgAlpha() { return QColor::fromRgba(0x80131315); }

    // "#RRGGBB" or "RRGGBB" (opaque), "#RRGGBBAA" (alpha last); other lengths are read as a plain
    // AARRGGBB integer. Blank text or anything but hex digits gives the fallback.
    static QColor fromHex(const QString &text, const QColor &fallback = panel());
};
