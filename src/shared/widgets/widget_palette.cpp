/*
 * Builds the brand colours at one alpha and wraps colour lists for QML.
 */
#include "shared/widgets/widget_palette.h"

QList<QColor> WidgetPalette::brandColours(int alpha)
{
    QList<QColor> colours{AppColours::cyan(), AppColours::magenta(), AppColours::yellow()};
    // Taken by reference, so the alpha is set in the list itself.
    for (QColor &colour : colours)
        colour.setAlpha(alpha);
    return colours;
}

QVariantList WidgetPalette::toVariants(const QList<QColor> &colours)
{
    QVariantList list;
    for (const QColor &colour : colours)
        list.append(colour);
    return list;
}
