#pragma once

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <optional>

// The stored window keys as read from the secure store (absent keys empty).
struct StoredWindowValues
{
    std::optional<QString> x;
    std::optional<QString> y;
    std::optional<QString> width;
    std::optional<QString> height;
    std::optional<QString> zoom;
    std::optional<QString> maximized;
};

// What start-up does with the window: zoom, size, position, maximized, centred.
struct StartupWindowValues
{
    static constexpr double kMinimumWidth = 1280;
    static constexpr double kMinimumHeight = 720;
    static constexpr double kMinimumZoom = 0.7;
    static constexpr double kMaximumZoom = 1.5;
    // How much of a restored window must lie on some screen; less counts as out of reach.
    static constexpr double kMinimumVisibleExtent = 32;

    double zoom = 1.0;
    QSizeF size{kMinimumWidth, kMinimumHeight};
    std::optional<QPointF> position;
    bool maximized = false;
    bool centre = true;

    // screenAreas: the available area of every attached screen. A saved position whose window
    // would overlap none of them by the title bar's height is dropped, so the window is centred.
    static StartupWindowValues from(const StoredWindowValues &stored, const QList<QRectF> &screenAreas);
};
