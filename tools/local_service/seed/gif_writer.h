#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>

// Writes frames as a looping GIF89a (Qt reads GIFs but cannot write them). Colours are mapped
// onto a fixed 252-colour cube and stored with uncompressed LZW codes: simple, and small enough
// for sample animations.
QByteArray writeAnimatedGif(const QList<QImage> &frames, int delayCentiseconds);
