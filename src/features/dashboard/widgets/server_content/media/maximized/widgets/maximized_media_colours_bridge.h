/*
 * Exposes the C++ palette to QML as a singleton, under the palette's own name instead of this
 * class's. Each property is declared CONSTANT and has no change signal, so a binding is not told
 * of a later change. A new colour needs both a property and an accessor here before QML can see
 * it.
 */
#pragma once

#include "features/dashboard/widgets/server_content/media/maximized/utils/maximized_media_colours.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

// MaximizedMediaColours for QML.
class MaximizedMediaColoursBridge : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(MaximizedMediaColours)
    QML_SINGLETON

    Q_PROPERTY(QColor bgCardDarkAlpha READ bgCardDarkAlpha CONSTANT)
    Q_PROPERTY(QColor bgCardSecondaryDarkAlpha READ bgCardSecondaryDarkAlpha CONSTANT)
    Q_PROPERTY(QColor commentReplyLineColor READ commentReplyLineColor CONSTANT)
    Q_PROPERTY(QColor audioPlayerBgAlpha READ audioPlayerBgAlpha CONSTANT)
    Q_PROPERTY(QColor mediaControllerBgAlpha READ mediaControllerBgAlpha CONSTANT)
    Q_PROPERTY(QColor bufferingIndicatorBgAlpha READ bufferingIndicatorBgAlpha CONSTANT)
    Q_PROPERTY(QColor mediaBufferedBar READ mediaBufferedBar CONSTANT)
    Q_PROPERTY(QColor metadataPillBgCyan READ metadataPillBgCyan CONSTANT)
    Q_PROPERTY(QColor metadataPillBgMagenta READ metadataPillBgMagenta CONSTANT)
    Q_PROPERTY(QColor metadataPillBgYellow READ metadataPillBgYellow CONSTANT)

public:
    using QObject::QObject;

    // The accessors forward instead of repeating numbers, so a colour edited in the palette
    // reaches QML and C++ users alike.
    static QColor bgCardDarkAlpha() { return MaximizedMediaColours::bgCardDarkAlpha(); }
    static QColor bgCardSecondaryDarkAlpha() { return MaximizedMediaColours::bgCardSecondaryDarkAlpha(); }
    // Currently equal to the secondary card colour, but a separate name lets either change alone.
    static QColor commentReplyLineColor() { return MaximizedMediaColours::commentReplyLineColor(); }
    static QColor audioPlayerBgAlpha() { return MaximizedMediaColours::audioPlayerBgAlpha(); }
    // Same base colour as the audio player's background, but at 0.75 opacity instead of 0.45.
    static QColor mediaControllerBgAlpha() { return MaximizedMediaColours::mediaControllerBgAlpha(); }
    static QColor bufferingIndicatorBgAlpha() { return MaximizedMediaColours::bufferingIndicatorBgAlpha(); }
    static QColor mediaBufferedBar() { return MaximizedMediaColours::mediaBufferedBar(); }
    // The three pill colours are accent colours at 0.12 opacity; the upload formats table takes
    // the same ones straight from the palette.
    static QColor metadataPillBgCyan() { return MaximizedMediaColours::metadataPillBgCyan(); }
    static QColor metadataPillBgMagenta() { return MaximizedMediaColours::metadataPillBgMagenta(); }
    static QColor metadataPillBgYellow() { return MaximizedMediaColours::metadataPillBgYellow(); }
};
