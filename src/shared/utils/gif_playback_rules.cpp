/*
 * Decides, each time a frame has been shown for its time, whether the animation goes on; once
 * endIntro() has run, hovering alone decides until restartIntro().
 */
#include "shared/utils/gif_playback_rules.h"

void GifPlaybackRules::restartIntro()
{
    m_inIntro = true;
    m_introOver = false;
    m_introTimeMs = 0;
}

void GifPlaybackRules::endIntro()
{
    m_inIntro = false;
    m_introOver = true;
}

GifPlaybackRules::Step GifPlaybackRules::advance(int frameIndex, int frameCount, int shownDurationMs, bool hovered,
                                                 bool ignoreIntroBudget)
{
    // With a frame count of 0 or 1, the first frame is already the last.
    const bool lastFrameShown = frameIndex + 1 >= frameCount;
    if (!m_inIntro)
        return hovered ? Step::ShowNext : Step::KeepAndStop;

    m_introTimeMs += shownDurationMs;
    // At the end of the loop exactly the budget still counts as the loop's end.
    const bool budgetSpent = lastFrameShown ? m_introTimeMs > introBudgetMs : m_introTimeMs >= introBudgetMs;
    // Without hovering, 5000 ms reached in mid-loop keeps the current frame, while exactly 5000 at
    // the last frame goes on to show the first.
    if (budgetSpent && !ignoreIntroBudget) {
        endIntro();
        return hovered ? Step::ShowNext : Step::KeepAndStop;
    }
    if (lastFrameShown) {
        endIntro();
        return hovered ? Step::ShowNext : Step::ShowFirstAndStop;
    }
    return Step::ShowNext;
}
