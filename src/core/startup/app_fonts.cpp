/*
 * Registers the font files from the resources first, so that the family name set as the
 * application font can be found.
 */
#include "core/startup/app_fonts.h"

#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>

void AppFonts::load()
{
    for (const char *file : {"Lexend-ExtraLight", "Lexend-Book", "Lexend-Medium", "JetBrainsMono-ExtraLight", "JetBrainsMono-Book"})
        QFontDatabase::addApplicationFont(QStringLiteral(":/assets/fonts/%1.ttf").arg(QLatin1String(file)));
    QFont font(QStringLiteral("Lexend"));
    font.setWeight(QFont::Weight(325));
    QGuiApplication::setFont(font);
}
