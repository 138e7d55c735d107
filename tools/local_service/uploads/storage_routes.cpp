/*
 * Decides whether a streamed form upload is accepted and, if so, hands its file to the blob store.
 * The checks run from method to form to policy, and the file changes hands only after the last
 * one, so a refused upload never reaches the store.
 */
#include "uploads/storage_routes.h"

#include "service_context.h"
#include "uploads/streamed_form.h"
#include "uploads/upload_policy.h"

ServiceReply acceptStorageUpload(ServiceContext &context, const UploadPolicy &policy, const ServiceRequest &request,
                                 StreamedForm *form)
{
    if (request.method != "POST")
        return ServiceReply::message(405, QStringLiteral("Method not allowed."));
    if (!form)
        return ServiceReply::message(400, QStringLiteral("Expected a multipart/form-data body."));
    if (!form->finish())
        return ServiceReply::message(400, QStringLiteral("The form has no file part."));
    QMap<QString, QString> fields;
    // insert() replaces an earlier value, so for a repeated field name the policy check sees the
    // last one.
    for (const auto &[name, value] : form->fields())
        fields.insert(name, value);
    QString reason;
    const auto key = policy.check(fields, form->fileSize(), &reason);
    if (!key)
        return ServiceReply::message(403, reason);
    // The form's own Content-Type field wins, then the type given on the file part, then a generic
    // binary type.
    QByteArray contentType = fields.value(QStringLiteral("Content-Type")).toLatin1();
    if (contentType.isEmpty())
        contentType = form->fileContentType().isEmpty() ? QByteArray("application/octet-stream") : form->fileContentType();
    // The form gives up its file before the store takes it over; until this line the form still
    // owns it.
    form->release();
    context.blobs.putFile(*key, form->filePath(), form->fileSize(), contentType);
    const QString status = fields.value(QStringLiteral("success_action_status"));
    // Only these two values are honoured. A missing field or another value, such as "302", gives
    // 204.
    if (status == QLatin1String("200") || status == QLatin1String("201"))
        return ServiceReply::empty(status.toInt());
    return ServiceReply::empty(204);
}
