#pragma once

#include <QByteArray>
#include <QIODevice>

#include <condition_variable>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>

// A download's body while it arrives: the UI thread appends its pieces, a decoder reads them on
// its worker as they come, so the picture decodes while the rest is still on the way.
class StreamedBytes
{
public:
    // Whether the reader has given up; checked while it waits for bytes.
    using Cancelled = std::function<bool()>;

    void append(const QByteArray &piece);
    // The whole body has come; it is held at its size from now on.
    void finish();
    // The download failed: the reader fails with this error.
    void fail(std::exception_ptr error);

    // Copies up to `max` bytes from `offset` into `into`, waiting till some have come: 0 once the
    // body has ended there, -1 when it failed or the reader gave up.
    qint64 read(qint64 offset, char *into, qint64 max, const Cancelled &cancelled) const;
    // Bytes that have come past `offset` so far.
    qint64 available(qint64 offset) const;
    bool endsAt(qint64 offset) const;
    // What has come so far.
    QByteArray received() const;
    // The whole body once it has ended; throws the download's error, or when the reader gives up.
    QByteArray whole(const Cancelled &cancelled) const;

private:
    template <typename Predicate> bool waitUntil(std::unique_lock<std::mutex> &lock, const Cancelled &cancelled,
                                                 Predicate ready) const;

    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
    QByteArray m_bytes;
    bool m_ended = false;
    std::exception_ptr m_error;
};

// Reads a streamed body as a sequential device, blocking its reader till the bytes come.
class StreamedBytesDevice : public QIODevice
{
public:
    StreamedBytesDevice(std::shared_ptr<const StreamedBytes> bytes, StreamedBytes::Cancelled cancelled);

    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override;
    bool atEnd() const override;

protected:
    qint64 readData(char *data, qint64 maxSize) override;
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    std::shared_ptr<const StreamedBytes> m_bytes;
    StreamedBytes::Cancelled m_cancelled;
    qint64 m_offset = 0;
};
