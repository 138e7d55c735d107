/*
 * Answers a GET for a stored object, after checking the signed cookies or a signed URL.
 * serveCdnObject checks method, access and existence in that order, then withRange picks the whole
 * object, one byte range or a 416.
 */
#include "cdn/cdn_routes.h"

#include "service_context.h"

#include <QRegularExpression>

namespace {

// An object kept on disk goes out from its file as the connection takes it; nothing holds
// it whole in memory.
ServiceReply withRange(const ServiceRequest &request, const BlobStore::Blob &blob)
{
    const qint64 size = blob.size();
    // `length` bytes from `offset`: from the file as the connection takes them, for one on disk.
    const auto part = [&](int status, qint64 offset, qint64 length) {
        ServiceReply reply = blob.file ? ServiceReply::empty(status) : ServiceReply::bytes(status, blob.bytes.mid(offset, length), blob.contentType);
        if (blob.file) {
            reply.contentType = blob.contentType;
            reply.file = *blob.file;
            reply.fileOffset = offset;
            reply.fileLength = length;
        }
        reply.addHeader("accept-ranges", "bytes");
        return reply;
    };
    const auto whole = [&] { return part(200, 0, size); };
    const QByteArray range = request.header("range");
    if (range.isEmpty())
        return whole();
    // Anything this pattern does not match, such as several ranges or another unit, is ignored and
    // the whole object is sent with 200.
    static const QRegularExpression pattern(QStringLiteral("^bytes=(\\d*)-(\\d*)$"));
    const auto match = pattern.match(QString::fromLatin1(range).trimmed());
    if (!match.hasMatch() || (match.captured(1).isEmpty() && match.captured(2).isEmpty()))
        return whole();
    qint64 first = 0;
    qint64 last = size - 1;
    if (match.captured(1).isEmpty()) {
        // A suffix range counts from the end: "bytes=-200" of 1000 bytes gives 800 to 999. A
        // suffix longer than the object starts at 0.
        first = qMax<qint64>(0, size - match.captured(2).toLongLong());
    } else {
        first = match.captured(1).toLongLong();
        // An end beyond the object is cut to its last byte, so "bytes=500-4999" of 1000 bytes
        // gives 500 to 999.
        if (!match.captured(2).isEmpty())
            last = qMin(last, match.captured(2).toLongLong());
    }
    // Also catches reversed ranges, "bytes=-0" and any range of an empty object, where last is -1.
    if (first >= size || first > last) {
        ServiceReply unsatisfiable = ServiceReply::empty(416);
        unsatisfiable.addHeader("content-range", "bytes */" + QByteArray::number(size));
        return unsatisfiable;
    }
    // Both ends are inclusive, hence the + 1: 0 to 99 is 100 bytes.
    ServiceReply reply = part(206, first, last - first + 1);
    reply.addHeader("content-range", "bytes " + QByteArray::number(first) + '-' + QByteArray::number(last) + '/'
                                               + QByteArray::number(size));
    return reply;
}

} // namespace

ServiceReply serveCdnObject(const ServiceContext &context, const ServiceRequest &request)
{
    if (request.method != "GET")
        return ServiceReply::message(405, QStringLiteral("Method not allowed."));
    if (!context.signer.allows(request.cookies(), request.path) && !context.signer.allowsSignedUrl(request.path, request.query))
        return ServiceReply::message(403, QStringLiteral("Access denied: missing or invalid signed cookies."));
    // Store keys have no leading "/", so it is dropped from the path.
    const auto blob = context.blobs.get(request.path.mid(1));
    if (!blob)
        return ServiceReply::message(404, QStringLiteral("Object not found."));
    return withRange(request, *blob);
}
