#pragma once

#include "http/service_request.h"

#include <functional>

// Where one request's answer goes, whichever listener took it: send the reply, or drop the
// connection; `alive` is false once the client has gone. `writeRaw` puts bytes on the connection
// as they stand and `close` ends it after what was written, for answers no server would give.
struct ReplySink
{
    std::function<void(const ServiceReply &)> send;
    std::function<void()> abort;
    std::function<bool()> alive;
    std::function<void(const QByteArray &)> writeRaw;
    std::function<void()> close;
};
