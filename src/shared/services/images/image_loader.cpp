#include "shared/services/images/image_loader.h"

#include "shared/services/app_hosts.h"
#include "shared/services/app_services.h"
#include "shared/services/images/future_watch.h"
#include "shared/services/images/image_codec.h"
#include "shared/services/images/streamed_bytes.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPromise>
#include <QThreadPool>

#include <cmath>

namespace {

template <typename T> QFuture<T> failed(std::exception_ptr error)
{
    QPromise<T> promise;
    promise.start();
    promise.setException(error);
    promise.finish();
    return promise.future();
}

// The signed cookies only ever go to the CDN itself, over TLS.
bool isCdnUrl(const QUrl &url)
{
    if (url.scheme() != QLatin1String("https"))
        return false;
    const QUrl cdn(QStringLiteral("https://") + AppHosts::cdn());
    return url.host().compare(cdn.host(), Qt::CaseInsensitive) == 0 && url.port(443) == cdn.port(443);
}

// A picture worth decoding while it arrives: a large JPEG, which is never animated.
bool decodesWhileArriving(const QNetworkReply &reply, const QByteArray &firstBytes)
{
    return reply.error() == QNetworkReply::NoError && reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() == 200
        && reply.header(QNetworkRequest::ContentLengthHeader).toLongLong() >= ImageLoader::streamedBodyBytes
        && firstBytes.startsWith(QByteArrayView("\xFF\xD8\xFF", 3));
}

} // namespace

DecodeHandle::DecodeHandle(ImageLoader *loader, std::optional<QString> key, std::shared_ptr<SharedDecode> decode)
    : m_loader(loader), m_key(std::move(key)), m_decode(std::move(decode))
{
    ++m_decode->references;
}

DecodeHandle::~DecodeHandle()
{
    release();
}

void DecodeHandle::release()
{
    if (m_released)
        return;
    m_released = true;
    if (--m_decode->references > 0)
        return;
    // A view scrolled past decodes nothing: the worker skips it and gets to those on screen sooner.
    if (!m_decode->result.isFinished())
        m_decode->result.cancel();
    if (m_key && m_loader)
        m_loader->forget(*m_key, m_decode.get());
}

ImageLoader::ImageLoader() = default;

ImageLoader::~ImageLoader()
{
    // Queued decodes are dropped, so only the one under way holds up the exit; a body still
    // arriving ends here, as its download will not go on.
    // The small queue first: it may still hand a decode to the large one.
    if (const std::shared_ptr<StreamedBytes> body = m_streamedBody.lock())
        body->fail(std::make_exception_ptr(ImageDecodeError("Cancelled")));
    if (m_decoders) {
        m_decoders->clear();
        m_decoders->waitForDone();
        m_largeDecoders->clear();
        m_largeDecoders->waitForDone();
        m_streamedDecoders->waitForDone();
    }
}

ImageLoader &ImageLoader::instance()
{
    return AppServices::get<ImageLoader>();
}

QFuture<QByteArray> ImageLoader::networkBytes(const QString &url, const std::optional<QString> &cookieHeader)
{
    return instance().fetch(url, cookieHeader, {});
}

// Only a download of its own streams its body to the decode that asked: one joined or cached
// is there whole.
QFuture<QByteArray> ImageLoader::fetch(const QString &url, const std::optional<QString> &cookieHeader, StreamTaker taker)
{
    if (const auto hit = m_bytesCache.find(url); hit != m_bytesCache.end()) {
        m_recency.splice(m_recency.end(), m_recency, hit.value());
        return readyBytes(hit.value()->second);
    }
    const QString inFlightKey = url + QLatin1Char('|') + cookieHeader.value_or(QStringLiteral("null"));
    if (const auto joined = m_downloads.constFind(inFlightKey); joined != m_downloads.cend())
        return joined.value();
    QFuture<QByteArray> download = this->download(url, cookieHeader, inFlightKey, std::move(taker));
    m_downloads.insert(inFlightKey, download);
    return download;
}

QFuture<QByteArray> ImageLoader::download(const QString &urlText, const std::optional<QString> &cookieHeader,
                                          const QString &inFlightKey, StreamTaker taker)
{
    const QUrl url(urlText);
    if (!m_http)
        m_http = new QNetworkAccessManager(this);
    QNetworkRequest request(url);
    request.setTransferTimeout(m_transferTimeoutMs);
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    const QString cookie = cookieHeader.value_or(QString()).trimmed();
    if (!cookie.isEmpty() && isCdnUrl(url))
        request.setRawHeader("Cookie", cookie.toUtf8());

    auto promise = std::make_shared<QPromise<QByteArray>>();
    promise->start();
    QFuture<QByteArray> future = promise->future();
    const QString cacheKey = urlText;
    const quint64 generation = m_generation;
    QNetworkReply *reply = m_http->get(request);
    // Taken as it comes, a bounded piece at a time: left to pile up, a large picture was held
    // by the connection's thread in pieces and again whole, and grew the TLS layer's buffer to
    // its size, which the kept-alive connection then held for as long as it lived.
    reply->setReadBufferSize(downloadReadBuffer);
    // The body is held by the stream once a decode reads it while it arrives.
    struct Body
    {
        QByteArray bytes;
        std::shared_ptr<StreamedBytes> stream;
        StreamTaker taker;
    };
    auto body = std::make_shared<Body>();
    body->taker = std::move(taker);
    connect(reply, &QNetworkReply::readyRead, this, [this, reply, body] {
        const QByteArray piece = reply->readAll();
        if (body->stream) {
            body->stream->append(piece);
            return;
        }
        body->bytes.append(piece);
        if (!body->taker || body->bytes.size() < 3)
            return;
        // Decided once, on the first bytes.
        const StreamTaker taker = std::exchange(body->taker, {});
        if (m_streamedDecodeRunning || !decodesWhileArriving(*reply, body->bytes))
            return;
        body->stream = std::make_shared<StreamedBytes>();
        body->stream->append(std::exchange(body->bytes, {}));
        m_streamedBody = body->stream;
        // Read further ahead: with a quarter megabyte, the body came a piece per frame drawn
        // while the view opened. It is still bounded, and what comes goes on to the decode.
        reply->setReadBufferSize(streamedReadBuffer);
        taker(body->stream);
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply, body, promise, inFlightKey, cacheKey, generation, url] {
        reply->deleteLater();
        m_downloads.remove(inFlightKey);
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (reply->error() == QNetworkReply::NoError && status == 200) {
            if (body->stream) {
                body->stream->append(reply->readAll());
                body->stream->finish();
                body->bytes = body->stream->received();
            } else {
                body->bytes.append(reply->readAll());
                // Each read leaves room for one more: the cache counts a picture by its size, so
                // it holds it at that size (the room doubled what a list of small pictures held).
                body->bytes.squeeze();
            }
            if (generation == m_generation)
                cacheBytes(cacheKey, body->bytes);
            promise->addResult(body->bytes);
        } else {
            if (reply->isOpen())
                reply->readAll();
            const std::string message = status != 0
                ? "Failed to load image, status code: " + std::to_string(status)
                : reply->errorString().toStdString();
            const auto error = std::make_exception_ptr(ImageLoadError(message, status, url));
            if (body->stream)
                body->stream->fail(error);
            promise->setException(error);
        }
        promise->finish();
    });
    return future;
}

void ImageLoader::cacheBytes(const QString &url, const QByteArray &bytes)
{
    if (bytes.size() > largestCachedEntry)
        return;
    if (const auto old = m_bytesCache.find(url); old != m_bytesCache.end()) {
        m_byteTotal -= old.value()->second.size();
        m_recency.erase(old.value());
        m_bytesCache.erase(old);
    }
    m_recency.emplace_back(url, bytes);
    m_bytesCache.insert(url, std::prev(m_recency.end()));
    m_byteTotal += bytes.size();
    while (m_byteTotal > largestCacheTotal) {
        m_byteTotal -= m_recency.front().second.size();
        m_bytesCache.remove(m_recency.front().first);
        m_recency.pop_front();
    }
}

std::unique_ptr<DecodeHandle> ImageLoader::acquire(std::optional<QSize> decodeSize, ImageSource source,
                                                   const std::optional<QString> &sourceKey)
{
    ImageLoader &self = instance();
    std::optional<QString> key;
    if (sourceKey)
        key = decodeKey(*sourceKey, decodeSize);
    if (key) {
        // A decode that has failed is never joined, even before its failure hook has run.
        const auto shared = self.m_decodes.constFind(*key);
        if (shared != self.m_decodes.cend()
            && !(shared.value()->result.isFinished() && !failureText(shared.value()->result).isEmpty()))
            return std::make_unique<DecodeHandle>(&self, key, shared.value());
    }
    auto shared = std::make_shared<SharedDecode>();
    shared->result = self.decode(source, decodeSize);
    if (key) {
        self.m_decodes.insert(*key, shared);
        std::weak_ptr<SharedDecode> weak = shared;
        // A failed decode is dropped so that the next view starts over.
        whenFinished(shared->result, &self, [key = *key, weak](const QFuture<DecodedImage> &result) {
            if (!failureText(result).isEmpty())
                instance().forget(key, weak.lock().get());
        });
    }
    return std::make_unique<DecodeHandle>(&self, key, shared);
}

void ImageLoader::forget(const QString &key, const SharedDecode *decode)
{
    const auto it = m_decodes.find(key);
    if (decode && it != m_decodes.end() && it.value().get() == decode)
        m_decodes.erase(it);
}

QFuture<DecodedImage> ImageLoader::decode(const ImageSource &source, std::optional<QSize> decodeSize)
{
    if (const auto *file = std::get_if<ImageFile>(&source)) {
        auto promise = std::make_shared<QPromise<DecodedImage>>();
        promise->start();
        // Opened on the decode worker, which reads only what the decoder asks for.
        startDecode(promise, [path = file->path] { return std::make_unique<ImageCodec>(ImageCodec::File{path}); }, decodeSize);
        return promise->future();
    }
    auto promise = std::make_shared<QPromise<DecodedImage>>();
    promise->start();
    QFuture<QByteArray> bytes;
    // Set once the body is decoded while it arrives; the whole body then goes to no decode.
    auto streamed = std::make_shared<bool>(false);
    if (const auto *network = std::get_if<NetworkImage>(&source)) {
        bytes = fetch(network->url, network->cookieHeader, [this, promise, decodeSize, streamed](std::shared_ptr<StreamedBytes> body) {
            if (promise->isCanceled())
                return;
            *streamed = true;
            startStreamedDecode(promise, std::move(body), decodeSize);
        });
    } else {
        try {
            bytes = std::get<BytesLoader>(source)();
        } catch (...) {
            return failed<DecodedImage>(std::current_exception());
        }
    }
    whenFinished(bytes, this, [this, promise, decodeSize, streamed](const QFuture<QByteArray> &loaded) {
        if (*streamed)
            return;
        QByteArray encoded;
        try {
            encoded = loaded.result();
        } catch (...) {
            promise->setException(std::current_exception());
            promise->finish();
            return;
        }
        startDecode(promise, [encoded] { return std::make_unique<ImageCodec>(encoded); }, decodeSize);
    });
    return promise->future();
}

void ImageLoader::startDecode(std::shared_ptr<QPromise<DecodedImage>> promise, CodecOpener open,
                              std::optional<QSize> decodeSize)
{
    // The codec runs off the UI thread, so a grid scrolling in new thumbnails keeps its frames.
    QThreadPool &large = decoders(DecodeQueue::Large);
    const bool keepBytes = !decodeSize;
    decoders(DecodeQueue::Small).start([promise, open = std::move(open), decodeSize, keepBytes, runs = &m_decodesRun, &large] {
        if (promise->isCanceled()) {
            promise->finish();
            return;
        }
        ++*runs;
        std::shared_ptr<ImageCodec> codec;
        QSize intrinsic;
        QSize target;
        try {
            codec = open();
            intrinsic = codec->encodedSize();
            target = targetSize(intrinsic, decodeSize);
        } catch (...) {
            promise->setException(std::current_exception());
            promise->finish();
            return;
        }
        // A large picture decodes on a worker of its own, so thumbnails and avatars do not wait behind it.
        if (qint64(intrinsic.width()) * intrinsic.height() > largeDecodePixels) {
            large.start([promise, codec, intrinsic, target, keepBytes] {
                if (promise->isCanceled()) {
                    promise->finish();
                    return;
                }
                finishDecode(*promise, *codec, intrinsic, target, keepBytes);
                promise->finish();
            });
            return;
        }
        finishDecode(*promise, *codec, intrinsic, target, keepBytes);
        promise->finish();
    });
}

void ImageLoader::startStreamedDecode(std::shared_ptr<QPromise<DecodedImage>> promise,
                                      std::shared_ptr<StreamedBytes> bytes, std::optional<QSize> decodeSize)
{
    m_streamedDecodeRunning = true;
    const bool keepBytes = !decodeSize;
    decoders(DecodeQueue::Streamed).start([promise, bytes = std::move(bytes), decodeSize, keepBytes, runs = &m_decodesRun,
                                           running = &m_streamedDecodeRunning] {
        // The worker is free again before anyone learns that the decode has ended.
        const auto finish = [&] {
            *running = false;
            promise->finish();
        };
        if (promise->isCanceled()) {
            finish();
            return;
        }
        ++*runs;
        std::unique_ptr<ImageCodec> codec;
        QSize intrinsic;
        try {
            // A decode given up stops waiting for the rest of the body.
            codec = std::make_unique<ImageCodec>(ImageCodec::Stream{bytes, [promise] { return promise->isCanceled(); }});
            intrinsic = codec->encodedSize();
        } catch (...) {
            promise->setException(std::current_exception());
            finish();
            return;
        }
        finishDecode(*promise, *codec, intrinsic, targetSize(intrinsic, decodeSize), keepBytes);
        finish();
    });
}

void ImageLoader::finishDecode(QPromise<DecodedImage> &promise, ImageCodec &codec, QSize intrinsic, QSize target,
                               bool keepBytes)
{
    try {
        DecodedImage image;
        image.intrinsicSize = intrinsic;
        image.firstFrame = codec.readFrame(target);
        image.firstFrameDurationMs = DecodedImage::frameDuration(codec.lastFrameDurationMs());
        image.frameCount = codec.frameCount();
        image.complete = target == image.intrinsicSize || image.frameCount > 1;
        if (image.frameCount > 1 || keepBytes)
            image.bytes = codec.encodedBytes();
        promise.addResult(image);
    } catch (...) {
        promise.setException(std::current_exception());
    }
}

QThreadPool &ImageLoader::decoders(DecodeQueue queue)
{
    if (!m_decoders) {
        // One thread each: decodes still finish in the order they were asked for, and the heap
        // gains two arenas, not one per core.
        m_decoders = new QThreadPool(this);
        m_decoders->setMaxThreadCount(1);
        m_largeDecoders = new QThreadPool(this);
        m_largeDecoders->setMaxThreadCount(1);
        m_streamedDecoders = new QThreadPool(this);
        m_streamedDecoders->setMaxThreadCount(1);
    }
    switch (queue) {
    case DecodeQueue::Small:
        return *m_decoders;
    case DecodeQueue::Large:
        return *m_largeDecoders;
    case DecodeQueue::Streamed:
        break;
    }
    return *m_streamedDecoders;
}

QSize ImageLoader::targetSize(QSize encoded, std::optional<QSize> decodeSize)
{
    if (!decodeSize)
        return encoded;
    const double scale = std::max(double(decodeSize->width()) / encoded.width(),
                                  double(decodeSize->height()) / encoded.height());
    if (scale <= 0 || scale >= 1)
        return encoded;
    return QSize(std::max(1, int(std::ceil(encoded.width() * scale))),
                 std::max(1, int(std::ceil(encoded.height() * scale))));
}

std::optional<QSize> ImageLoader::decodeBox(qreal maxWidth, qreal maxHeight, qreal factor)
{
    const auto side = [factor](qreal maximum) {
        if (!std::isfinite(maximum) || maximum <= 0)
            return 0;
        return 64 * std::max(1, int(std::ceil(maximum * factor / 64)));
    };
    const QSize box(side(maxWidth), side(maxHeight));
    if (box.width() == 0 && box.height() == 0)
        return std::nullopt;
    return box;
}

void ImageLoader::clear()
{
    ImageLoader &self = instance();
    ++self.m_generation;
    self.m_recency.clear();
    self.m_bytesCache.clear();
    self.m_byteTotal = 0;
}

QFuture<QByteArray> ImageLoader::readyBytes(const QByteArray &bytes)
{
    QPromise<QByteArray> promise;
    promise.start();
    promise.addResult(bytes);
    promise.finish();
    return promise.future();
}

QString ImageLoader::decodeKey(const QString &sourceKey, std::optional<QSize> decodeSize)
{
    if (!decodeSize)
        return sourceKey + QStringLiteral("@nullxnull");
    return sourceKey + QLatin1Char('@') + QString::number(decodeSize->width()) + QLatin1Char('x')
        + QString::number(decodeSize->height());
}

qsizetype ImageLoader::cachedBytes()
{
    return instance().m_byteTotal;
}

QList<QString> ImageLoader::cachedUrls()
{
    QList<QString> urls;
    for (const auto &[url, bytes] : instance().m_recency)
        urls.append(url);
    return urls;
}

int ImageLoader::decodesRun()
{
    return instance().m_decodesRun;
}

int ImageLoader::downloadsInFlight()
{
    return int(instance().m_downloads.size());
}

void ImageLoader::setTransferTimeoutForTests(int milliseconds)
{
    instance().m_transferTimeoutMs = milliseconds;
}

void ImageLoader::runOnLargeDecodeWorkerForTests(std::function<void()> work)
{
    instance().decoders(DecodeQueue::Large).start(std::move(work));
}
