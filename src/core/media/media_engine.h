#pragma once

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcMediaEngine)

// The media engine (libmpv). It reads numbers with the C library's locale, so LC_NUMERIC must
// be "C" once the application object has set the user's locale.
class MediaEngine
{
public:
    static void initialize();
};
