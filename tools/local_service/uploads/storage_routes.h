#pragma once

struct ServiceContext;
struct ServiceReply;
struct ServiceRequest;
class UploadPolicy;

// POST "/upload": the object-storage side of a pre-signed upload. 204 (or the form's
// "success_action_status" 200 or 201) once the file is stored under the policy's key.
ServiceReply acceptStorageUpload(ServiceContext &context, const UploadPolicy &policy, const ServiceRequest &request);
