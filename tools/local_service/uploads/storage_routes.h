#pragma once

struct ServiceContext;
struct ServiceReply;
struct ServiceRequest;
class StreamedForm;
class UploadPolicy;

// POST "/upload" on the storage listener: the object-storage side of a pre-signed upload. The
// body has been streamed into `form` (null when it was not multipart). 204 (or the form's
// "success_action_status" 200 or 201) once the store has taken the file under the policy's key.
ServiceReply acceptStorageUpload(ServiceContext &context, const UploadPolicy &policy, const ServiceRequest &request,
                                 StreamedForm *form);
