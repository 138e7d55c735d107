#pragma once

#include <QString>

struct mpv_handle;

// The "asset" stream protocol: "asset:///assets/videos/background.mp4" reads the application
// asset "assets/videos/background.mp4" from the binary's resources. Only paths under
// "/assets/" open; anything else fails to load.
class AssetStream
{
public:
    static int registerProtocol(mpv_handle *handle);

    // The resource path an asset URI names, or empty when it names none.
    static QString resourcePath(const QString &uri);
};
