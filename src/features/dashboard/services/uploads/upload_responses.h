#pragma once

#include <QList>
#include <QPair>
#include <QString>

#include "shared/services/json/record_reader.h"

// Where and how to post a file straight to object storage.
struct PresignedS3UrlData
{
    QString url;
    QList<QPair<QString, QString>> fields; // form fields to send before the file, in reply order

    static PresignedS3UrlData fromJson(const JsonObject &json);
};

// The reply that reserves an upload: the new media id and its pre-signed target.
struct UploadServerMediaResponse
{
    QString mediaId;
    PresignedS3UrlData presignedS3UrlData;
    static UploadServerMediaResponse fromJson(const JsonObject &json);
};

// A 2xx upload reply that failed to parse but names the media id it reserved, so that the
// reservation can still be withdrawn.
class UnreadableUploadReply : public JsonError
{
public:
    UnreadableUploadReply(const JsonError &error, QString mediaId)
        : JsonError(QString::fromUtf8(error.what())), m_mediaId(std::move(mediaId)) {}
    const QString &mediaId() const { return m_mediaId; }

private:
    QString m_mediaId;
};

struct UploadUserProfilePictureResponse
{
    QString mediaId;
    PresignedS3UrlData presignedS3UrlData;
    static UploadUserProfilePictureResponse fromJson(const JsonObject &json);
};

// Checks the verify replies' "media" object ("MediaID", "Status", "S3Key", "ContentType").
struct UploadedMedia
{
    static UploadedMedia fromJson(const JsonObject &json);
};

struct VerifyServerMediaUploadResponse
{
    QString message;
    static VerifyServerMediaUploadResponse fromJson(const JsonObject &json);
};

struct VerifyUserProfilePictureUploadResponse
{
    QString message;
    static VerifyUserProfilePictureUploadResponse fromJson(const JsonObject &json);
};

struct CancelServerMediaUploadResponse
{
    static CancelServerMediaUploadResponse fromJson(const JsonObject &json);
};

struct DeleteUserProfilePictureResponse
{
    QString message;
    static DeleteUserProfilePictureResponse fromJson(const JsonObject &json);
};
