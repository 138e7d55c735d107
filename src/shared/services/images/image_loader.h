#pragma once

#include <QByteArray>
#include <QFuture>
#include <QHash>
#include <QImage>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QPromise>
#include <QSize>
#include <QString>
#include <QUrl>

#include <atomic>
#include <functional>
#include <list>
#include <memory>
#include <optional>
#include <stdexcept>
#include <variant>

class ImageCodec;
class StreamedBytes;
class QNetworkAccessManager;
class QThreadPool;

// A failed image download: the reply's status (0 for a transport failure or time-out) and the URL.
class ImageLoadError : public std::runtime_error
{
public:
    ImageLoadError(const std::string &message, int statusCode, QUrl url)
        : std::runtime_error(message), m_statusCode(statusCode), m_url(std::move(url)) {}

    int statusCode() const { return m_statusCode; }
    const QUrl &url() const { return m_url; }

private:
    int m_statusCode;
    QUrl m_url;
};

// One decode of one source at one decode size.
struct DecodedImage
{
    QImage firstFrame;
    int firstFrameDurationMs = 100;  // already raised to 100 when 0 or less
    int frameCount = 1;
    QSize intrinsicSize;
    // Decoded at full size, or animated: never decoded again at a larger size.
    bool complete = false;
    // Kept for animated images, which playback decodes again frame by frame, and for decodes at
    // full size, whose view may let the frame go once it is on the GPU and decode it again.
    QByteArray bytes;

    static int frameDuration(int milliseconds) { return milliseconds <= 0 ? 100 : milliseconds; }
};

struct SharedDecode
{
    QFuture<DecodedImage> result;
    int references = 0;
};

class ImageLoader;

// One view's claim on a shared decode. Released at most once; destruction releases it too. The
// last release cancels a decode not yet run, which then fails with nobody waiting for it. It
// tells the loader that made it, if that still exists: a view may go after the services.
class DecodeHandle
{
public:
    DecodeHandle(ImageLoader *loader, std::optional<QString> key, std::shared_ptr<SharedDecode> decode);
    ~DecodeHandle();
    DecodeHandle(const DecodeHandle &) = delete;
    DecodeHandle &operator=(const DecodeHandle &) = delete;

    QFuture<DecodedImage> result() const { return m_decode->result; }
    void release();
    bool isReleased() const { return m_released; }

private:
    QPointer<ImageLoader> m_loader;
    std::optional<QString> m_key;
    std::shared_ptr<SharedDecode> m_decode;
    bool m_released = false;
};

// The process-wide loader behind every raster image drawn from a URL, a file or bytes: CDN
// downloads with the signed "Cookie" header, a byte cache bounded by entry size and total in
// recency order, one download per URL and cookie at a time, one decode per source and decode
// size shared by every view that shows it. UI thread only, but for the decodes themselves,
// which run on a worker thread; lives for the whole run.
class ImageLoader : public QObject
{
    Q_OBJECT

public:
    static constexpr qsizetype largestCachedEntry = 2 * 1024 * 1024;
    static constexpr qsizetype largestCacheTotal = 16 * 1024 * 1024;
    static constexpr int transferTimeoutMs = 30000;
    static constexpr qint64 downloadReadBuffer = 256 * 1024;
    // The same for a body decoded while it arrives, which the decode takes as it comes.
    static constexpr qint64 streamedReadBuffer = 2 * 1024 * 1024;
    // Pictures above this many pixels (a 12-megapixel photo) decode on a worker of their own.
    static constexpr qint64 largeDecodePixels = 12 * 1000 * 1000;

    using BytesLoader = std::function<QFuture<QByteArray>()>;
    // A file on disk: the decode worker reads it itself, so no view waits on the disk.
    struct ImageFile
    {
        QString path;
    };
    // A picture from a URL: its bytes come from the byte cache or a download. A large JPEG body
    // decodes while it arrives, on a worker of its own.
    struct NetworkImage
    {
        QString url;
        std::optional<QString> cookieHeader;
    };
    // Where a decode's bytes come from: bytes in memory or a download, got on the UI thread, a
    // file, or a URL.
    using ImageSource = std::variant<BytesLoader, ImageFile, NetworkImage>;
    // Bodies at least this long that start as a JPEG are decoded while they arrive.
    static constexpr qint64 streamedBodyBytes = 1024 * 1024;

    ~ImageLoader() override;

    static QFuture<QByteArray> networkBytes(const QString &url, const std::optional<QString> &cookieHeader);
    static std::unique_ptr<DecodeHandle> acquire(std::optional<QSize> decodeSize, ImageSource source,
                                                 const std::optional<QString> &sourceKey);
    // Decode size in device pixels for a layout box (a side <= 0 or infinite is unbounded), or
    // none when neither side constrains.
    static std::optional<QSize> decodeBox(qreal maxWidth, qreal maxHeight, qreal factor);
    // The size a codec should decode an image of this encoded size at, covering the decode box
    // and never above the encoded size.
    static QSize targetSize(QSize encoded, std::optional<QSize> decodeSize);
    // Empties the byte cache. Downloads under way still reach their waiters but are not cached,
    // so one account's media never serve the next.
    static void clear();

    static QFuture<QByteArray> readyBytes(const QByteArray &bytes);
    static QString decodeKey(const QString &sourceKey, std::optional<QSize> decodeSize);

    // Inspection for tests.
    static qsizetype cachedBytes();
    static QList<QString> cachedUrls();
    // Decodes the worker has run, whether they succeeded or failed.
    static int decodesRun();
    // Downloads sent and not answered yet, waited for or not.
    static int downloadsInFlight();
    static void setTransferTimeoutForTests(int milliseconds);
    // Runs `work` on the worker of large decodes ahead of the large decodes asked for after it,
    // so a test can hold that worker as a slow decode would.
    static void runOnLargeDecodeWorkerForTests(std::function<void()> work);

private:
    friend class AppServices;
    friend class DecodeHandle;
    ImageLoader();
    static ImageLoader &instance();

    // Takes a download's body while it arrives, when it is to be decoded so.
    using StreamTaker = std::function<void(std::shared_ptr<StreamedBytes>)>;
    QFuture<QByteArray> fetch(const QString &url, const std::optional<QString> &cookieHeader, StreamTaker taker);
    QFuture<QByteArray> download(const QString &url, const std::optional<QString> &cookieHeader,
                                 const QString &inFlightKey, StreamTaker taker);
    void cacheBytes(const QString &url, const QByteArray &bytes);
    QFuture<DecodedImage> decode(const ImageSource &source, std::optional<QSize> decodeSize);
    // Makes the decode's codec on the worker thread.
    using CodecOpener = std::function<std::unique_ptr<ImageCodec>()>;
    void startDecode(std::shared_ptr<QPromise<DecodedImage>> promise, CodecOpener open, std::optional<QSize> decodeSize);
    void startStreamedDecode(std::shared_ptr<QPromise<DecodedImage>> promise, std::shared_ptr<StreamedBytes> bytes,
                             std::optional<QSize> decodeSize);
    enum class DecodeQueue { Small, Large, Streamed };
    QThreadPool &decoders(DecodeQueue queue);
    // Reports the first frame, or the failure; the caller finishes the promise.
    static void finishDecode(QPromise<DecodedImage> &promise, ImageCodec &codec, QSize intrinsic, QSize target,
                             bool keepBytes);
    void forget(const QString &key, const SharedDecode *decode);

    QNetworkAccessManager *m_http = nullptr;
    QThreadPool *m_decoders = nullptr;
    QThreadPool *m_largeDecoders = nullptr;
    // One body decodes while it arrives at a time; others wait whole, so a slow one holds up no decode.
    QThreadPool *m_streamedDecoders = nullptr;
    std::atomic<bool> m_streamedDecodeRunning = false;
    std::weak_ptr<StreamedBytes> m_streamedBody;
    // Least recently used first; the hash finds an entry's place in the list.
    std::list<std::pair<QString, QByteArray>> m_recency;
    QHash<QString, std::list<std::pair<QString, QByteArray>>::iterator> m_bytesCache;
    qsizetype m_byteTotal = 0;
    quint64 m_generation = 0;
    int m_transferTimeoutMs = transferTimeoutMs;
    QHash<QString, QFuture<QByteArray>> m_downloads;
    QHash<QString, std::shared_ptr<SharedDecode>> m_decodes;
    std::atomic<int> m_decodesRun = 0;
};
