#pragma once

// The playback rule of animated images: a short intro when an image is first shown (at most
// 5000 ms of shown frames, or its first loop), afterwards only while it is hovered.
class GifPlaybackRules
{
public:
    static constexpr int introBudgetMs = 5000;

    enum class Step {
        ShowNext,        // show the next frame and go on
        KeepAndStop,     // stop with the frame shown (the next is dropped)
        ShowFirstAndStop // show the first frame again and stop
    };

    // Restarts the intro, as every successful load does.
    void restartIntro();
    bool inIntro() const { return m_inIntro; }
    bool introOver() const { return m_introOver; }
    int introTimeMs() const { return m_introTimeMs; }

    // The decision when the next frame is ready, after the current one (frameIndex, shown for
    // shownDurationMs) has been on screen for its time.
    Step advance(int frameIndex, int frameCount, int shownDurationMs, bool hovered, bool ignoreIntroBudget);

private:
    void endIntro();

    bool m_inIntro = true;
    bool m_introOver = false;
    int m_introTimeMs = 0;
};
