#pragma once

#include <QString>

// The CA file the media engine checks certificates against when an extra CA is configured: the
// system's certificates followed by the extra ones, since the engine trusts only the file it is
// given. Written once per process to a temporary file that goes at exit; empty when no extra CA
// is configured.
class MediaCaBundle
{
public:
    static QString path();
};
