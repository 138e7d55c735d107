/*
 * Draws and damages pictures in memory and seeds a server with them for trying an image viewer.
 * addServer creates the server and hands one Picture after another to add, which makes a thumbnail
 * if asked, stores the object and registers a Ready MediaRecord. Valid JPEGs come from the two
 * drawing functions through encode, while pngClaiming puts a PNG together from chunks with correct
 * checksums, so that its header can state a size the data does not have. The flags in Picture
 * decide which parts of an item are left out.
 */
#include "seed/test_pictures.h"

#include "media/media_processing.h"
#include "seed/sample_media_cache.h"
#include "service_context.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QUuid>
#include <QtEndian>

#include <array>
#include <chrono>
#include <cmath>

namespace test_pictures {

namespace {

using namespace std::chrono_literals;

QByteArray encode(const QImage &image, const char *format, int quality)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format, quality);
    return bytes;
}

// The CRC-32 that PNG asks for, taken a byte at a time through a table. The register starts with
// all bits set and is inverted at the end; over the four letters IEND it gives 0xAE426082.
quint32 crc32(QByteArrayView bytes)
{
    // Built on the first call and kept. Entry 128 shows the rule: seven shifts bring it down to 1,
    // and the eighth finds the low bit set and leaves 0xEDB88320.
    static const std::array<quint32, 256> table = [] {
        std::array<quint32, 256> entries{};
        for (quint32 n = 0; n < 256; ++n) {
            quint32 c = n;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            entries[n] = c;
        }
        return entries;
    }();
    quint32 crc = 0xFFFFFFFFu;
    for (const char byte : bytes)
        crc = table[(crc ^ quint8(byte)) & 0xFF] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

// Lays out length, type, data and checksum, with both numbers big-endian. The length counts the
// data alone while the checksum covers type and data, so the 13 bytes of IHDR make a chunk of 25
// and an empty IEND one of 12.
QByteArray chunk(const char *type, const QByteArray &data)
{
    QByteArray out(4, '\0');
    qToBigEndian(quint32(data.size()), out.data());
    const QByteArray typed = QByteArray(type) + data;
    out.append(typed);
    QByteArray crc(4, '\0');
    qToBigEndian(crc32(typed), crc.data());
    return out + crc;
}

// A photo-like surface: smooth bands under fine ripples and grain, so that every region
// holds detail that a zoom shows and that a JPEG cannot squeeze away.
QImage finelyDetailed(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    // A fixed start gives the same picture on every run. It must not be zero, since the three
    // shifts below would then yield zero for ever.
    quint32 seed = 0x2545F491u;
    for (int y = 0; y < height; ++y) {
        // Format_RGB32 stores one 32-bit value per pixel, which is what makes this cast valid.
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        const double v = double(y) / height;
        for (int x = 0; x < width; ++x) {
            seed ^= seed << 13;
            seed ^= seed >> 17;
            seed ^= seed << 5;
            // The remainder is 0 to 20, so the grain runs from -10 to 10. The three channels share
            // it, which varies brightness rather than hue.
            const int grain = int(seed % 21) - 10;
            const double u = double(x) / width;
            // Stays within 40 either way. The inner sine shifts the phase from row to row, so the
            // bands bend instead of standing straight.
            const double ripple = 40 * std::sin(x * 0.21 + 9 * std::sin(y * 0.013)) * std::cos(y * 0.17);
            const int r = int(120 + 90 * u + ripple) + grain;
            const int g = int(70 + 120 * v - ripple / 2) + grain;
            const int b = int(160 - 80 * u * v + ripple / 3) + grain;
            // Red can pass 255 near the right edge, where 120 + 90 + 40 + 10 comes close to 260.
            // Unclamped it would wrap round to nearly zero and leave dark specks.
            line[x] = qRgb(std::clamp(r, 0, 255), std::clamp(g, 0, 255), std::clamp(b, 0, 255));
        }
    }
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(255, 255, 255, 90), 1));
    // The largest ellipse has radii of 2793 and 1995, just inside the 3000 and 2000 that a 6000 by
    // 4000 picture has from its centre.
    for (int i = 0; i < 400; ++i)
        painter.drawEllipse(QPointF(width / 2.0, height / 2.0), 7.0 * i, 5.0 * i);
    return image;
}

// A vertical gradient with a frame 20 pixels inside the edge and a diagonal from corner to corner,
// so that a crop or a distortion shows.
QByteArray plainJpeg(int width, int height, QColor top, QColor bottom)
{
    QImage image(width, height, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, 0, height);
    gradient.setColorAt(0, top);
    gradient.setColorAt(1, bottom);
    painter.fillRect(image.rect(), gradient);
    painter.setPen(QPen(Qt::white, 6));
    painter.drawRect(image.rect().adjusted(20, 20, -20, -20));
    painter.drawLine(0, 0, width, height);
    painter.end();
    return encode(image, "JPEG", 85);
}

struct Picture
{
    QString title;
    QString fileName;
    QString contentType;
    QByteArray bytes;
    // Drawn from the bytes when set; else the item has none.
    bool thumbnail = true;
    // Unset, add fills in the size found while making the thumbnail. An empty object counts as set
    // and is kept as it is.
    std::optional<Json> metadata = std::nullopt;
    bool storeObject = true;
};

// Stores up to two objects, thumbnail and original, each under its own condition, so an item can
// have either one without the other. The record is added last, when its keys are final.
QString add(ServiceContext &context, const ServerRecord &server, const QString &creator, Picture picture,
            std::chrono::hours age)
{
    MediaRecord media;
    media.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    media.serverId = server.id;
    media.createdBy = creator;
    media.title = picture.title;
    media.contentType = picture.contentType;
    media.mediaContext = QStringLiteral("server-image");
    media.originalFilename = picture.fileName;
    media.fileSizeBytes = picture.bytes.size();
    media.uploadDate = wire_time::now() - age;
    media.status = MediaRecord::Status::Ready;
    media.s3Key = QStringLiteral("media/server/") + server.id + u'/' + media.id + u'/' + picture.fileName;
    media.metadata = picture.metadata;
    if (picture.thumbnail) {
        Json size;
        const QByteArray thumbnail = MediaProcessor::imageThumbnail(picture.bytes, &size);
        // Metadata given by the caller wins over the measured size.
        if (!media.metadata)
            media.metadata = size;
        // With no thumbnail made, the key stays unset rather than naming an object that does not
        // exist.
        if (!thumbnail.isEmpty()) {
            media.thumbnailS3Key = MediaProcessor::thumbnailKeyFor(media.s3Key);
            context.blobs.put(*media.thumbnailS3Key, thumbnail, "image/jpeg");
        }
    }
    if (picture.storeObject)
        context.blobs.put(media.s3Key, picture.bytes, picture.contentType.toLatin1());
    return context.media.add(std::move(media)).id;
}

} // namespace

QByteArray largeJpeg()
{
    // Takes no arguments, so that addServer can pass this function itself to the cache.
    return encode(finelyDetailed(6000, 4000), "JPEG", 85);
}

QByteArray pngClaiming(quint32 width, quint32 height)
{
    // The last three bytes stay zero: deflate compression, the standard filters and no
    // interlacing.
    QByteArray header(13, '\0');
    qToBigEndian(width, header.data());
    qToBigEndian(height, header.data() + 4);
    header[8] = 8;  // bit depth
    header[9] = 2;  // truecolour
    // One compressed row of zeros (zlib stream of "\0\0\0\0"), whatever the header says.
    const QByteArray data = QByteArray::fromHex("789c63606060000000040001");
    // The signature must come first, then IHDR before IDAT and IEND at the end. As the checksums
    // are computed for any header, a reader meets the false size and not a damaged chunk. A claim
    // of 30000 by 30000 stands for 2.7 GB of pixels at three bytes each.
    return QByteArray::fromHex("89504e470d0a1a0a") + chunk("IHDR", header) + chunk("IDAT", data) + chunk("IEND", {});
}

Ids addServer(ServiceContext &context, SampleMediaCache &cache, const QString &creator, const QStringList &members)
{
    ServerRecord &server = context.servers.create(QStringLiteral("Test Pictures"), creator);
    server.accentColour = QStringLiteral("#EC268F");
    for (const QString &member : members)
        server.members.append({member, wire_time::now() - 24h});

    Ids ids;
    ids.server = server.id;
    // Goes through the cache since drawing and encoding 24 million pixels is slow; the smaller
    // pictures are drawn anew on each call.
    const QByteArray large = cache.drawn(QStringLiteral("large-6000x4000.jpg"), &largeJpeg);
    ids.large = add(context, server, creator, {QStringLiteral("Large photo"), QStringLiteral("large.jpg"), QStringLiteral("image/jpeg"), large}, 9h);
    ids.portrait = add(context, server, creator,
                       {QStringLiteral("Portrait"), QStringLiteral("portrait.jpg"), QStringLiteral("image/jpeg"),
                        plainJpeg(1000, 2000, QColor(40, 90, 160), QColor(236, 38, 143))}, 8h);
    // The empty object keeps add from filling in the measured size, while the thumbnail is still
    // made.
    ids.noSize = add(context, server, creator,
                     {QStringLiteral("No size given"), QStringLiteral("no-size.jpg"), QStringLiteral("image/jpeg"),
                      plainJpeg(1600, 1200, QColor(60, 140, 80), QColor(20, 30, 40)), true, Json::object()}, 7h);
    ids.zeroPng = add(context, server, creator,
                      {QStringLiteral("Zero by zero"), QStringLiteral("zero.png"), QStringLiteral("image/png"), pngClaiming(0, 0), false}, 6h);
    // Without the thumbnail flag the seeding never tries to decode the size claimed here.
    ids.hugePng = add(context, server, creator,
                      {QStringLiteral("Claims 30000 square"), QStringLiteral("huge.png"), QStringLiteral("image/png"),
                       pngClaiming(30000, 30000), false}, 5h);
    const QByteArray whole = plainJpeg(1200, 800, QColor(200, 120, 40), QColor(30, 30, 30));
    // The first third keeps the start of the JPEG, so a reader finds a valid beginning and then
    // runs out of data.
    ids.truncatedJpeg = add(context, server, creator,
                            {QStringLiteral("Truncated"), QStringLiteral("truncated.jpg"), QStringLiteral("image/jpeg"),
                             whole.left(whole.size() / 3), false}, 4h);
    // The thumbnail is drawn from the intact bytes and stored, so only opening the original fails.
    ids.missingObject = add(context, server, creator,
                            {QStringLiteral("Missing object"), QStringLiteral("missing.jpg"), QStringLiteral("image/jpeg"), whole, true,
                             std::nullopt, false}, 3h);
    ids.binary = add(context, server, creator,
                     {QStringLiteral("Not a picture"), QStringLiteral("data.bin"), QStringLiteral("application/octet-stream"),
                      QByteArray(4096, '\x5a'), false}, 2h);
    return ids;
}

} // namespace test_pictures
