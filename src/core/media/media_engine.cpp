#include "core/media/media_engine.h"

#include <QLoggingCategory>
#include <clocale>
#include <mpv/client.h>

Q_LOGGING_CATEGORY(lcMediaEngine, "corvalen.media")

void MediaEngine::initialize()
{
    std::setlocale(LC_NUMERIC, "C");
    const unsigned long version = mpv_client_api_version();
    qCDebug(lcMediaEngine) << "libmpv client API" << (version >> 16) << "." << (version & 0xffff);
}
