#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QSize>

#include "shared/services/images/streamed_bytes.h"

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

// A failed image read or decode; its text reaches the image view's error view.
class ImageDecodeError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Passes a PNG's bytes on to its decoder, and none from the header of a chunk other than the
// picture's data that states the limit's bytes or more: the decoder allocates what a chunk
// states before reading it (a 282-byte file asked for a gigabyte of text).
class PngChunkGuard : public QIODevice
{
public:
    PngChunkGuard(QIODevice *source, qint64 limit);

    bool isSequential() const override { return true; }
    bool tripped() const { return m_tripped; }

protected:
    qint64 readData(char *data, qint64 maxSize) override;
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    QIODevice *m_source;
    qint64 m_limit;
    qint64 m_skip = 8; // the signature
    unsigned char m_header[8] = {};
    int m_headerBytes = 0;
    bool m_ended = false;
    bool m_tripped = false;
};

// Decoder over encoded bytes from outside, of the formats the client shows (JPEG, PNG, GIF, WebP,
// BMP, SVG): reports the encoded size before decoding, decodes the first frame at a chosen size,
// and the frames of an animated image in order with their durations. Every read is bounded by an
// allocation limit, so a forged canvas of absurd size fails instead of exhausting memory.
class ImageCodec
{
public:
    // Largest decoded frame in MiB (Qt's own default): a 5792 x 5792 picture still decodes.
    static constexpr int allocationLimitMiB = 128;
    // The limit in force: the one above, unless a fuzz harness lowered it to reach the sizes
    // around it at little cost.
    static int limitMiB();
    static void setLimitMiBForTests(int mib);
    // Whether a frame of this size fits the limit, at four bytes a pixel or more as the format
    // needs (a 16-bit picture takes eight), for a size stated by the header or asked for: a
    // picture stating more is refused before it is decoded, however small its real canvas.
    static bool withinLimit(QSize size, QImage::Format format = QImage::Format_Invalid);

    // A file read as the decoder asks for it, so a large file is never held whole; a pipe,
    // which cannot seek, is read whole first.
    struct File
    {
        QString path;
    };

    // A body read as it arrives: the decoder waits on its thread for bytes still on the way, till
    // `cancelled` says the decode is no longer wanted. A body that fails in transit fails the
    // codec with the download's own error.
    struct Stream
    {
        std::shared_ptr<const StreamedBytes> bytes;
        StreamedBytes::Cancelled cancelled;
    };

    explicit ImageCodec(QByteArray bytes);
    // Throws when the file cannot be opened.
    explicit ImageCodec(const File &file);
    explicit ImageCodec(Stream stream);

    // Width and height as encoded; throws when the bytes are not an image or state more pixels
    // than the limit.
    QSize encodedSize();
    int frameCount() const;

    // Next frame in order, scaled to targetSize when it is valid; throws on failure and when the
    // target or the stated size is above the limit.
    QImage readFrame(QSize targetSize = {});
    // Display time of the frame read last, as the image states it (may be 0 or less).
    int lastFrameDurationMs() const { return m_lastDuration; }
    // The whole encoded image, which playback of an animated one decodes again; read from the
    // file for a codec over one. Throws when it cannot be read.
    QByteArray encodedBytes() const;

private:
    void readFrom(QIODevice *device);
    // Throws for a picture in a format the client does not show.
    void requireShownFormat() const;
    QByteArrayView wholeEncoded();
    // Throws the download's error when a streamed body failed in transit.
    void throwIfStreamFailed() const;
    [[noreturn]] void throwReadFailed() const;

    QByteArray m_bytes;
    QBuffer m_buffer;
    QFile m_file;
    std::optional<Stream> m_stream;
    std::unique_ptr<StreamedBytesDevice> m_streamDevice;
    std::unique_ptr<PngChunkGuard> m_pngGuard;
    QImageReader m_reader;
    int m_lastDuration = 0;
    // As the header states it, asked only once the header has given a size: a handler whose
    // header read failed may report any value.
    QImage::Format m_format = QImage::Format_Invalid;
    bool m_shownFormat = false;
    bool m_statedSizeChecked = false;
    bool m_endChecked = false;
    uchar *m_mapped = nullptr;
};
