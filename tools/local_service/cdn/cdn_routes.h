#pragma once

struct ServiceContext;
struct ServiceReply;
struct ServiceRequest;

// GET of an object under "/media/" or "/assets/": only with the signed cookies that grant its
// path (403 otherwise); honours a single "Range: bytes=a-b".
ServiceReply serveCdnObject(const ServiceContext &context, const ServiceRequest &request);
