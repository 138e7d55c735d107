/*
 * Draws the sample pictures with fixed shapes and colours, so equal arguments give the same image.
 * The still pictures are painted into a QImage and pass through encode, which returns the file's
 * bytes; the animation collects its frames and hands them to the GIF writer. Each painter is ended
 * before its image is used.
 */
#include "seed/sample_images.h"

#include "seed/gif_writer.h"

#include <QBuffer>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <cmath>

namespace sample_images {

namespace {

// The format name decides what 88 means: for JPEG it sets the loss, while PNG stays lossless and
// only its compression changes.
QByteArray encode(const QImage &image, const char *format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format, 88);
    // The buffer grew by doubling; an archive of thousands of pictures keeps each for the run.
    bytes.squeeze();
    return bytes;
}

} // namespace

QByteArray landscape(int width, int height, QColor sky, QColor ground, const char *format)
{
    QImage image(width, height, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient skyGradient(0, 0, 0, height);
    skyGradient.setColorAt(0, sky.darker(220));
    skyGradient.setColorAt(0.6, sky);
    painter.fillRect(image.rect(), skyGradient);
    painter.setBrush(QColor(255, 240, 200));
    painter.setPen(Qt::NoPen);
    // The disc reaches down to 0.39 of the height and the highest hill up to 0.49, so the two
    // never touch.
    painter.drawEllipse(QPointF(width * 0.72, height * 0.3), height * 0.09, height * 0.09);
    // Layers go from back to front, each lower and darker, so the nearer one covers the one
    // behind. At height 720 the first waves around y = 396 and the last around y = 569, each by up
    // to 43 pixels.
    for (int layer = 0; layer < 3; ++layer) {
        QPainterPath hills;
        hills.moveTo(0, height);
        for (int x = 0; x <= width; x += 8) {
            const double y = height * (0.55 + 0.12 * layer) + std::sin(x / (90.0 + 40 * layer) + layer) * height * 0.06;
            hills.lineTo(x, y);
        }
        // Going down to the bottom corner makes the outline a closed area when it is filled.
        hills.lineTo(width, height);
        painter.setBrush(ground.darker(100 + 45 * layer));
        painter.drawPath(hills);
    }
    painter.end();
    return encode(image, format);
}

QByteArray orbits(int size, QColor tint, const char *format)
{
    QImage image(size, size, QImage::Format_RGB32);
    image.fill(QColor(14, 14, 16));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // The largest ring comes first; in the other order it would cover the smaller ones. For size
    // 600 it is about 277 wide and 212 high from the centre, within a glow of radius 300, so its
    // fill has not quite faded at the outline.
    for (int ring = 12; ring > 0; --ring) {
        QRadialGradient glow(size / 2.0, size / 2.0, size * ring / 24.0);
        glow.setColorAt(0, tint.lighter(100 + ring * 8));
        glow.setColorAt(1, Qt::transparent);
        painter.setBrush(glow);
        painter.setPen(QPen(tint.lighter(140), 2));
        painter.drawEllipse(QPointF(size / 2.0, size / 2.0), size * ring / 26.0, size * ring / 34.0);
    }
    painter.end();
    return encode(image, format);
}

QByteArray avatar(QColor colour)
{
    QImage image(256, 256, QImage::Format_RGB32);
    image.fill(colour.darker(250));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    painter.drawEllipse(QPointF(128, 100), 52, 52);
    // The centre lies below the picture's edge, so only the top of this ellipse shows, from y =
    // 170, a little under the circle that ends at y = 152.
    painter.drawEllipse(QPointF(128, 260), 100, 90);
    painter.end();
    return encode(image, "PNG");
}

QByteArray animatedGif()
{
    QList<QImage> frames;
    constexpr int count = 16;
    for (int i = 0; i < count; ++i) {
        QImage frame(200, 150, QImage::Format_RGB32);
        frame.fill(QColor(19, 19, 21));
        QPainter painter(&frame);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        const QColor colours[3] = {QColor(0, 175, 239), QColor(236, 38, 143), QColor(255, 232, 0)};
        for (int dot = 0; dot < 3; ++dot) {
            // The dots are a third of a turn apart and move by a sixteenth per frame. Frame 16
            // would equal frame 0, so it is left out and the loop closes without a stop.
            const double phase = 2 * M_PI * (i / double(count) + dot / 3.0);
            painter.setBrush(colours[dot]);
            painter.drawEllipse(QPointF(100 + 50 * std::cos(phase), 75 + 40 * std::sin(phase)), 16, 16);
        }
        painter.end();
        frames.append(frame);
    }
    return writeAnimatedGif(frames, 6);
}

} // namespace sample_images
