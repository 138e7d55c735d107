/*
 * Holds a growing byte buffer that one thread fills and others read at offsets of their own, with
 * a QIODevice on top for code that wants a stream. Writers change the state under one mutex and
 * notify after releasing it; readers sleep until bytes pass their offset or the body ends. The
 * device keeps its own position, so several devices can read the same body independently.
 */
#include "shared/services/images/streamed_bytes.h"

#include "shared/services/images/image_codec.h"

#include <chrono>
#include <cstring>

namespace {

// How often a waiting reader looks whether it was given up.
constexpr std::chrono::milliseconds cancelCheck{20};

} // namespace

void StreamedBytes::append(const QByteArray &piece)
{
    if (piece.isEmpty())
        return;
    {
        const std::lock_guard lock(m_mutex);
        m_bytes.append(piece);
    }
    m_changed.notify_all();
}

void StreamedBytes::finish()
{
    {
        const std::lock_guard lock(m_mutex);
        // Held at its size from now on, as a body taken whole is.
        m_bytes.squeeze();
        m_ended = true;
    }
    m_changed.notify_all();
}

void StreamedBytes::fail(std::exception_ptr error)
{
    {
        const std::lock_guard lock(m_mutex);
        m_ended = true;
        m_error = std::move(error);
    }
    m_changed.notify_all();
}

// The predicate and the cancel callback both run with the mutex held, so the callback must not
// call back into this object. Giving up sends no notification, hence the timed wait.
template <typename Predicate>
bool StreamedBytes::waitUntil(std::unique_lock<std::mutex> &lock, const Cancelled &cancelled, Predicate ready) const
{
    while (!ready()) {
        if (cancelled && cancelled())
            return false;
        m_changed.wait_for(lock, cancelCheck);
    }
    return true;
}

qint64 StreamedBytes::read(qint64 offset, char *into, qint64 max, const Cancelled &cancelled) const
{
    std::unique_lock lock(m_mutex);
    if (!waitUntil(lock, cancelled, [&] { return m_bytes.size() > offset || m_ended; }))
        return -1;
    // An error outranks bytes that have already come past the offset.
    if (m_error)
        return -1;
    // With 10 bytes held, offset 8 and max 4 give 2; an offset at or past the end gives 0.
    const qint64 count = std::min<qint64>(max, m_bytes.size() - offset);
    if (count <= 0)
        return 0;
    std::memcpy(into, m_bytes.constData() + offset, size_t(count));
    return count;
}

qint64 StreamedBytes::available(qint64 offset) const
{
    const std::lock_guard lock(m_mutex);
    return std::max<qint64>(0, m_bytes.size() - offset);
}

bool StreamedBytes::endsAt(qint64 offset) const
{
    const std::lock_guard lock(m_mutex);
    return m_ended && (m_error || offset >= m_bytes.size());
}

QByteArray StreamedBytes::received() const
{
    const std::lock_guard lock(m_mutex);
    return m_bytes;
}

QByteArray StreamedBytes::whole(const Cancelled &cancelled) const
{
    std::unique_lock lock(m_mutex);
    if (!waitUntil(lock, cancelled, [&] { return m_ended; }))
        throw ImageDecodeError("Cancelled");
    if (m_error)
        std::rethrow_exception(m_error);
    return m_bytes;
}

StreamedBytesDevice::StreamedBytesDevice(std::shared_ptr<const StreamedBytes> bytes, StreamedBytes::Cancelled cancelled)
    : m_bytes(std::move(bytes)), m_cancelled(std::move(cancelled))
{
    open(QIODevice::ReadOnly);
}

qint64 StreamedBytesDevice::bytesAvailable() const
{
    return QIODevice::bytesAvailable() + m_bytes->available(m_offset);
}

bool StreamedBytesDevice::atEnd() const
{
    // Qt may have buffered bytes that m_offset has already passed, so both places must be empty.
    return QIODevice::bytesAvailable() == 0 && m_bytes->endsAt(m_offset);
}

qint64 StreamedBytesDevice::readData(char *data, qint64 maxSize)
{
    // Qt asks for nothing after a read its buffer served whole: no bytes to wait for.
    if (maxSize <= 0)
        return 0;
    const qint64 count = m_bytes->read(m_offset, data, maxSize, m_cancelled);
    if (count > 0)
        m_offset += count;
    return count;
}
