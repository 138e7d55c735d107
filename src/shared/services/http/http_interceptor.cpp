/*
 * Default hooks that pass requests, replies and errors on unchanged, so a link overrides only what
 * it needs.
 */
#include "shared/services/http/http_interceptor.h"

QCoro::Task<void> HttpInterceptor::onRequest(HttpRequest &) { co_return; }

QCoro::Task<void> HttpInterceptor::onResponse(const HttpRequest &, HttpResponse &) { co_return; }

QCoro::Task<std::optional<HttpResponse>> HttpInterceptor::onError(HttpError &) { co_return std::nullopt; }
