/*
 * Hands out QImages over malloc'ed pixel blocks and takes each block back once its picture is
 * gone, so a later picture of the same byte size can reuse it. take() searches the kept blocks,
 * release() is the image's cleanup function and returns the block through keep(), and a timer
 * frees the kept blocks after a time without use. One mutex guards the list, its byte total, the
 * last use and the scheduling flag.
 */
#include "shared/widgets/canvas_buffers.h"

#include "shared/services/app_services.h"

#include <QCoreApplication>
#include <QTimer>

#include <cstdlib>
#include <utility>

namespace {

struct CanvasBuffersHolder
{
    std::shared_ptr<CanvasBuffers> buffers = std::make_shared<CanvasBuffers>();
};

} // namespace

// Travels with each image. The weak owner lets a picture outlive the pool; its block is then freed
// directly.
struct CanvasBuffers::Lease
{
    std::weak_ptr<CanvasBuffers> owner;
    Block block;
};

CanvasBuffers::~CanvasBuffers()
{
    for (const Block &block : m_kept)
        std::free(block.data);
}

std::shared_ptr<CanvasBuffers> CanvasBuffers::shared()
{
    return AppServices::get<CanvasBuffersHolder>().buffers;
}

QImage CanvasBuffers::take(QSize pixels, QImage::Format format)
{
    if (pixels.isEmpty())
        return {};
    // Scan lines aligned as QImage aligns its own.
    const qsizetype bytesPerLine = ((qsizetype(pixels.width()) * QImage::toPixelFormat(format).bitsPerPixel() + 31) >> 5) << 2;
    // Three pixels at 24 bits are 72 bits, rounded up to three 32-bit words, or 12 bytes a line.
    // Only the total is matched, so pictures of different shapes can share a block.
    const qsizetype bytes = bytesPerLine * pixels.height();
    Block block{nullptr, bytes};
    {
        const std::lock_guard lock(m_mutex);
        m_lastUse = std::chrono::steady_clock::now();
        for (auto it = m_kept.end(); it != m_kept.begin();) {
            --it;
            if (it->bytes == bytes) {
                block = *it;
                m_keptBytes -= bytes;
                m_kept.erase(it);
                break;
            }
        }
    }
    // Neither a fresh nor a reused block is cleared, so the caller must paint every pixel.
    if (!block.data)
        block.data = static_cast<uchar *>(std::malloc(size_t(bytes)));
    if (!block.data)
        return {};
    auto *lease = new Lease{weak_from_this(), block};
    QImage image(block.data, pixels.width(), pixels.height(), bytesPerLine, format, &CanvasBuffers::release, lease);
    // A null image never runs the cleanup function, so the lease and block are handed back here.
    if (image.isNull())
        release(lease);
    return image;
}

qsizetype CanvasBuffers::keptBytes() const
{
    const std::lock_guard lock(m_mutex);
    return m_keptBytes;
}

void CanvasBuffers::release(void *leased)
{
    std::unique_ptr<Lease> lease(static_cast<Lease *>(leased));
    if (const std::shared_ptr<CanvasBuffers> owner = lease->owner.lock())
        owner->keep(lease->block);
    else
        std::free(lease->block.data);
}

void CanvasBuffers::keep(Block block)
{
    std::vector<uchar *> freed;
    bool schedule = false;
    {
        const std::lock_guard lock(m_mutex);
        m_lastUse = std::chrono::steady_clock::now();
        if (block.bytes > largestKept) {
            freed.push_back(block.data);
        } else {
            // Evicts the oldest first. The new block fits on its own, so the loop ends at the
            // latest when the list is empty.
            while (m_keptBytes + block.bytes > largestKept) {
                freed.push_back(m_kept.front().data);
                m_keptBytes -= m_kept.front().bytes;
                m_kept.erase(m_kept.begin());
            }
            m_kept.push_back(block);
            m_keptBytes += block.bytes;
            // Only the first block kept since the last emptying starts a timer.
            schedule = !std::exchange(m_releaseScheduled, true);
        }
    }
    for (uchar *data : freed)
        std::free(data);
    if (schedule)
        scheduleIdleRelease(m_idleRelease);
}

void CanvasBuffers::scheduleIdleRelease(std::chrono::milliseconds after)
{
    QCoreApplication *application = QCoreApplication::instance();
    if (!application)
        return;
    // Pictures are freed on any thread; the timer runs on the application's.
    QMetaObject::invokeMethod(application, [owner = weak_from_this(), after] {
        QTimer::singleShot(after, [owner] {
            if (const std::shared_ptr<CanvasBuffers> buffers = owner.lock())
                buffers->releaseIfIdle();
        });
    }, Qt::QueuedConnection);
}

void CanvasBuffers::releaseIfIdle()
{
    std::vector<Block> freed;
    std::chrono::milliseconds left{0};
    {
        const std::lock_guard lock(m_mutex);
        const auto unused = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - m_lastUse);
        if (unused < m_idleRelease) {
            // With a limit of 10 s and a last use 4 s ago, the next check comes in 6 s; the flag
            // stays set meanwhile.
            left = m_idleRelease - unused;
        } else {
            freed.swap(m_kept);
            m_keptBytes = 0;
            m_releaseScheduled = false;
        }
    }
    for (const Block &block : freed)
        std::free(block.data);
    if (left.count() > 0)
        scheduleIdleRelease(left);
}
