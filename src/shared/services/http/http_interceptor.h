#pragma once

#include <QCoroTask>
#include <optional>

#include "shared/services/http/http_error.h"
#include "shared/services/http/http_request.h"

// One link of the client's chain. Requests, replies and errors pass the links in the order
// they were added. Throwing HttpError from onRequest or onResponse fails the request.
class HttpInterceptor
{
public:
    virtual ~HttpInterceptor() = default;

    virtual QCoro::Task<void> onRequest(HttpRequest &request);
    virtual QCoro::Task<void> onResponse(const HttpRequest &request, HttpResponse &response);
    // Returning a reply resolves the failed request with it (later links are skipped);
    // returning nothing passes the error, possibly replaced, to the next link.
    virtual QCoro::Task<std::optional<HttpResponse>> onError(HttpError &error);
};
