#pragma once

#include "http/service_request.h"

#include <functional>

// Where one request's answer goes, whichever listener took it: send the reply, or drop the
// connection; `alive` is false once the client has gone.
struct ReplySink
{
    std::function<void(const ServiceReply &)> send;
    std::function<void()> abort;
    std::function<bool()> alive;
};
