#include "shared/services/images/image_codec.h"

ImageCodec::ImageCodec(QByteArray bytes)
    : m_bytes(std::move(bytes))
{
    m_buffer.setData(m_bytes);
    m_buffer.open(QIODevice::ReadOnly);
    m_reader.setDevice(&m_buffer);
    m_reader.setAllocationLimit(allocationLimitMiB);
    m_reader.setAutoTransform(true);
}

QSize ImageCodec::encodedSize()
{
    const QSize size = m_reader.size();
    if (!size.isValid() || size.isEmpty())
        throw ImageDecodeError("Failed to decode image: " + m_reader.errorString().toStdString());
    return size;
}

int ImageCodec::frameCount() const
{
    // Formats that cannot count their frames report 0; they hold at least the one being shown.
    return qMax(1, m_reader.imageCount());
}

QImage ImageCodec::readFrame(QSize targetSize)
{
    if (targetSize.isValid())
        m_reader.setScaledSize(targetSize);
    QImage frame;
    if (!m_reader.read(&frame) || frame.isNull())
        throw ImageDecodeError("Failed to decode image: " + m_reader.errorString().toStdString());
    // Qt reports the delay of the frame just read.
    m_lastDuration = m_reader.nextImageDelay();
    return frame;
}
