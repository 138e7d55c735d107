/*
 * Builds an animated GIF in memory: header, one shared colour table, a loop extension, then a
 * control block, an image descriptor and pixel data for each frame. Pixels become indexes into a
 * fixed colour cube, which a bit packer writes as 9-bit LZW codes. The index formula and the
 * colour table must agree, since nothing else links a pixel to its colour.
 */
#include "seed/gif_writer.h"

namespace {

// GIF stores numbers with the low byte first, so 300 is written as 2C 01.
void put16(QByteArray &out, int value)
{
    out.append(char(value & 0xff));
    out.append(char((value >> 8) & 0xff));
}

// Rounds red and blue to 6 levels and green to 7, which makes 6 x 7 x 6 = 252 colours. White gives
// 5 * 42 + 6 * 6 + 5 = 251, the highest index, and a grey of 128 gives 3 * 42 + 3 * 6 + 3 = 147.
int cubeIndex(QRgb pixel)
{
    const int r = (qRed(pixel) * 5 + 127) / 255;
    const int g = (qGreen(pixel) * 6 + 127) / 255;
    const int b = (qBlue(pixel) * 5 + 127) / 255;
    return r * 42 + g * 6 + b;
}

class BitWriter
{
public:
    void write(int code, int bits)
    {
        // New codes go above the bits still waiting. At most 7 bits are left over between calls,
        // so a 9-bit code needs 16 at most and fits the buffer.
        m_buffer |= quint32(code) << m_count;
        m_count += bits;
        while (m_count >= 8) {
            m_bytes.append(char(m_buffer & 0xff));
            m_buffer >>= 8;
            m_count -= 8;
        }
    }
    QByteArray finish()
    {
        // The last partial byte is padded with zero bits; without it the end code would be cut
        // off.
        if (m_count > 0)
            m_bytes.append(char(m_buffer & 0xff));
        return m_bytes;
    }

private:
    QByteArray m_bytes;
    quint32 m_buffer = 0;
    int m_count = 0;
};

QByteArray frameData(const QImage &frame)
{
    constexpr int clearCode = 256;
    constexpr int endCode = 257;
    // Clearing before the code table reaches 512 entries keeps every code 9 bits wide.
    constexpr int codesPerClear = 250;
    BitWriter bits;
    int sinceClear = 0;
    bits.write(clearCode, 9);
    for (int y = 0; y < frame.height(); ++y) {
        const QRgb *line = reinterpret_cast<const QRgb *>(frame.constScanLine(y));
        for (int x = 0; x < frame.width(); ++x) {
            // The first code after a clear adds no table entry for the reader and each later one
            // adds one, so 250 codes fill entries 258 to 506.
            if (sinceClear == codesPerClear) {
                bits.write(clearCode, 9);
                sinceClear = 0;
            }
            bits.write(cubeIndex(line[x]), 9);
            ++sinceClear;
        }
    }
    bits.write(endCode, 9);
    return bits.finish();
}

} // namespace

QByteArray writeAnimatedGif(const QList<QImage> &frames, int delayCentiseconds)
{
    if (frames.isEmpty())
        return {};
    const int width = frames.first().width();
    const int height = frames.first().height();
    QByteArray out("GIF89a");
    put16(out, width);
    put16(out, height);
    out.append(char(0xF7));  // global colour table of 256 entries
    out.append('\0');
    out.append('\0');
    for (int i = 0; i < 256; ++i) {
        // Indexes 252 to 255 are never used by a pixel and repeat white, because the table must
        // have 256 entries.
        const int index = qMin(i, 251);
        out.append(char((index / 42) * 255 / 5));
        out.append(char(((index / 6) % 7) * 255 / 6));
        out.append(char((index % 6) * 255 / 5));
    }
    // The length is given because the block contains zero bytes, which would end a plain C string
    // early.
    out.append("\x21\xFF\x0BNETSCAPE2.0\x03\x01\x00\x00\x00", 19);
    for (const QImage &source : frames) {
        // Reading scan lines as QRgb needs this 32-bit format. Frames of another size are
        // stretched to the first one's, whatever their proportions.
        const QImage frame = source.convertToFormat(QImage::Format_RGB32).scaled(width, height);
        out.append("\x21\xF9\x04\x00", 4);
        put16(out, delayCentiseconds);
        out.append("\x00\x00", 2);
        out.append(char(0x2C));
        put16(out, 0);
        put16(out, 0);
        put16(out, width);
        put16(out, height);
        out.append('\0');
        out.append(char(8));  // LZW minimum code size
        const QByteArray data = frameData(frame);
        // A block's length is a single byte, so the data is split: 600 bytes become 255, 255 and
        // 90. The zero byte after the loop marks the end.
        for (qsizetype offset = 0; offset < data.size(); offset += 255) {
            const qsizetype length = qMin<qsizetype>(255, data.size() - offset);
            out.append(char(length));
            out.append(data.constData() + offset, length);
        }
        out.append('\0');
    }
    out.append(char(0x3B));
    return out;
}
