#include "shared/services/images/image_codec.h"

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

void ImageCodec::readFrom(QIODevice *device)
{
    m_reader.setDevice(device);
    // By content, as for bytes: a file's extension does not pick the decoder.
    m_reader.setDecideFormatFromContent(true);
    m_reader.setAllocationLimit(allocationLimitMiB);
    m_reader.setAutoTransform(true);
}

QByteArray ImageCodec::encodedBytes() const
{
    if (!m_file.isOpen())
        return m_bytes;
    QFile whole(m_file.fileName());
    if (!whole.open(QIODevice::ReadOnly))
        throw ImageDecodeError("Failed to read image file: " + whole.errorString().toStdString());
    return whole.readAll();
}

bool ImageCodec::withinLimit(QSize size)
{
    return qint64(size.width()) * qint64(size.height()) <= maxPixels;
}

QSize ImageCodec::encodedSize()
{
    const QSize size = m_reader.size();
    if (!size.isValid() || size.isEmpty())
        throw ImageDecodeError("Failed to decode image: " + m_reader.errorString().toStdString());
    // The header's word alone: refused before a byte of the picture is decoded.
    if (!withinLimit(size))
        throw ImageDecodeError("Failed to decode image: it is too large");
    m_statedSizeChecked = true;
    return size;
}

int ImageCodec::frameCount() const
{
    // Formats that cannot count their frames report 0; they hold at least the one being shown.
    return qMax(1, m_reader.imageCount());
}

QImage ImageCodec::readFrame(QSize targetSize)
{
    if (!m_statedSizeChecked) {
        // Checked once, before the first frame.
        const QSize stated = m_reader.size();
        if (stated.isValid() && !withinLimit(stated))
            throw ImageDecodeError("Failed to decode image: it is too large");
        m_statedSizeChecked = true;
    }
    if (targetSize.isValid()) {
        // Qt scales the decoded canvas to this size outside its allocation limit.
        if (!withinLimit(targetSize))
            throw ImageDecodeError("Failed to decode image: it is too large");
        m_reader.setScaledSize(targetSize);
    }
    QImage frame;
    if (!m_reader.read(&frame) || frame.isNull())
        throw ImageDecodeError("Failed to decode image: " + m_reader.errorString().toStdString());
    // Qt reports the delay of the frame just read.
    m_lastDuration = m_reader.nextImageDelay();
    return frame;
}
