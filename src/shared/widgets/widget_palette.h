#pragma once

#include <QColor>
#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include "shared/utils/app_colours.h"

// Colours of the shared controls that the application palette does not name, and the brand
// gradient (cyan, magenta, yellow, in this order).
class WidgetPalette : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QColor success READ success CONSTANT)
    Q_PROPERTY(QColor error READ error CONSTANT)
    Q_PROPERTY(QColor attention READ attention CONSTANT)
    Q_PROPERTY(QColor confirm READ confirm CONSTANT)
    Q_PROPERTY(QColor spinnerTrack READ spinnerTrack CONSTANT)
    Q_PROPERTY(QColor shimmerHighlight READ shimmerHighlight CONSTANT)
    Q_PROPERTY(QColor liked READ liked CONSTANT)
    Q_PROPERTY(QColor veil READ veil CONSTANT)
    Q_PROPERTY(qreal hoverOpacity READ hoverOpacity CONSTANT)
    Q_PROPERTY(qreal pressOpacity READ pressOpacity CONSTANT)
    Q_PROPERTY(QVariantList brandGradient READ brandGradient CONSTANT)
    Q_PROPERTY(QVariantList brandGradientFaded READ brandGradientFaded CONSTANT)

public:
    using QObject::QObject;

    static QColor success() { return QColor::fromRgba(0xFF146919); }
    static QColor error() { return QColor::fromRgba(0xFFA00E0E); }
    static QColor attention() { return QColor::fromRgba(0xFFF57E4E); }
    // Face of the confirm button of a confirmation card.
    static QColor confirm() { return QColor::fromRgba(0xFF422424); }
    static QColor spinnerTrack() { return QColor::fromRgba(0x12FFFFFF); }
    static QColor shimmerHighlight() { return QColor::fromRgba(0xFF53535D); }
    static QColor liked() { return attention(); }
    // The keyboard-focus veil of an ink well.
    static QColor veil() { return QColor(0, 0, 0, 51); }

    // White over a pressable area while hovered and while pressed.
    static qreal hoverOpacity() { return 0.04; }
    static qreal pressOpacity() { return 0.12; }

    static QList<QColor> brandColours(int alpha = 255);
    static QVariantList brandGradient() { return toVariants(brandColours()); }
    // The brand gradient at alpha 0xCC, under the face of an active gradient button.
    static QVariantList brandGradientFaded() { return toVariants(brandColours(0xCC)); }

private:
    static QVariantList toVariants(const QList<QColor> &colours);
};
