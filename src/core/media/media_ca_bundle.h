#pragma once

#include <QString>

// The CA file the media engine checks certificates against when an extra CA is configured: the
// system's certificates followed by the extra ones, since the engine trusts only the file it is
// given. Written once to a temporary file that the owner of the application's services holds,
// so it goes with them; empty when no extra CA is configured.
class MediaCaBundle
{
public:
    static QString path();
};
