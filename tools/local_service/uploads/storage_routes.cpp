#include "uploads/storage_routes.h"

#include "service_context.h"
#include "uploads/multipart.h"
#include "uploads/upload_policy.h"

ServiceReply acceptStorageUpload(ServiceContext &context, const UploadPolicy &policy, const ServiceRequest &request)
{
    if (request.method != "POST")
        return ServiceReply::message(405, QStringLiteral("Method not allowed."));
    const auto parts = parseMultipart(request.header("content-type"), request.body);
    if (!parts)
        return ServiceReply::message(400, QStringLiteral("Expected a multipart/form-data body."));
    QMap<QString, QString> fields;
    const FormPart *file = nullptr;
    for (const FormPart &part : *parts) {
        if (part.name == QLatin1String("file"))
            file = &part;
        else if (!file)
            fields.insert(part.name, QString::fromUtf8(part.data));
    }
    if (!file)
        return ServiceReply::message(400, QStringLiteral("The form has no file part."));
    QString reason;
    const auto key = policy.check(fields, file->data.size(), &reason);
    if (!key)
        return ServiceReply::message(403, reason);
    QByteArray contentType = fields.value(QStringLiteral("Content-Type")).toLatin1();
    if (contentType.isEmpty())
        contentType = file->contentType.isEmpty() ? QByteArray("application/octet-stream") : file->contentType;
    context.blobs.put(*key, file->data, contentType);
    const QString status = fields.value(QStringLiteral("success_action_status"));
    if (status == QLatin1String("200") || status == QLatin1String("201"))
        return ServiceReply::empty(status.toInt());
    return ServiceReply::empty(204);
}
