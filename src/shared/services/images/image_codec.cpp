#include "shared/services/images/image_codec.h"

#include <atomic>

namespace {

// Whether JPEG bytes stop before the end-of-image marker that closes their first scan. The
// decoder fills what is missing with grey and calls the read a success; a picture cut short in
// transit or storage is a failed picture all the same.
bool jpegEndsEarly(QByteArrayView bytes)
{
    const auto at = [&bytes](qsizetype i) { return static_cast<unsigned char>(bytes[i]); };
    qsizetype pos = 2;
    qsizetype scan = -1;
    while (pos + 1 < bytes.size()) {
        if (at(pos) != 0xFF)
            return false; // not a marker where one belongs: the decoder's own error, not ours
        const unsigned char marker = at(pos + 1);
        if (marker == 0xFF) {
            ++pos; // fill byte
            continue;
        }
        if (marker == 0xDA) {
            scan = pos;
            break;
        }
        if (marker == 0xD9)
            return false;
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8)) {
            pos += 2;
            continue;
        }
        if (pos + 3 >= bytes.size())
            return true;
        pos += 2 + ((qsizetype(at(pos + 2)) << 8) | at(pos + 3));
    }
    if (scan < 0)
        return true;
    // Coded data escapes every 0xFF, so an end marker past the scan's start is the picture's
    // own; an embedded thumbnail's lies before it.
    return QByteArrayView(bytes).lastIndexOf(QByteArrayView("\xFF\xD9", 2)) < scan;
}

std::atomic<int> limitInForce{ImageCodec::allocationLimitMiB};

// The formats of the pictures the client shows, told by content (HEIC/HEIF, which uploads
// accept, where a decoder for them is installed). Qt's other decoders are left out: each is one
// more parser of outside bytes, and one (MNG) allocates whatever length a chunk states before
// its bytes have come.
bool isShownFormat(const QByteArray &format)
{
    static const QByteArrayList shown{"jpeg", "png", "gif", "webp", "bmp", "svg", "heic", "heif"};
    return shown.contains(format);
}

} // namespace

PngChunkGuard::PngChunkGuard(QIODevice *source, qint64 limit)
    : m_source(source)
    , m_limit(limit)
{
    open(QIODevice::ReadOnly);
}

qint64 PngChunkGuard::readData(char *data, qint64 maxSize)
{
    if (m_tripped)
        return -1;
    // No more than has come: asked for more, a streamed source waits for the rest.
    const qint64 ready = m_source->bytesAvailable();
    const qint64 read = m_source->read(data, ready > 0 ? qMin(maxSize, ready) : maxSize);
    for (qint64 at = 0; at < read && !m_ended;) {
        if (m_skip > 0) {
            const qint64 skipped = qMin(m_skip, read - at);
            m_skip -= skipped;
            at += skipped;
            continue;
        }
        m_header[m_headerBytes++] = static_cast<unsigned char>(data[at++]);
        if (m_headerBytes < 8)
            continue;
        m_headerBytes = 0;
        const quint32 length = (quint32(m_header[0]) << 24) | (quint32(m_header[1]) << 16) | (quint32(m_header[2]) << 8) | m_header[3];
        const QByteArrayView type(reinterpret_cast<const char *>(m_header + 4), 4);
        if (type == "IEND") {
            m_ended = true;
        } else if (type != "IDAT" && length >= m_limit) {
            // Its header is held back: the decoder fails to read it and allocates nothing.
            m_tripped = true;
            return at > 8 ? at - 8 : -1;
        }
        m_skip = qint64(length) + 4; // and its CRC
    }
    return read;
}

int ImageCodec::limitMiB()
{
    return limitInForce;
}

void ImageCodec::setLimitMiBForTests(int mib)
{
    limitInForce = mib;
}

ImageCodec::ImageCodec(QByteArray bytes)
    : m_bytes(std::move(bytes))
{
    m_buffer.setData(m_bytes);
    m_buffer.open(QIODevice::ReadOnly);
    readFrom(&m_buffer);
}

ImageCodec::ImageCodec(const File &file)
    : m_file(file.path)
{
    if (!m_file.open(QIODevice::ReadOnly))
        throw ImageDecodeError("Failed to read image file: " + m_file.errorString().toStdString());
    if (!m_file.isSequential()) {
        readFrom(&m_file);
        return;
    }
    m_bytes = m_file.readAll();
    m_file.close();
    m_buffer.setData(m_bytes);
    m_buffer.open(QIODevice::ReadOnly);
    readFrom(&m_buffer);
}

ImageCodec::ImageCodec(Stream stream)
    : m_stream(std::move(stream))
    , m_streamDevice(std::make_unique<StreamedBytesDevice>(m_stream->bytes, m_stream->cancelled))
{
    readFrom(m_streamDevice.get());
}

void ImageCodec::readFrom(QIODevice *device)
{
    const QByteArray format = QImageReader::imageFormat(device);
    m_shownFormat = isShownFormat(format);
    if (format == "png") {
        m_pngGuard = std::make_unique<PngChunkGuard>(device, qint64(limitMiB()) * 1024 * 1024);
        device = m_pngGuard.get();
    }
    m_reader.setDevice(device);
    // By content, as for bytes: a file's extension does not pick the decoder.
    m_reader.setDecideFormatFromContent(true);
    m_reader.setAllocationLimit(limitMiB());
    m_reader.setAutoTransform(true);
}

QByteArray ImageCodec::encodedBytes() const
{
    if (m_stream)
        return m_stream->bytes->whole(m_stream->cancelled);
    if (!m_file.isOpen())
        return m_bytes;
    QFile whole(m_file.fileName());
    if (!whole.open(QIODevice::ReadOnly))
        throw ImageDecodeError("Failed to read image file: " + whole.errorString().toStdString());
    return whole.readAll();
}

QByteArrayView ImageCodec::wholeEncoded()
{
    if (m_stream) {
        // The decoder stops at the picture's end marker, maybe before the body's last bytes.
        if (m_bytes.isNull())
            m_bytes = m_stream->bytes->whole(m_stream->cancelled);
        return m_bytes;
    }
    if (!m_file.isOpen())
        return m_bytes;
    // Mapped, not read: a large file is still not held whole on the heap.
    if (!m_mapped)
        m_mapped = m_file.map(0, m_file.size());
    return m_mapped ? QByteArrayView(m_mapped, m_file.size()) : QByteArrayView();
}

void ImageCodec::throwIfStreamFailed() const
{
    if (m_stream)
        m_stream->bytes->whole(m_stream->cancelled);
}

bool ImageCodec::withinLimit(QSize size, QImage::Format format)
{
    const int bytesPerPixel = format == QImage::Format_Invalid ? 4 : qMax(4, QImage::toPixelFormat(format).bitsPerPixel() / 8);
    return qint64(size.width()) * qint64(size.height()) * bytesPerPixel <= qint64(limitMiB()) * 1024 * 1024;
}

void ImageCodec::throwReadFailed() const
{
    // Known at once, without waiting for the rest of a streamed body.
    if (m_pngGuard && m_pngGuard->tripped())
        throw ImageDecodeError("Failed to decode image: it is too large");
    throwIfStreamFailed();
    throw ImageDecodeError("Failed to decode image: " + m_reader.errorString().toStdString());
}

void ImageCodec::requireShownFormat() const
{
    if (m_shownFormat)
        return;
    // A body that failed on its way could not be told apart: its own error is the one to show.
    throwIfStreamFailed();
    throw ImageDecodeError("Failed to decode image: Unsupported image format");
}

QSize ImageCodec::encodedSize()
{
    requireShownFormat();
    const QSize size = m_reader.size();
    if (!size.isValid() || size.isEmpty())
        throwReadFailed();
    // The header's word alone: refused before a byte of the picture is decoded.
    m_format = m_reader.imageFormat();
    if (!withinLimit(size, m_format))
        throw ImageDecodeError("Failed to decode image: it is too large");
    m_statedSizeChecked = true;
    return size;
}

int ImageCodec::frameCount() const
{
    // Formats that cannot count their frames report 0; they hold at least the one being shown.
    return m_shownFormat ? qMax(1, m_reader.imageCount()) : 1;
}

QImage ImageCodec::readFrame(QSize targetSize)
{
    requireShownFormat();
    if (!m_statedSizeChecked) {
        // Checked once, before the first frame.
        const QSize stated = m_reader.size();
        if (stated.isValid()) {
            m_format = m_reader.imageFormat();
            if (!withinLimit(stated, m_format))
                throw ImageDecodeError("Failed to decode image: it is too large");
        }
        m_statedSizeChecked = true;
    }
    if (targetSize.isValid()) {
        // Qt scales the decoded canvas to this size, in the canvas's format, outside its
        // allocation limit.
        if (!withinLimit(targetSize, m_format))
            throw ImageDecodeError("Failed to decode image: it is too large");
        m_reader.setScaledSize(targetSize);
    }
    QImage frame;
    if (!m_reader.read(&frame) || frame.isNull())
        throwReadFailed();
    if (!m_endChecked) {
        m_endChecked = true;
        // By the bytes' signature: asking the reader for its format reads ahead in an animation.
        const QByteArrayView whole = wholeEncoded();
        if (whole.startsWith(QByteArrayView("\xFF\xD8\xFF", 3)) && jpegEndsEarly(whole))
            throw ImageDecodeError("Failed to decode image: the file ends early");
    }
    // Qt reports the delay of the frame just read.
    m_lastDuration = m_reader.nextImageDelay();
    return frame;
}
