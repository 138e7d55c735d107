#include "shared/services/images/image_loader.h"

#include "shared/services/app_hosts.h"
#include "shared/services/app_services.h"
#include "shared/services/images/future_watch.h"
#include "shared/services/images/image_codec.h"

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
    // Queued decodes are dropped, so only the one under way holds up the exit.
    // The small queue first: it may still hand a decode to the large one.
    if (m_decoders) {
        m_decoders->clear();
        m_decoders->waitForDone();
        m_largeDecoders->clear();
        m_largeDecoders->waitForDone();
    }
}

ImageLoader &ImageLoader::instance()
{
    return AppServices::get<ImageLoader>();
}

QFuture<QByteArray> ImageLoader::networkBytes(const QString &url, const std::optional<QString> &cookieHeader)
{
    ImageLoader &self = instance();
    if (const auto hit = self.m_bytesCache.find(url); hit != self.m_bytesCache.end()) {
        self.m_recency.splice(self.m_recency.end(), self.m_recency, hit.value());
        return readyBytes(hit.value()->second);
    }
    const QString inFlightKey = url + QLatin1Char('|') + cookieHeader.value_or(QStringLiteral("null"));
    if (const auto joined = self.m_downloads.constFind(inFlightKey); joined != self.m_downloads.cend())
        return joined.value();
    QFuture<QByteArray> download = self.download(url, cookieHeader, inFlightKey);
    self.m_downloads.insert(inFlightKey, download);
    return download;
}

QFuture<QByteArray> ImageLoader::download(const QString &urlText, const std::optional<QString> &cookieHeader,
                                          const QString &inFlightKey)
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
    auto body = std::make_shared<QByteArray>();
    connect(reply, &QNetworkReply::readyRead, this, [reply, body] { body->append(reply->readAll()); });
    connect(reply, &QNetworkReply::finished, this, [this, reply, body, promise, inFlightKey, cacheKey, generation, url] {
        reply->deleteLater();
        m_downloads.remove(inFlightKey);
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (reply->error() == QNetworkReply::NoError && status == 200) {
            body->append(reply->readAll());
            // Each read leaves room for one more: the cache counts a picture by its size, so
            // it holds it at that size (the room doubled what a list of small pictures held).
            body->squeeze();
            if (generation == m_generation)
                cacheBytes(cacheKey, *body);
            promise->addResult(*body);
        } else {
            if (reply->isOpen())
                reply->readAll();
            const std::string message = status != 0
                ? "Failed to load image, status code: " + std::to_string(status)
                : reply->errorString().toStdString();
            promise->setException(std::make_exception_ptr(ImageLoadError(message, status, url)));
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
    QFuture<QByteArray> bytes;
    try {
        bytes = std::get<BytesLoader>(source)();
    } catch (...) {
        return failed<DecodedImage>(std::current_exception());
    }
    auto promise = std::make_shared<QPromise<DecodedImage>>();
    promise->start();
    whenFinished(bytes, this, [this, promise, decodeSize](const QFuture<QByteArray> &loaded) {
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
            });
            return;
        }
        finishDecode(*promise, *codec, intrinsic, target, keepBytes);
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
    promise.finish();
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
    }
    return queue == DecodeQueue::Small ? *m_decoders : *m_largeDecoders;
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
