#pragma once

#include <QString>

// The media engine's library, loaded when the first engine handle is made and unloaded a while
// after the last one went. Mapped, it and the libraries it depends on (about 180: codecs,
// filters, speech voices, audio and network back ends) hold some 30 MB of relocated data
// resident, which a window that plays nothing does not need. The engine's functions are
// called by their own names, through forwarders that reach the loaded library; they are valid
// from acquire() until the matching release(). UI thread only, but for the forwarders, which
// the render thread calls while it draws an engine handle's video.
class MpvLibrary
{
public:
    // Long enough that a screen's player followed by the next screen's does not load it again.
    static constexpr int kUnloadDelayMs = 10000;

    // Counts a handle about to be made, loading the library first if needed; false, with the
    // reason, when it cannot be loaded.
    static bool acquire(QString *error);
    // A handle made after acquire() is destroyed (or was never made): the last one unloads the
    // library after the delay, unless another is acquired by then.
    static void release();

    // Inspection and the clock seam for tests.
    static bool isLoaded();
    static void setUnloadDelayForTests(int milliseconds);
};
