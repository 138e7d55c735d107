/*
 * Defines the media log category and sets the number locale libmpv needs.
 */
#include "core/media/media_engine.h"

#include <QLoggingCategory>
#include <clocale>

Q_LOGGING_CATEGORY(lcMediaEngine, "corvalen.media")

void MediaEngine::initialize()
{
    std::setlocale(LC_NUMERIC, "C");
}
