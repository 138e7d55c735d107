#pragma once

#include <QColor>
#include <QStringList>
#include <array>

// What a format pill shows of one media kind beyond its label and icon: the chips of the
// accepted types and their background. The feature that owns the accepted types makes it.
struct SupportedFormatsKind
{
    QStringList chips;
    QColor chipBackground;
};

// By kind: video, image, audio.
using SupportedFormatsTable = std::array<SupportedFormatsKind, 3>;
