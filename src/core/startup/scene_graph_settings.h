#pragma once

// How the process draws with Qt Quick, set before the application object exists: by main() and
// by the benchmarks that stand for the client.
class SceneGraphSettings
{
public:
    // The texture atlas that Qt packs small pictures into. Left to Qt, its side grows with the
    // screen's to the next power of two (2048 x 1024 pixels, 8 MB, for a window of 1280 x 720),
    // allocated whole on the first icon while the client's icons fill a fraction of it; a
    // picture that does not fit gets a texture of its own.
    static constexpr int kAtlasSide = 512;

    // The OpenGL scene graph (the media engine renders through it), the atlas size (a size given
    // in the environment is kept), and 2D drawn without a depth buffer. With one, every pixel of
    // every frame is depth-tested and opaque ones written to it as well; on a software renderer
    // that cost more than the overdraw it saves: a playing video redraws the whole window with
    // each of its frames (player bench, CPU time per window frame: 50-53 ms with it, 42-43 without).
    static void apply();
};
