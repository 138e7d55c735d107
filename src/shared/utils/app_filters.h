/*
 * Gives fixed Gaussian blur strengths as horizontal and vertical sigma, equal in both directions.
 */
#pragma once

#include <QtGlobal>

struct GaussianBlur
{
    qreal sigmaX;
    qreal sigmaY;
};

class AppFilters
{
public:
    static constexpr GaussianBlur blur() { return {5.0, 5.0}; }
    // Over the sign-in background video.
    static constexpr GaussianBlur videoBackgroundBlur() { return {6.0, 6.0}; }
};
