/*
 * Drives the state objects, painters and formatters behind the shared controls directly from C++,
 * with no window or scene. Tests that create a TestClock step time by hand, which lets them check
 * both sides of a limit, such as 799 ms and then 1 ms more; the others wait on the real event loop
 * or need no time at all. Where a control asks its host to do something by signal, the test plays
 * the host with a connected lambda or just counts the requests with a spy. Painters are run on a
 * QImage and judged by single pixels.
 */
#include <QImage>
#include <QPainter>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QSignalSpy>
#include <algorithm>
#include <QTest>
#include <QtMath>
#include <QtQml/qqmlextensionplugin.h>

#include <cmath>
#include <memory>

#include "shared/widgets/aligned_notification_state.h"
#include "shared/widgets/aligned_tooltip_state.h"
#include "shared/widgets/animated_fire_icon_scale.h"
#include "shared/widgets/auto_unfocus_ink_well_state.h"
#include "shared/widgets/banner_notification_state.h"
#include "shared/widgets/confirmation_overlay_state.h"
#include "shared/widgets/confirmation_text.h"
#include "shared/widgets/form_text_field_state.h"
#include "shared/widgets/gradient_box.h"
#include "shared/widgets/loading_spinner_painter.h"
#include "shared/widgets/progress_circle_painter.h"
#include "shared/widgets/scroll_fade_container_state.h"
#include "shared/widgets/transfer_progress_text.h"
#include "support/test_clock.h"

using namespace std::chrono_literals;

// makeField() imports Corvalen from QML text, which works only with the static plugin registered
// here.
Q_IMPORT_QML_PLUGIN(CorvalenPlugin)

// The rules of the shared controls, without drawing: timers, queues, validity, geometry.
class TestWidgetStates : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test pairs a slot with the one of the same name plus _data and runs it once for each row,
    // so both names must change together.
    void spinnerArc_data();
    void spinnerArc();
    void spinnerSweepRunsClockwiseFromCyanToYellow();
    void progressCircleTargets();
    void progressRingDrawsItsFraction_data();
    void progressRingDrawsItsFraction();
    void transferPercent_data();
    void transferPercent();
    void bannerKeepsSameMessageAndRestartsDelay();
    void notificationQueueAndTimers();
    void notificationWithoutOverlayShowsNothing();
    void tooltipWaitReentryAndDisable();
    void tooltipFlipsToTheRight();
    void inkWellVeilAndFocusTiming();
    void scrollFadeFlags_data();
    void scrollFadeFlags();
    void formFieldValidity_data();
    void formFieldValidity();
    void formFieldReportsEveryChangeAndKeepsShownPassword();
    void formFieldFormatsThenCaps_data();
    void formFieldFormatsThenCaps();
    void animationControllerTurnsBackFromRest();
    void fireIconPop();
    void confirmationOverlayFreezesLoadingWhileHidden();
    void confirmationQuestionIsEscaped();
    void shimmerTransformTurnsThenSlides();

private:
    std::unique_ptr<FormTextFieldState> makeField(const QByteArray &bindings);
    // Shared by makeField() and the custom notification view. It outlives the fields, which are
    // locals of the test functions.
    QQmlEngine m_engine;
};

// Angles are in radians with 0 at 3 o'clock, so -M_PI / 2 is 12 o'clock, while the sweep is given
// in whole turns. In the moving rows the tail travels at three turns per unit of t: at t = 1/24 it
// is 1/8 of a turn past the top, at t = 1/12 a quarter, which is 3 o'clock. The sweep grows
// meanwhile from 0.2 to about 0.533 turns.
void TestWidgetStates::spinnerArc_data()
{
    QTest::addColumn<qreal>("t");
    QTest::addColumn<QSizeF>("size");
    QTest::addColumn<qreal>("radius");
    QTest::addColumn<qreal>("tail");
    QTest::addColumn<qreal>("sweepTurns");

    QTest::newRow("start: tail at 12 o'clock, a fifth of a turn") << 0.0 << QSizeF(16, 16) << 7.0 << -M_PI / 2 << 0.2;
    // t = 1/24: the first phase is half-way through stretching, E(0.5) = 0.5 of a third.
    QTest::newRow("stretching") << 1.0 / 24 << QSizeF(16, 16) << 7.0 << (3.0 / 24) * 2 * M_PI - M_PI / 2 << 0.2 + 0.5 / 3;
    // t = 1/12: fully stretched, the tail about to advance.
    QTest::newRow("stretched") << 1.0 / 12 << QSizeF(16, 16) << 7.0 << (3.0 / 12) * 2 * M_PI - M_PI / 2 << 0.2 + 1.0 / 3;
    // The radius is half the shorter side less 1: 12 / 2 - 1 = 5 here, and 16 / 2 - 1 = 7 in the
    // square rows.
    QTest::newRow("wide flat canvas uses the shorter side") << 0.0 << QSizeF(40, 12) << 5.0 << -M_PI / 2 << 0.2;
}

void TestWidgetStates::spinnerArc()
{
    QFETCH(qreal, t);
    QFETCH(QSizeF, size);
    QFETCH(qreal, radius);
    QFETCH(qreal, tail);
    QFETCH(qreal, sweepTurns);
    const auto arc = LoadingSpinnerPainter::arcAt(t, size);
    QCOMPARE(arc.radius, radius);
    QCOMPARE(arc.centre, QPointF(size.width() / 2, size.height() / 2));
    QVERIFY(std::abs(arc.tail - tail) < 1e-9);
    QVERIFY(std::abs(arc.sweep - sweepTurns * 2 * M_PI) < 1e-3);
    // A disc of radius 1 centred on the ring covers this angle to each side, about 0.143 rad at
    // radius 7. The stroke therefore starts one such angle after the tail and is two shorter than
    // the arc, which leaves room for its ends inside the arc.
    const qreal cap = std::asin(1 / radius);
    QVERIFY(std::abs(arc.strokeStart - (tail + cap)) < 1e-9);
    QVERIFY(std::abs(arc.strokeSweep - (arc.sweep - 2 * cap)) < 1e-9);
    // The gradient begins 0.05 rad, about 3 degrees, counter-clockwise of the tail, so its
    // starting edge lies outside the arc.
    QVERIFY(std::abs(arc.gradientStart - (tail - 0.05)) < 1e-9);

    // A shorter side of 2 gives 2 / 2 - 1 = 0. Only the radius is checked, because asin(1 /
    // radius) has no usable value there.
    QVERIFY(LoadingSpinnerPainter::arcAt(0.3, QSizeF(2, 2)).radius <= 0);
    QVERIFY(LoadingSpinnerPainter::arcAt(0.3, QSizeF(40, 2)).radius <= 0);
}

void TestWidgetStates::spinnerSweepRunsClockwiseFromCyanToYellow()
{
    // At t = 0 the arc runs clockwise from 12 o'clock over a fifth of a turn (72°).
    LoadingSpinnerPainter spinner;
    // 202 px gives a centre of 101 and a radius of 202 / 2 - 1 = 100, the numbers used by the
    // pixel lookup below.
    spinner.setSize(QSizeF(202, 202));
    // Without a visible track, a pixel off the arc keeps alpha 0, which the last two checks rely
    // on.
    spinner.setTrackColour(Qt::transparent);
    QImage image(202, 202, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    spinner.paint(&painter);
    painter.end();
    const auto at = [&](qreal degreesClockwiseFromTop) {
        // Subtracting a quarter turn moves 0 from 3 o'clock to the top. Since y grows downwards,
        // larger angles run clockwise: 90 degrees gives a = 0 and the pixel (201, 101) at the
        // right edge.
        const qreal a = qDegreesToRadians(degreesClockwiseFromTop) - M_PI / 2;
        return image.pixelColor(int(std::lround(101 + 100 * std::cos(a))), int(std::lround(101 + 100 * std::sin(a))));
    };
    // 5 and 66 degrees lie near the two ends of the 72 degree arc but clear of its edges, where
    // antialiasing would blur the colours.
    const QColor tail = at(5);
    const QColor head = at(66);
    QVERIFY2(tail.blue() > 150 && tail.red() < 120, qPrintable(tail.name()));
    QVERIFY2(head.red() > 200 && head.green() > 150 && head.blue() < 120, qPrintable(head.name()));
    QCOMPARE(at(-20).alpha(), 0);  // counter-clockwise of the tail: nothing
    QCOMPARE(at(100).alpha(), 0);  // past the head
}

void TestWidgetStates::progressCircleTargets()
{
    // Goes through the same steps as the QML engine does for an object in a document. A progress
    // set between classBegin() and componentComplete() counts as the initial value and is shown
    // without a run.
    const auto make = [](qreal progress) {
        auto ring = std::make_unique<ProgressCirclePainter>();
        auto *status = static_cast<QQmlParserStatus *>(ring.get());
        status->classBegin();
        ring->setProgress(progress);
        status->componentComplete();
        return ring;
    };
    QCOMPARE(make(1.5)->displayedValue(), 1.0);
    QCOMPARE(make(-0.2)->displayedValue(), 0.0);

    TestClock clock;
    const auto ring = make(0.5);
    QCOMPARE(ring->displayedValue(), 0.5);  // shown at once, no animation from 0
    QSignalSpy frames(ring.get(), &ProgressCirclePainter::displayedValueChanged);
    // A step of 0.0004 is too small to count: no frame is reported and the target stays at 0.5.
    // The step of 0.1 further down does start a run.
    ring->setProgress(0.5004);
    clock.advance(300ms);
    QCOMPARE(frames.count(), 0);
    QCOMPARE(ring->target(), 0.5);

    ring->setProgress(0.6);
    clock.advance(50ms);
    const qreal midway = ring->displayedValue();
    QVERIFY2(midway > 0.5 && midway < 0.6, qPrintable(QString::number(midway)));
    // From the value shown at that moment, not from the old target.
    ring->setProgress(0.2);
    // Changing the target in mid-run must not make the ring jump, so the shown value is unchanged
    // right after the call.
    QCOMPARE(ring->displayedValue(), midway);
    clock.advance(50ms);
    QVERIFY(ring->displayedValue() < midway);
    QVERIFY(ring->displayedValue() > 0.2);
    // Together with the 50 ms above, this gives the redirected run 300 ms to arrive at 0.2
    // exactly.
    clock.advance(250ms);
    QCOMPARE(ring->displayedValue(), 0.2);
}

void TestWidgetStates::progressRingDrawsItsFraction_data()
{
    QTest::addColumn<qreal>("progress");
    QTest::addColumn<QList<int>>("drawnAt");  // degrees clockwise from 12 o'clock
    QTest::addColumn<QList<int>>("trackOnlyAt");
    QTest::newRow("a quarter from the top, clockwise") << 0.25 << QList<int>{10, 45, 80} << QList<int>{100, 180, 270, 350};
    QTest::newRow("three quarters") << 0.75 << QList<int>{10, 180, 260} << QList<int>{280, 350};
    QTest::newRow("above 1: the full ring") << 1.5 << QList<int>{10, 135, 270, 355} << QList<int>{};
    QTest::newRow("below 0: only the track") << -0.2 << QList<int>{} << QList<int>{10, 135, 270};
}

void TestWidgetStates::progressRingDrawsItsFraction()
{
    QFETCH(qreal, progress);
    QFETCH(QList<int>, drawnAt);
    QFETCH(QList<int>, trackOnlyAt);
    ProgressCirclePainter ring;
    auto *status = static_cast<QQmlParserStatus *>(&ring);
    status->classBegin();
    // Set before componentComplete(), so paint() already finds the final value and the test needs
    // no clock.
    ring.setProgress(progress);
    ring.setColours({QColor::fromRgba(0xFF00AFEF), QColor::fromRgba(0xFFEC268F), QColor::fromRgba(0xFFFFE800)});
    ring.setTrackColour(QColor::fromRgba(0xFF7A7A83));
    status->componentComplete();
    ring.setSize(QSizeF(202, 202));
    QImage image(202, 202, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    ring.paint(&painter);
    painter.end();
    // The strongest pixel across the 2 px stroke at that angle.
    const auto alphaAt = [&](int degrees) {
        const qreal a = qDegreesToRadians(qreal(degrees)) - M_PI / 2;
        int alpha = 0;
        // int() cuts towards the top left, so one radius could miss the stroke on one side of the
        // ring. Taking the maximum over three radii makes the lookup independent of the side.
        for (qreal r : {99.0, 99.5, 100.0})
            alpha = std::max(alpha, image.pixelColor(int(101 + r * std::cos(a)), int(101 + r * std::sin(a))).alpha());
        return alpha;
    };
    // More than 200 can only come from the opaque ring colours, as the track stays far below that.
    for (int degrees : drawnAt)
        QVERIFY2(alphaAt(degrees) > 200, qPrintable(QString::number(degrees)));
    // The track alone is drawn at alpha 75.
    for (int degrees : trackOnlyAt)
        QVERIFY2(alphaAt(degrees) > 40 && alphaAt(degrees) < 110, qPrintable(QString::number(degrees)));
}

void TestWidgetStates::transferPercent_data()
{
    QTest::addColumn<double>("fraction");
    QTest::addColumn<QString>("text");
    QTest::newRow("running") << 0.15 << "15%";
    // 99.9 is cut, not rounded, so an unfinished transfer does not read 100%.
    QTest::newRow("truncated") << 0.999 << "99%";
    QTest::newRow("done") << 1.0 << "100%";
    QTest::newRow("not a number") << std::nan("") << "0%";
    // Infinity goes with "not a number" to 0% instead of being clamped to 100% like the finite 3.0
    // below.
    QTest::newRow("infinite") << std::numeric_limits<double>::infinity() << "0%";
    QTest::newRow("below 0") << -0.5 << "0%";
    QTest::newRow("above 1") << 3.0 << "100%";
}

void TestWidgetStates::transferPercent()
{
    QFETCH(double, fraction);
    QFETCH(QString, text);
    QCOMPARE(TransferProgressText::percent(fraction), text);
    // Units step by 1024: 1572864 / 1048576 = 1.5 and 10485760 / 1048576 = 10, while 2048 / 1024 =
    // 2. These two checks do not depend on the row.
    QCOMPARE(TransferProgressText::amount(1572864, 10485760), QStringLiteral("1.5 MB / 10.0 MB"));
    QCOMPARE(TransferProgressText::rate(2048), QStringLiteral("2.0 KB/s"));
}

// A banner is identified by its message and type together. Showing the same pair again only
// restarts the clear delay, while a change in either makes a new card.
void TestWidgetStates::bannerKeepsSameMessageAndRestartsDelay()
{
    TestClock clock;
    BannerNotificationState banner;
    banner.setClearDelay(300);
    QSignalSpy changes(&banner, &BannerNotificationState::messageChanged);
    banner.show("Saved", NotificationType::Success);
    QCOMPARE(changes.count(), 1);
    clock.advance(200ms);
    banner.show("Saved", NotificationType::Success);
    QCOMPARE(changes.count(), 1);  // same identity: the card stays, no new slide
    // 400 ms after the first call and 200 ms after the second: the first delay would have cleared
    // the banner at 300 ms, the restarted one runs until 500 ms.
    clock.advance(200ms);
    QCOMPARE(banner.message(), QStringLiteral("Saved"));  // the delay restarted
    banner.show("Saved", NotificationType::Error);
    QCOMPARE(changes.count(), 2);  // another type is another card
    QVERIFY(banner.identity() != QString());
    // The Error banner got a delay of its own, so it must survive 299 ms and be gone at exactly
    // 300 ms.
    clock.advance(299ms);
    QCOMPARE(banner.message(), QStringLiteral("Saved"));
    clock.advance(1ms);
    QCOMPARE(banner.message(), QString());
    QCOMPARE(banner.identity(), QString());
}

// The state object decides when the notification appears and goes, and the host owns the actual
// overlay entry. insertEntry and removeEntry are requests to the host, which answers each through
// entryCreated(); entryInserted() follows that answer.
void TestWidgetStates::notificationQueueAndTimers()
{
    TestClock clock;
    AlignedNotificationState state;
    state.setAnimationDuration(80);
    state.setDisplayDuration(800);
    int inserts = 0;
    int removes = 0;
    // With no context object the lambda runs inside the emitting call, so the answer is in place
    // before show() returns and the counters can be checked at once.
    connect(&state, &AlignedNotificationState::insertEntry, [&] { ++inserts; state.entryCreated(true); });
    connect(&state, &AlignedNotificationState::removeEntry, [&] { ++removes; state.entryCreated(false); });

    state.show("Copied");
    QCOMPARE(inserts, 1);
    clock.advance(150ms);
    QCOMPARE(state.controller()->value(), 1.0);
    clock.advance(150ms);
    state.show("Copied again");  // restarts from hidden with the new text
    QVERIFY(state.controller()->value() < 0.5);
    QCOMPARE(state.text(), QStringLiteral("Copied again"));
    // The entry from the first call is still in the overlay and is used again, so the host gets no
    // second request.
    QCOMPARE(inserts, 1);
    // The second show() came 300 ms after the first, whose timer would have fired 500 ms from
    // here. Still being shown after 799 ms proves that the old timer was cancelled.
    clock.advance(799ms);
    QVERIFY(state.entryInserted());  // 800 ms after the second call, not the first
    QCOMPARE(state.controller()->value(), 1.0);
    clock.advance(1ms);
    QCOMPARE(state.controller()->status(), AnimationController::Status::Reverse);
    // Leaves the 80 ms reverse run ample time to end. The entry is removed only after that run,
    // not when hiding begins.
    clock.advance(150ms);
    QVERIFY(!state.entryInserted());
    QCOMPARE(removes, 1);

    // A custom view without auto-dismiss stays; a later show() replaces it and hides in time.
    QQmlComponent custom(&m_engine);
    custom.setData("import QtQuick\nItem {}", QUrl());
    state.showCustom(&custom);
    // Far longer than the 800 ms display time, to show that no hide timer is left running for this
    // view.
    clock.advance(10s);
    QVERIFY(state.entryInserted());
    QCOMPARE(state.customBuilder(), &custom);
    // Swapping the view while fully shown does not replay the entrance.
    state.showCustom(&custom);
    QCOMPARE(state.controller()->value(), 1.0);
    state.show("Downloaded");
    QCOMPARE(state.customBuilder(), nullptr);
    clock.advance(799ms);
    QVERIFY(state.entryInserted());
    // 799 + 151 = 950 ms: 800 of display time, then 150 for the 80 ms reverse run.
    clock.advance(151ms);
    QVERIFY(!state.entryInserted());

    // A show during the reverse run restarts the entrance; the interrupted hide removes nothing.
    state.setAnimationDuration(400);
    state.show("One");
    clock.advance(450ms);
    QCOMPARE(state.controller()->value(), 1.0);
    state.hide();
    QCOMPARE(state.controller()->status(), AnimationController::Status::Reverse);
    clock.advance(100ms);
    // 100 ms into a reverse run of 400 ms the entry is still in place. The count is noted here to
    // see later that the cut-off run did not ask for a removal after all.
    const int removed = removes;
    state.show("Two");
    // Enough for the 400 ms entrance but short of the 800 ms display time, so no regular hide gets
    // mixed in.
    clock.advance(450ms);
    QCOMPARE(state.controller()->value(), 1.0);
    QVERIFY(state.entryInserted());
    QCOMPARE(removes, removed);
}

void TestWidgetStates::notificationWithoutOverlayShowsNothing()
{
    TestClock clock;
    AlignedNotificationState state;
    state.setDisplayDuration(50);
    // This host answers that it could not create an entry, as when no overlay is around.
    connect(&state, &AlignedNotificationState::insertEntry, [&] { state.entryCreated(false); });
    QSignalSpy removes(&state, &AlignedNotificationState::removeEntry);
    state.show("Nowhere");
    QVERIFY(!state.entryInserted());
    // Well past the 50 ms display time. Neither the timer nor the explicit hide() may request the
    // removal of an entry that was never inserted.
    clock.advance(1s);
    state.hide();
    QCOMPARE(removes.count(), 0);
}

// The spies only count requests and nobody answers them, since the tooltip keeps track of
// inOverlay() by itself. The steps build on each other, so the expected counts are running totals
// for the whole test.
void TestWidgetStates::tooltipWaitReentryAndDisable()
{
    TestClock clock;
    AlignedTooltipState tooltip;
    tooltip.setWaitDuration(100);
    tooltip.setDuration(400);
    QSignalSpy inserts(&tooltip, &AlignedTooltipState::insertEntry);
    QSignalSpy removes(&tooltip, &AlignedTooltipState::removeEntry);

    // Leaving before the wait is over shows nothing.
    tooltip.onEnter();
    clock.advance(50ms);
    // Must cancel the pending wait; otherwise the second that follows would bring the tooltip up
    // with no pointer on the target.
    tooltip.onExit();
    clock.advance(1s);
    QCOMPARE(inserts.count(), 0);

    tooltip.onEnter();
    clock.advance(99ms);
    QCOMPARE(inserts.count(), 0);
    clock.advance(1ms);
    QCOMPARE(inserts.count(), 1);
    // Covers the whole 400 ms fade, so that leaving later starts from the fully shown state.
    clock.advance(450ms);
    QCOMPARE(tooltip.controller()->value(), 1.0);

    // Back in while fading out: forwards from where it is, no wait, no removal.
    tooltip.onExit();
    clock.advance(100ms);
    const qreal fading = tooltip.controller()->value();
    QVERIFY(fading > 0 && fading < 1);
    tooltip.onEnter();
    // The value right after re-entry equals the one just before it: the run turns round in place
    // and does not restart from 0.
    QCOMPARE(tooltip.controller()->value(), fading);
    QCOMPARE(tooltip.controller()->status(), AnimationController::Status::Forward);
    clock.advance(450ms);
    QCOMPARE(tooltip.controller()->value(), 1.0);
    QCOMPARE(removes.count(), 0);
    QCOMPARE(inserts.count(), 1);

    // The host turns it off while shown: it animates out and goes.
    tooltip.setEnabled(false);
    clock.advance(450ms);
    QCOMPARE(removes.count(), 1);
    QVERIFY(!tooltip.inOverlay());
    // On again while the pointer still rests there: shows after the wait, no new entry event.
    tooltip.setEnabled(true);
    QCOMPARE(inserts.count(), 1);
    // There was no second onEnter(). The tooltip remembers that the pointer is inside and serves
    // the full 100 ms wait again.
    clock.advance(100ms);
    QCOMPARE(inserts.count(), 2);

    // With a zero wait it still waits for the next turn of the event loop.
    tooltip.onExit();
    clock.advance(450ms);
    QCOMPARE(removes.count(), 2);
    tooltip.setWaitDuration(0);
    tooltip.onEnter();
    QCOMPARE(inserts.count(), 2);
    // No time passes, but the call lets a due zero-length timer fire. Until then onEnter() has not
    // requested an entry.
    clock.advance(0ms);
    QCOMPARE(inserts.count(), 3);

    // No overlay encloses the target: nothing is shown.
    tooltip.onExit();
    clock.advance(450ms);
    QCOMPARE(removes.count(), 3);
    tooltip.setOverlayAvailable(false);
    tooltip.onEnter();
    clock.advance(1s);
    QCOMPARE(inserts.count(), 3);
}

// Runs in real time with the default wait and fade, hence the polling checks. The flipped layout
// belongs to a single showing and must not carry over to the next one.
void TestWidgetStates::tooltipFlipsToTheRight()
{
    AlignedTooltipState tooltip;
    // Anchors are fractions of each box: the bottom centre of the tooltip sits on the top centre
    // of the target, moved 3 px right and 8 px up.
    tooltip.setTargetAnchor({0.5, 0});
    tooltip.setFollowerAnchor({0.5, 1});
    tooltip.setOffset({3, -8});
    tooltip.onEnter();
    QTRY_VERIFY_WITH_TIMEOUT(tooltip.inOverlay(), 1000);
    // The host reports that the tooltip does not fit. Its top left corner then goes to the
    // target's top right corner, and the 8 px gap that pointed up now points right: (3, -8)
    // becomes (8, 0).
    tooltip.overflowed();
    QCOMPARE(tooltip.effectiveTargetAnchor(), QPointF(1, 0));
    QCOMPARE(tooltip.effectiveFollowerAnchor(), QPointF(0, 0));
    QCOMPARE(tooltip.effectiveOffset(), QPointF(8, 0));  // the horizontal offset is dropped
    // The next showing starts unflipped again.
    tooltip.onExit();
    QTRY_VERIFY_WITH_TIMEOUT(!tooltip.inOverlay(), 1000);
    tooltip.onEnter();
    QTRY_VERIFY_WITH_TIMEOUT(tooltip.inOverlay(), 1000);
    QVERIFY(!tooltip.flipped());
    QCOMPARE(tooltip.effectiveOffset(), QPointF(3, -8));
}

// Focus runs through two timers in a row: the veil shows for the highlight duration, here 400 ms,
// and 300 ms after it goes the well asks for the focus to be released, 700 ms in all.
void TestWidgetStates::inkWellVeilAndFocusTiming()
{
    TestClock clock;
    AutoUnfocusInkWellState well;
    well.setFocusHighlightDuration(400);
    QSignalSpy releases(&well, &AutoUnfocusInkWellState::releaseFocus);
    // Plays the host that gives up focus on request, so setHasFocus(false) arrives while the
    // signal is still being emitted.
    connect(&well, &AutoUnfocusInkWellState::releaseFocus, [&] { well.setHasFocus(false); });

    well.setHasFocus(true);
    clock.advance(399ms);
    QVERIFY(well.showVeil());
    clock.advance(1ms);
    QVERIFY(!well.showVeil());
    clock.advance(299ms);
    QCOMPARE(releases.count(), 0);
    clock.advance(1ms);
    QCOMPARE(releases.count(), 1);  // 300 ms after the veil went
    QVERIFY(!well.hasFocus());

    // Focus leaves and comes back within those 300 ms: veil again, focus kept for another round.
    well.setHasFocus(true);
    clock.advance(400ms);
    QVERIFY(!well.showVeil());
    well.setHasFocus(false);
    well.setHasFocus(true);
    QVERIFY(well.showVeil());
    // The release timer of the previous round was due within 300 ms. With the count still at 1
    // after 320 ms, losing focus must have cancelled it, and the new round is still in its veil
    // phase.
    clock.advance(320ms);
    QCOMPARE(releases.count(), 1);
    QVERIFY(well.hasFocus());

    // A tap ends it at once.
    well.tap();
    // Checked without advancing the clock: the tap itself drops the veil and requests the release,
    // skipping both timers.
    QVERIFY(!well.showVeil());
    QCOMPARE(releases.count(), 2);

    // Gone while a timer is pending: nothing fires.
    auto doomed = std::make_unique<AutoUnfocusInkWellState>();
    doomed->setFocusHighlightDuration(50);
    QSignalSpy doomedReleases(doomed.get(), &AutoUnfocusInkWellState::releaseFocus);
    doomed->setHasFocus(true);
    clock.advance(80ms);
    QVERIFY(!doomed->showVeil());
    // At 80 ms the veil timer has run and the release is due at 50 + 300 = 350 ms, so the object
    // is destroyed with 270 ms left on it.
    doomed.reset();
    clock.advance(1s);
}

// Content lies above when the position is past the minimum and below when it is short of the
// maximum, so equal values at either end clear the flag on that side.
void TestWidgetStates::scrollFadeFlags_data()
{
    QTest::addColumn<qreal>("position");
    QTest::addColumn<qreal>("minimum");
    QTest::addColumn<qreal>("maximum");
    QTest::addColumn<bool>("vertical");
    QTest::addColumn<bool>("above");
    QTest::addColumn<bool>("below");
    QTest::newRow("shorter than the view") << 0.0 << 0.0 << 0.0 << true << false << false;
    QTest::newRow("at the top") << 0.0 << 0.0 << 500.0 << true << false << true;
    QTest::newRow("in the middle") << 250.0 << 0.0 << 500.0 << true << true << true;
    QTest::newRow("at the bottom") << 500.0 << 0.0 << 500.0 << true << true << false;
    // -40 is below the minimum, which must not count as content above.
    QTest::newRow("overscrolled past the top") << -40.0 << 0.0 << 500.0 << true << false << true;
    QTest::newRow("horizontal list ignored") << 250.0 << 0.0 << 500.0 << false << false << false;
}

void TestWidgetStates::scrollFadeFlags()
{
    QFETCH(qreal, position);
    QFETCH(qreal, minimum);
    QFETCH(qreal, maximum);
    QFETCH(bool, vertical);
    QFETCH(bool, above);
    QFETCH(bool, below);
    ScrollFadeContainerState fade;
    QSignalSpy changes(&fade, &ScrollFadeContainerState::flagsChanged);
    // The spy and the first check bracket this call: the new flags are held back until the event
    // loop runs, so a read straight after it still gives the old ones.
    fade.updateScrollState(position, minimum, maximum, vertical);
    QCOMPARE(fade.contentAbove(), false);  // applied after the frame, not at once
    QCoreApplication::processEvents();
    QCOMPARE(fade.contentAbove(), above);
    QCOMPARE(fade.contentBelow(), below);
    // Scrolling within the same state changes nothing.
    const int count = int(changes.count());
    if (vertical && maximum > 0)
        fade.updateScrollState(position + (below ? 1 : -1) * (above && below ? 10 : 0), minimum, maximum);
    // Only the row in the middle really moves, from 250 to 260. The rows at an end repeat their
    // position, because a step there could change a flag.
    QCoreApplication::processEvents();
    QCOMPARE(changes.count(), count);
}

// Builds the field from QML because patterns, validators and formatters are given as QML bindings.
// The text is pasted between the braces, so several bindings need semicolons or line breaks
// between them. The caller owns the field; null means that creation failed and the errors were
// printed.
std::unique_ptr<FormTextFieldState> TestWidgetStates::makeField(const QByteArray &bindings)
{
    QQmlComponent component(&m_engine);
    component.setData("import Corvalen\nFormTextFieldState {" + bindings + "}", QUrl("qrc:/field.qml"));
    std::unique_ptr<FormTextFieldState> field(qobject_cast<FormTextFieldState *>(component.create()));
    if (!field)
        qWarning() << component.errorString();
    return field;
}

void TestWidgetStates::formFieldValidity_data()
{
    QTest::addColumn<QByteArray>("rules");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<int>("mark");
    // The marks travel through the table as plain ints, which a test column takes without
    // registering the enum as a metatype.
    const int none = int(FormTextFieldState::Mark::None);
    const int tick = int(FormTextFieldState::Mark::Valid);
    const int cross = int(FormTextFieldState::Mark::Invalid);
    QTest::newRow("no rules: non-empty, no mark") << QByteArray() << "a" << true << none;
    QTest::newRow("no rules: empty") << QByteArray() << "" << false << none;
    // "abc1" passes because the digit is found at the end; a full match of [0-9] would fail.
    QTest::newRow("pattern is a search") << QByteArray("pattern: \"[0-9]\"") << "abc1" << true << tick;
    // ABCD123 has seven characters where the anchored pattern wants exactly eight.
    QTest::newRow("anchored pattern") << QByteArray("pattern: \"^[A-Z0-9]{8}$\"") << "ABCD123" << false << cross;
    // The raw C++ string passes both backslashes on, and the QML string literal then reduces them
    // to the single one the expression needs.
    QTest::newRow("look-ahead and \\d") << QByteArray(R"(pattern: "^(?=.*\\d)(?=.*\\W).{8,}$")") << "abcdefg1!" << true << tick;
    QTest::newRow("case-sensitive") << QByteArray("pattern: \"^[a-z]+$\"") << "ABC" << false << cross;
    // The pattern alone would reject "abc". The validator accepts its length of 3, and its answer
    // is the one that counts.
    QTest::newRow("validator wins over pattern") << QByteArray("pattern: \"^x$\"; validator: (t) => t.length > 2") << "abc" << true << tick;
    QTest::newRow("empty text shows no mark") << QByteArray("pattern: \"^$\"") << "" << true << none;
}

void TestWidgetStates::formFieldValidity()
{
    QFETCH(QByteArray, rules);
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(int, mark);
    TextController controller;
    const auto field = makeField(rules);
    QVERIFY(field);
    // The spy is attached before the controller, so a report made while connecting would be caught
    // by the next check.
    QSignalSpy reports(field.get(), &FormTextFieldState::validityChanged);
    field->setController(&controller);
    QCOMPARE(reports.count(), 0);  // nothing at creation
    controller.setText(text);
    // Setting an empty text need not count as a change, so the selection is moved instead; the
    // field reports its validity on that too.
    if (text.isEmpty())
        controller.setSelection(0, 0), controller.setSelection(0, 1);
    QVERIFY(reports.count() >= 1);
    QCOMPARE(reports.last().at(0).toBool(), valid);
    QCOMPARE(int(field->mark()), mark);
}

void TestWidgetStates::formFieldFormatsThenCaps_data()
{
    QTest::addColumn<QByteArray>("rules");
    QTest::addColumn<QString>("edited");
    QTest::addColumn<QString>("shown");
    // Traced for the first row: "ab-12 cd34x" is filtered to "ab12cd34x", turned into upper case
    // and cut to "AB12CD34". Capping first would keep "ab-12 cd" and lose the end of the code.
    const QByteArray inviteCode = R"(maxLength: 8
        inputFormatters: [AllowedCharactersFormatter { pattern: "[a-zA-Z0-9]" }, UpperCaseFormatter {}])";
    // What the formatters drop does not count towards the cap, so a pasted code keeps its end.
    QTest::newRow("invite code pasted with separators") << inviteCode << "ab-12 cd34x" << "AB12CD34";
    // The filter has to run before the upper-casing: the upper case of the last letter can be
    // written SS, which the pattern would let through.
    QTest::newRow("letters beyond ASCII are dropped") << inviteCode << QString::fromUtf8("äb1ß") << "B1";
    QTest::newRow("a blank is dropped where it stands") << inviteCode << "a b" << "AB";
    QTest::newRow("cap alone") << QByteArray("maxLength: 4") << "abcdef" << "abcd";
    QTest::newRow("no cap, no formatters") << QByteArray() << "a-b c" << "a-b c";
}

void TestWidgetStates::formFieldFormatsThenCaps()
{
    QFETCH(QByteArray, rules);
    QFETCH(QString, edited);
    QFETCH(QString, shown);
    const auto field = makeField(rules);
    QVERIFY(field);
    QCOMPARE(field->formatted(edited), shown);
}

// The field takes over the text of a controller that is already filled, and the eye shows only
// while there is text to reveal. Visibility toggled by the user lasts until obscureText really
// changes.
void TestWidgetStates::formFieldReportsEveryChangeAndKeepsShownPassword()
{
    TextController controller;
    controller.setText("secret");
    const auto field = makeField("obscureText: true; pattern: \"^.{8,}$\"");
    QVERIFY(field);
    field->setController(&controller);
    QCOMPARE(field->text(), QStringLiteral("secret"));
    QVERIFY(field->showsEye());
    QSignalSpy reports(field.get(), &FormTextFieldState::validityChanged);
    // "secret" has six characters and the pattern wants eight, so both reports carry false. They
    // follow each controller change, not only a change of the flag.
    controller.setSelection(2, 2);  // moving the cursor reports again, with the same flag
    controller.setSelection(3, 3);
    QCOMPARE(reports.count(), 2);
    QCOMPARE(reports.at(1).at(0).toBool(), false);

    QVERIFY(field->obscured());
    field->toggleObscured();
    field->setObscureText(true);  // a rebuild with the same configuration keeps it shown
    QVERIFY(!field->obscured());
    field->setObscureText(false);
    field->setObscureText(true);  // a changed obscureText hides it again
    QVERIFY(field->obscured());

    // Another controller: the old one is no longer heard, the new text is taken.
    TextController other;
    other.setText("");
    field->setController(&other);
    QVERIFY(!field->showsEye());
    // Eight characters would satisfy the pattern and add a report if the field still listened. The
    // unchanged count also shows that swapping controllers reports nothing.
    controller.setText("ignored!");
    QCOMPARE(reports.count(), 2);
}

// No TestClock here: a real 50 ms animation runs in the event loop, and the spies wait for its
// end.
void TestWidgetStates::animationControllerTurnsBackFromRest()
{
    AnimationController controller;
    controller.setDuration(50);
    QSignalSpy completed(&controller, &AnimationController::completed);
    controller.forward();
    QVERIFY(completed.wait());
    QCOMPARE(controller.value(), 1.0);
    // Every value of the run back lies between where it starts and where it ends, in order.
    QList<qreal> seen;
    connect(&controller, &AnimationController::valueChanged, this, [&] { seen.append(controller.value()); });
    controller.reverse();
    // Guards the first step of the run back: the value must start near 1 and not drop to the end
    // at once.
    QVERIFY(controller.value() > 0.5);
    QSignalSpy dismissed(&controller, &AnimationController::dismissed);
    QVERIFY(dismissed.wait());
    QVERIFY(!seen.isEmpty());
    QCOMPARE(seen.last(), 0.0);
    // Sorted when read backwards means that the values never rise on the way down; equal
    // neighbours are allowed.
    QVERIFY(std::is_sorted(seen.crbegin(), seen.crend()));
}

void TestWidgetStates::fireIconPop()
{
    AnimationController controller;
    // The controller becomes the parent and deletes the animation, so the raw pointer must not be
    // deleted here.
    AnimatedFireIconScale *pop = AnimatedFireIconScale::createScaleAnimation(&controller, 1.2);
    QCOMPARE(pop->parent(), &controller);
    QCOMPARE(pop->value(), 1.0);
    controller.setValue(0.5);
    QCOMPARE(pop->value(), 1.2);
    controller.setValue(1);
    QCOMPARE(pop->value(), 1.0);
    // A straight line from 1 to 1.2 would give exactly 1.1 at a quarter and at three quarters, so
    // anything above it proves the easing on that half.
    QVERIFY(AnimatedFireIconScale::scaleAt(0.25, 1.2) > 1.1);  // ease-out: most of the rise early
    QVERIFY(AnimatedFireIconScale::scaleAt(0.75, 1.2) > 1.1);  // ease-in: the fall comes late
}

// While the overlay is hidden, a change of the loading flag is held back and applied at the next
// showing. The value set before componentComplete() is the exception and counts at once, although
// nothing is shown yet.
void TestWidgetStates::confirmationOverlayFreezesLoadingWhileHidden()
{
    ConfirmationOverlayState overlay;
    overlay.classBegin();
    overlay.setLoading(true);
    overlay.componentComplete();
    QVERIFY(overlay.isLoading());
    overlay.setShowing(true);
    QCOMPARE(overlay.showCount(), 1);
    overlay.setShowing(false);
    overlay.setLoading(false);
    QVERIFY(overlay.isLoading());  // the fading card keeps its spinner
    overlay.setShowing(true);
    QVERIFY(!overlay.isLoading());
    QCOMPARE(overlay.showCount(), 2);  // a fresh card
}

void TestWidgetStates::confirmationQuestionIsEscaped()
{
    // The name in the middle is user text inside rich text, so its markup must appear literally.
    // Each character is escaped once: "<" becomes "&lt;" and not "&amp;lt;". With no name, the
    // span is left out altogether.
    QCOMPARE(ConfirmationText::question("Delete ", "<b>A&B</b>", "?"),
             QStringLiteral("Delete <span style=\"font-weight:325\">&lt;b&gt;A&amp;B&lt;/b&gt;</span>?"));
    QCOMPARE(ConfirmationText::question("Only this", QString(), QString()), QStringLiteral("Only this"));
}

void TestWidgetStates::shimmerTransformTurnsThenSlides()
{
    const QRectF box(10, 20, 100, 40);
    // The centre (60, 40) must end at (60 - 150, 40) = (-90, 40). If the slide came before the
    // turn, the centre would be turned as well and end about 65 px off in y.
    const QTransform transform = GradientBox::slidingTransform(box, 0.45, -1.5);
    // The centre stays on the turn and then moves by 1.5 widths to the left.
    const QPointF centre = transform.map(box.center());
    QVERIFY(std::abs(centre.x() - (box.center().x() - 150)) < 1e-9);
    QVERIFY(std::abs(centre.y() - box.center().y()) < 1e-9);
    // A point to the right of the centre turns clockwise on screen (y grows).
    const QPointF right = GradientBox::slidingTransform(box, 0.45, 0).map(box.center() + QPointF(10, 0));
    // With no slide, the point 10 px to the right moves down by 10 * sin(0.45), about 4.35 px; a
    // turn the other way would move it up.
    QVERIFY(std::abs(right.y() - (box.center().y() + 10 * std::sin(0.45))) < 1e-9);
}

// Supplies the application object whose event loop the processEvents() calls, the polling checks
// and the spy waits depend on.
QTEST_MAIN(TestWidgetStates)
#include "tst_widget_states.moc"
