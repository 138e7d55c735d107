#pragma once

#include <QByteArray>
#include <QColor>

// Pictures for the sample data, drawn with QPainter (shapes only, so no font is needed).
namespace sample_images {

QByteArray landscape(int width, int height, QColor sky, QColor ground, const char *format);
QByteArray orbits(int size, QColor tint, const char *format);
QByteArray avatar(QColor colour);
QByteArray animatedGif();

} // namespace sample_images
