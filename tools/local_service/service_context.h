#pragma once

#include "accounts/account_store.h"
#include "cdn/blob_store.h"
#include "cdn/cookie_signer.h"
#include "media/media_store.h"
#include "servers/server_store.h"
#include "uploads/upload_policy.h"

#include <chrono>

// The whole in-memory state of the service, shared by the route handlers.
struct ServiceContext
{
    AccountStore accounts;
    ServerStore servers;
    MediaStore media;
    BlobStore blobs;
    CookieSigner signer;
    UploadPolicy uploads;
    class MediaProcessor *processor = nullptr;
    QHash<QString, BlobStore::Blob> files;  // download host and other fixed paths
    QString host;  // "localhost:PORT"
    QString storageHost;  // the object-storage listener's "localhost:PORT"
    // The largest media upload the API reserves.
    qint64 maxMediaBytes = 500LL * 1024 * 1024;
    // The largest profile picture the API reserves.
    qint64 maxPictureBytes = 10LL * 1024 * 1024;
    // The largest server banner the API reserves; the refusal always names 10 MB.
    qint64 maxBannerBytes = 10LL * 1024 * 1024;
    std::chrono::seconds signedCookieLifetime{60 * 60 * 2};
    // Signed cookies left out of the replies (a CDN that fails to issue one).
    QStringList omittedSignedCookies;
    // Banner URLs in replies are signed for this long.
    std::chrono::seconds signedUrlLifetime{60 * 60};
    // A fresh image or video upload leaves out its thumbnail key for this many item requests (and
    // in dashboards until then), as if the thumbnail were still being made. The demo data sets 2.
    int thumbnailAfterRequests = 0;
    // A fresh banner leaves out its thumbnail key for this many banner requests.
    int bannerThumbnailAfterRequests = 0;
    std::chrono::seconds inviteCodeCooldown{60 * 15};
    // Replies of the API host carry a "date" header (a service behind a proxy that drops it: false).
    bool sendDateHeader = true;
    std::chrono::seconds profileChangeCooldown{60 * 60 * 24 * 7};

    QString storageUrl() const { return QStringLiteral("https://") + storageHost + QStringLiteral("/upload"); }
    QString cdnUrl(const QString &key) const { return QStringLiteral("https://") + host + QLatin1Char('/') + key; }
};
