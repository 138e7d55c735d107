#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QList>

// Images made at test time: animated GIFs with chosen frame delays, still PNGs, forged headers.
namespace ImageFixtures {

inline void putShort(QByteArray &out, int value)
{
    out.append(char(value & 0xFF));
    out.append(char((value >> 8) & 0xFF));
}

// Image data of one solid frame: 9-bit literal codes with a clear code often enough that the
// code width never grows, so no compression logic is needed.
inline QByteArray lzwSolid(int pixels, int index)
{
    QList<int> codes{256};
    for (int i = 0, run = 0; i < pixels; ++i, ++run) {
        if (run == 250) {
            codes.append(256);
            run = 0;
        }
        codes.append(index);
    }
    codes.append(257);
    QByteArray packed;
    quint32 buffer = 0;
    int bits = 0;
    for (int code : codes) {
        buffer |= quint32(code) << bits;
        bits += 9;
        while (bits >= 8) {
            packed.append(char(buffer & 0xFF));
            buffer >>= 8;
            bits -= 8;
        }
    }
    if (bits > 0)
        packed.append(char(buffer & 0xFF));
    QByteArray blocks;
    for (qsizetype at = 0; at < packed.size(); at += 255) {
        const QByteArray block = packed.mid(at, 255);
        blocks.append(char(block.size()));
        blocks.append(block);
    }
    blocks.append('\0');
    return blocks;
}

// Frame i is filled with colours[i]; delays in hundredths of a second, as GIF stores them.
inline QByteArray animatedGif(int width, int height, const QList<QColor> &colours, const QList<int> &delaysCs)
{
    QByteArray out("GIF89a");
    putShort(out, width);
    putShort(out, height);
    out.append(char(0xF7));
    out.append('\0');
    out.append('\0');
    for (int i = 0; i < 256; ++i) {
        const QColor colour = i < colours.size() ? colours[i] : QColor(Qt::black);
        out.append(char(colour.red()));
        out.append(char(colour.green()));
        out.append(char(colour.blue()));
    }
    out.append(QByteArray::fromHex("21FF0B") + "NETSCAPE2.0" + QByteArray::fromHex("0301000000"));
    for (int i = 0; i < colours.size(); ++i) {
        out.append(QByteArray::fromHex("21F90404"));
        putShort(out, delaysCs.value(i));
        out.append(QByteArray::fromHex("0000"));
        out.append(char(0x2C));
        putShort(out, 0);
        putShort(out, 0);
        putShort(out, width);
        putShort(out, height);
        out.append('\0');
        out.append(char(8));
        out.append(lzwSolid(width * height, i));
    }
    out.append(char(0x3B));
    return out;
}

// A 64-bit format gives a 16-bit PNG.
inline QByteArray png(int width, int height, const QColor &colour, QImage::Format format = QImage::Format_ARGB32)
{
    QImage image(width, height, format);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// A well-formed GIF header that claims a canvas of 12000 x 12000 pixels (576 MB decoded, within what QImage itself allows).
inline QByteArray absurdCanvasGif()
{
    QByteArray out("GIF89a");
    putShort(out, 12000);
    putShort(out, 12000);
    out.append(QByteArray::fromHex("800000") + QByteArray(6, '\0'));
    out.append(char(0x2C));
    putShort(out, 0);
    putShort(out, 0);
    putShort(out, 12000);
    putShort(out, 12000);
    out.append('\0');
    out.append(char(2));
    out.append(QByteArray::fromHex("024C0100"));
    out.append(char(0x3B));
    return out;
}

// 29 bytes: a GIF of an empty screen whose one frame states width x height and holds one
// pixel; the decoder reports the frame's size.
inline QByteArray statedSizeGif(int width, int height)
{
    QByteArray out("GIF89a");
    putShort(out, 0);
    putShort(out, 0);
    out.append(QByteArray::fromHex("000000"));
    out.append(char(0x2C));
    putShort(out, 0);
    putShort(out, 0);
    putShort(out, width);
    putShort(out, height);
    out.append('\0');
    out.append(char(2));
    out.append(QByteArray::fromHex("024C0100"));
    out.append(char(0x3B));
    return out;
}

inline quint32 crc32(QByteArrayView bytes)
{
    quint32 crc = 0xFFFFFFFFu;
    for (const char byte : bytes) {
        crc ^= quint8(byte);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

inline void putPngChunk(QByteArray &out, const QByteArray &type, const QByteArray &data)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.append(char((data.size() >> shift) & 0xFF));
    const QByteArray typed = type + data;
    out.append(typed);
    const quint32 crc = crc32(typed);
    for (int shift = 24; shift >= 0; shift -= 8)
        out.append(char((crc >> shift) & 0xFF));
}

// A decompression bomb: a black one-bit PNG of width x height whose rows compress to almost nothing.
inline QByteArray pngBomb(int width, int height)
{
    QByteArray header;
    for (const int side : {width, height}) {
        for (int shift = 24; shift >= 0; shift -= 8)
            header.append(char((side >> shift) & 0xFF));
    }
    header.append(QByteArray::fromHex("0100000000"));  // 1 bit, grey, deflate, no filter, no interlace
    const QByteArray rows(qsizetype(height) * (1 + (width + 7) / 8), '\0');
    // qCompress puts the raw length before the zlib stream that a PNG holds.
    const QByteArray zlib = qCompress(rows, 9).mid(4);
    QByteArray out("\x89PNG\r\n\x1a\n", 8);
    putPngChunk(out, "IHDR", header);
    putPngChunk(out, "IDAT", zlib);
    putPngChunk(out, "IEND", {});
    return out;
}

inline QByteArray corrupt()
{
    return QByteArray("\x89PNG\r\n\x1a\nthis is not an image at all", 35);
}

} // namespace ImageFixtures
