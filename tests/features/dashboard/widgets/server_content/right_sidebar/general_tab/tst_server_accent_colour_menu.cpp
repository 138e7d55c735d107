/*
 * Tests the accent colour picker at two levels. The table-driven tests build a
 * ServerAccentColourMenuState of their own and call it directly, while the others send real key
 * and mouse events to the picker in a window and read the state object behind it. A fresh window
 * is created before each test or table row and destroyed after it, so no colour carries over.
 * Signal spies on preview, save and reset count what the host would be told, which matters as much
 * here as the colour reached.
 */
#include <QClipboard>
#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickView>
#include <QSignalSpy>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

#include <memory>

#include "features/dashboard/widgets/server_content/right_sidebar/general_tab/server_accent_colour_menu_state.h"
#include "shared/services/app_services.h"
#include "shared/services/early_key_dispatcher.h"
#include "shared/widgets/eyedropper/eyedropper_overlay.h"
#include "support/qml_view.h"
#include "support/scene_points.h"
#include "support/visual_tree.h"

// The QML module is linked statically, so its plugin has to be named here for the engine to find
// the types used in the scene.
Q_IMPORT_QML_PLUGIN(CorvalenPlugin)

namespace {

// The picker inside the capture boundary, beside a red block the eyedropper can pick.
const QByteArray kScene = R"(
Item {
    width: 600; height: 400
    Rectangle { anchors.fill: parent; color: "#0E0E10" }
    AppRepaintBoundary {
        anchors.fill: parent
        Rectangle { objectName: "redBlock"; x: 400; y: 50; width: 100; height: 100; color: "#FF0000" }
        ServerAccentColourMenu {
            objectName: "menu"
            x: 20; y: 20
            accentColour: "#abcdef"
        }
    }
})";

} // namespace

// The accent colour picker: its HSV arithmetic in doubles, the hue rules of typed and picked
// colours, the field's filtering and the save and reset rules, the pointer at and past the
// edges, and the eyedropper's pick.
class TestServerAccentColourMenu : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls this before each test function and each table row, including those that use no
    // window.
    void init();
    void cleanup();

    void hsvToHex_data();
    void hsvToHex();
    void hueAfterAColour_data();
    void hueAfterAColour();
    void savedColourDecidesSaveAndReset_data();
    void savedColourDecidesSaveAndReset();
    void typedAndPastedHex();
    void pointerAtAndPastTheEdges();
    void resetAfterChangesPreviewsTheSavedColourOnce();
    void eyedropperPicksTheRedUnderThePointer();

private:
    // Searches anew on each call, because the items are replaced together with the view.
    QQuickItem *find(const QString &name) const { return findItemBelow(m_view->contentItem(), name); }
    // Hands out the very object the QML item works with, so a test sees what the events did and
    // not a copy.
    ServerAccentColourMenuState *picker() const
    {
        return find(QStringLiteral("menu"))->property("pickerState").value<ServerAccentColourMenuState *>();
    }
    QString fieldText() const { return find(QStringLiteral("hexField"))->property("text").toString(); }
    void type(const QString &text);
    void paste(const QString &text);
    void pressAt(const QString &name, QPointF at);
    void dragTo(const QString &name, QPointF at);

    // Declared before m_view, so that it is destroyed after the view.
    AppServices m_services;
    std::unique_ptr<QQuickView> m_view;
};

void TestServerAccentColourMenu::init()
{
    m_view = createQmlView(kScene);
    QVERIFY(m_view);
    // The dispatcher is shared by the process and does not belong to a view, so each new window
    // has to be handed to it.
    EarlyKeyDispatcher::instance().install(m_view.get());
    m_view->show();
    m_view->requestActivate();
    // Key clicks reach the focused field only once the window is active.
    QVERIFY(QTest::qWaitForWindowActive(m_view.get()));
}

void TestServerAccentColourMenu::cleanup()
{
    m_view.reset();
    // Whether an eyedropper is open is known to the class, not to one view, so the next test must
    // not start before it has ended.
    QTRY_VERIFY(!EyedropperOverlay::isActive());
    EarlyKeyDispatcher::instance().install(nullptr);
}

// Sends one key click per character, so the field filters them one by one as it would for a user.
// The old text is selected and deleted first. Characters pass through toLatin1, so the text must
// be Latin-1.
void TestServerAccentColourMenu::type(const QString &text)
{
    QQuickItem *field = find(QStringLiteral("hexField"));
    field->forceActiveFocus();
    QMetaObject::invokeMethod(field, "selectAll");
    QTest::keyClick(m_view.get(), Qt::Key_Backspace);
    for (const QChar c : text)
        QTest::keyClick(m_view.get(), c.toLatin1());
}

// Gives the field the whole text in one edit, unlike type(), with the old text still selected so
// that it is replaced.
void TestServerAccentColourMenu::paste(const QString &text)
{
    QGuiApplication::clipboard()->setText(text);
    QQuickItem *field = find(QStringLiteral("hexField"));
    field->forceActiveFocus();
    QMetaObject::invokeMethod(field, "selectAll");
    QTest::keyClick(m_view.get(), Qt::Key_V, Qt::ControlModifier);
}

// Takes a point in the item's own coordinates and releases where it pressed, so the colour changes
// through the press and no drag is involved.
void TestServerAccentColourMenu::pressAt(const QString &name, QPointF at)
{
    QTest::mousePress(m_view.get(), Qt::LeftButton, {}, find(name)->mapToScene(at).toPoint());
    QTest::mouseRelease(m_view.get(), Qt::LeftButton, {}, find(name)->mapToScene(at).toPoint());
}

// Starts at the item's centre so that the item takes hold of the mouse; the later points may then
// lie outside it and are still delivered to it.
void TestServerAccentColourMenu::dragTo(const QString &name, QPointF at)
{
    QQuickItem *item = find(name);
    const QPoint start = centreOf(item);
    const QPoint end = item->mapToScene(at).toPoint();
    QTest::mousePress(m_view.get(), Qt::LeftButton, {}, start);
    // Moves by quarters of the way: for a distance of 200 the offsets are 50, 100, 150 and 200, so
    // the last move is exactly at the end point.
    for (int i = 1; i <= 4; ++i)
        QTest::mouseMove(m_view.get(), start + (end - start) * i / 4);
    QTest::mouseRelease(m_view.get(), Qt::LeftButton, {}, end);
}

void TestServerAccentColourMenu::hsvToHex_data()
{
    QTest::addColumn<double>("hue");
    QTest::addColumn<double>("saturation");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("hex");
    // Half of 255 is 127.5, which becomes 128 or 0x80; cutting it off would give 7F.
    QTest::newRow("mid grey: a half step rounds up") << 0.0 << 0.0 << 0.5 << QStringLiteral("#808080");
    // The largest channel is 127.5, the smallest 63.75 and the middle one 95.625, which round to
    // 128, 64 and 96, or 80, 40 and 60 in hex.
    QTest::newRow("each channel to its nearest step") << 210.0 << 0.5 << 0.5 << QStringLiteral("#406080");
    // The hue range includes 360, which the slider yields at its right end, and it has to wrap to
    // the same red as 0.
    QTest::newRow("hue 360 is red") << 360.0 << 1.0 << 1.0 << QStringLiteral("#FF0000");
    QTest::newRow("pure hue at the square's top-right") << 120.0 << 1.0 << 1.0 << QStringLiteral("#00FF00");
    QTest::newRow("no value is black whatever the hue") << 300.0 << 1.0 << 0.0 << QStringLiteral("#000000");
}

void TestServerAccentColourMenu::hsvToHex()
{
    QFETCH(double, hue);
    QFETCH(double, saturation);
    QFETCH(double, value);
    QFETCH(QString, hex);
    QCOMPARE(ServerAccentColourMenuState::formatHexFromColor(HsvColour{hue, saturation, value}.toColour()), hex);
}

void TestServerAccentColourMenu::hueAfterAColour_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("picked");
    QTest::addColumn<double>("hue");
    // Black has no hue of its own. Typing it keeps the slider where it was, while a picked black
    // sets the hue to 0 like any other colour without one.
    QTest::newRow("typed black keeps the hue") << QStringLiteral("000000") << false << 200.0;
    QTest::newRow("typed grey moves it to 0") << QStringLiteral("808080") << false << 0.0;
    QTest::newRow("picked black takes it") << QStringLiteral("000000") << true << 0.0;
}

void TestServerAccentColourMenu::hueAfterAColour()
{
    QFETCH(QString, typed);
    QFETCH(bool, picked);
    QFETCH(double, hue);
    ServerAccentColourMenuState state;
    state.setAccentColour(QStringLiteral("#336699"));
    // Position 200 on a track 360 wide gives a hue of 200. #336699 has a hue of 210, so a kept 200
    // can only come from this pan.
    state.onSliderPan(200, 360);
    QCOMPARE(state.hue(), 200.0);
    // Typed text arrives without the #, as the field delivers it, while a pick arrives as a
    // QColor.
    if (picked)
        state.onColorSelected(QColor(QLatin1Char('#') + typed));
    else
        state.onHexChanged(typed);
    QCOMPARE(state.hue(), hue);
    QCOMPARE(state.inputtedHex(), QLatin1Char('#') + typed);
}

void TestServerAccentColourMenu::savedColourDecidesSaveAndReset_data()
{
    QTest::addColumn<QString>("saved");
    QTest::addColumn<QString>("picked");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<QString>("startsAt");
    QTest::newRow("lower case, the same colour: case is ignored") << QStringLiteral("#abcdef") << QStringLiteral("#ABCDEF") << false
                                                                  << QStringLiteral("#ABCDEF");
    // Save and reset compare texts and not colours, so a saved value without its # counts as
    // different from the same colour with it.
    QTest::newRow("held without #: the texts differ") << QStringLiteral("ABCDEF") << QStringLiteral("#ABCDEF") << true
                                                      << QStringLiteral("#ABCDEF");
    // Colour names are not accepted as saved values, though QColor knows this one. The picker
    // starts at white, and white still differs from the saved text, so both buttons are on.
    QTest::newRow("does not parse: white") << QStringLiteral("teal") << QStringLiteral("#FFFFFF") << true << QStringLiteral("#FFFFFF");
}

void TestServerAccentColourMenu::savedColourDecidesSaveAndReset()
{
    QFETCH(QString, saved);
    QFETCH(QString, picked);
    QFETCH(bool, enabled);
    QFETCH(QString, startsAt);
    ServerAccentColourMenuState state;
    QSignalSpy previews(&state, &ServerAccentColourMenuState::preview);
    state.setAccentColour(saved);
    QCOMPARE(state.inputtedHex(), startsAt);
    QCOMPARE(state.hexText(), startsAt.mid(1));
    // Taking over the saved colour is not a change by the user, so nothing is previewed.
    QVERIFY(previews.isEmpty());
    state.onColorSelected(QColor(picked));
    QCOMPARE(state.canSave(), enabled);
    QCOMPARE(state.canReset(), enabled);
    QSignalSpy saves(&state, &ServerAccentColourMenuState::save);
    state.pressSave();
    // pressSave checks canSave itself: a press while the colour equals the saved one emits
    // nothing.
    QCOMPARE(saves.size(), enabled ? 1 : 0);
    // While the host saves, the button is off.
    state.setIsSaving(true);
    QVERIFY(!state.canSave());
}

void TestServerAccentColourMenu::typedAndPastedHex()
{
    ServerAccentColourMenuState *state = picker();
    QSignalSpy previews(state, &ServerAccentColourMenuState::preview);
    QCOMPARE(fieldText(), QStringLiteral("ABCDEF"));
    QCOMPARE(state->inputtedHex(), QStringLiteral("#ABCDEF"));
    QVERIFY(!state->canSave());
    QVERIFY(!state->canReset());

    // Three digits are not read as short for six. The text counts as changed, so reset is
    // possible, but it can be neither saved nor previewed.
    type(QStringLiteral("abc"));
    QCOMPARE(state->inputtedHex(), QStringLiteral("#ABC"));
    QVERIFY(!state->isHexValid());
    QVERIFY(!state->canSave());
    QVERIFY(state->canReset());
    QVERIFY(previews.isEmpty());

    type(QStringLiteral("00ff00"));
    // Six key clicks give one preview, since the field was emptied first and the five shorter
    // texts are incomplete.
    QCOMPARE(previews.size(), 1);
    QCOMPARE(previews.last().first().toString(), QStringLiteral("#00FF00"));
    // The field keeps the case as typed; the preview and inputtedHex use upper case.
    QCOMPARE(fieldText(), QStringLiteral("00ff00"));
    QVERIFY(state->canSave());
    // A seventh character is not taken.
    QTest::keyClick(m_view.get(), 'a');
    QCOMPARE(fieldText(), QStringLiteral("00ff00"));

    paste(QStringLiteral("#12ab34"));
    // The # is filtered out before the length limit applies, so all six digits fit.
    QCOMPARE(fieldText(), QStringLiteral("12ab34"));
    QCOMPARE(previews.last().first().toString(), QStringLiteral("#12AB34"));
    const int before = int(previews.size());
    const double hue = state->hue();

    paste(QStringLiteral("red"));
    // The r is no hex digit and is dropped, while e and d stay. The rest is incomplete, so the
    // last preview and the hue remain.
    QCOMPARE(fieldText(), QStringLiteral("ed"));
    QCOMPARE(state->inputtedHex(), QStringLiteral("#ED"));
    QVERIFY(!state->isHexValid());
    QVERIFY(!state->canSave());
    QCOMPARE(previews.size(), before);
    QCOMPARE(state->hue(), hue);
}

void TestServerAccentColourMenu::pointerAtAndPastTheEdges()
{
    ServerAccentColourMenuState *state = picker();
    QQuickItem *square = find(QStringLiteral("colourSquare"));
    // Below the bottom edge: black, whatever the hue and saturation.
    dragTo(QStringLiteral("colourSquare"), QPointF(100, square->height() + 30));
    QCOMPARE(state->inputtedHex(), QStringLiteral("#000000"));
    // Past the top-right corner: the pure hue.
    dragTo(QStringLiteral("colourSquare"), QPointF(square->width() + 40, -30));
    QCOMPARE(state->saturation(), 1.0);
    QCOMPARE(state->value(), 1.0);
    // With saturation and value both at 1 the colour is the pure hue, whichever hue the slider
    // holds.
    QCOMPARE(state->inputtedHex(), ServerAccentColourMenuState::formatHexFromColor(state->hueColour()));
    // Past the slider's right end: hue 360, red.
    QQuickItem *slider = find(QStringLiteral("hueSlider"));
    dragTo(QStringLiteral("hueSlider"), QPointF(slider->width() + 50, 8));
    QCOMPARE(state->hue(), 360.0);
    QCOMPARE(state->inputtedHex(), QStringLiteral("#FF0000"));
    // The release came outside the slider and must end the drag all the same.
    QVERIFY(!state->isDraggingThumb());
    // The thumb stays inside the track; its centre marks the hue.
    QQuickItem *thumb = find(QStringLiteral("hueThumb"));
    QCOMPARE(thumb->x() + thumb->width() / 2, slider->width());
    // Past the left end: hue 0.
    dragTo(QStringLiteral("hueSlider"), QPointF(-50, 8));
    // Both ends of the track are red, but the hue keeps them apart as 0 and 360, so the thumb does
    // not jump from one to the other.
    QCOMPARE(state->hue(), 0.0);
}

void TestServerAccentColourMenu::resetAfterChangesPreviewsTheSavedColourOnce()
{
    ServerAccentColourMenuState *state = picker();
    QSignalSpy previews(state, &ServerAccentColourMenuState::preview);
    QSignalSpy resets(state, &ServerAccentColourMenuState::reset);
    pressAt(QStringLiteral("colourSquare"), QPointF(30, 30));
    pressAt(QStringLiteral("hueSlider"), QPointF(60, 8));
    type(QStringLiteral("123456"));
    // One preview for the press on the square, one for the press on the slider and one for the
    // completed six digits; releases and unfinished texts add none.
    QCOMPARE(previews.size(), 3);
    QVERIFY(find(QStringLiteral("resetButton"))->property("active").toBool());
    previews.clear();

    QTest::mouseClick(m_view.get(), Qt::LeftButton, {},
                      find(QStringLiteral("resetButton"))->mapToScene(QPointF(15, 15)).toPoint());
    QCOMPARE(resets.size(), 1);
    // Reset puts back hue, saturation, value and text at once, and the host must hear of that as
    // one change.
    QCOMPARE(previews.size(), 1);
    QCOMPARE(previews.first().first().toString(), QStringLiteral("#ABCDEF"));
    QCOMPARE(fieldText(), QStringLiteral("ABCDEF"));
    QVERIFY(!find(QStringLiteral("resetButton"))->property("active").toBool());
}

void TestServerAccentColourMenu::eyedropperPicksTheRedUnderThePointer()
{
    ServerAccentColourMenuState *state = picker();
    QSignalSpy previews(state, &ServerAccentColourMenuState::preview);
    QQuickItem *button = find(QStringLiteral("eyedropperButton"));
    const QPoint on = button->mapToScene(QPointF(15, 15)).toPoint();
    QTest::mousePress(m_view.get(), Qt::LeftButton, {}, on);
    // The eyedropper opens on the press, so the release is held back until it is up and must not
    // count as a pick.
    QTRY_VERIFY(EyedropperOverlay::isActive());
    QTest::mouseRelease(m_view.get(), Qt::LeftButton, {}, on);

    // Escape ends the eyedropper only: nothing picked, the picker as it was.
    QTest::keyClick(m_view.get(), Qt::Key_Escape);
    QTRY_VERIFY(!EyedropperOverlay::isActive());
    QVERIFY(previews.isEmpty());
    QCOMPARE(state->inputtedHex(), QStringLiteral("#ABCDEF"));

    // Opening it a second time also shows that Escape left the button usable.
    QTest::mousePress(m_view.get(), Qt::LeftButton, {}, on);
    QTRY_VERIFY(EyedropperOverlay::isActive());
    QTest::mouseRelease(m_view.get(), Qt::LeftButton, {}, on);
    const QPoint red = find(QStringLiteral("redBlock"))->mapToScene(QPointF(50, 50)).toPoint();
    // The pointer comes to the block in two moves, so the eyedropper has followed it there before
    // the click.
    QTest::mouseMove(m_view.get(), red - QPoint(1, 1));
    QTest::mouseMove(m_view.get(), red);
    QTest::mouseClick(m_view.get(), Qt::LeftButton, {}, red);
    // The pick reaches the picker some time after the click, so the count is polled.
    QTRY_COMPARE(previews.size(), 1);
    QCOMPARE(previews.first().first().toString(), QStringLiteral("#FF0000"));
    QCOMPARE(state->hexText(), QStringLiteral("FF0000"));
    QTRY_VERIFY(!EyedropperOverlay::isActive());
}

QTEST_MAIN(TestServerAccentColourMenu)
#include "tst_server_accent_colour_menu.moc"
