/*
 * Checks how window values stored as optional strings become the size, position, zoom and flags a
 * window starts with, given the screens' rectangles. Qt Test runs `values` and `zoom` once for
 * each row of the matching `_data` table. The column names there must match those given to QFETCH
 * and QTEST, which look them up at run time. Screens are passed in as plain rectangles, so no row
 * depends on the machine's monitors.
 */
#include <QtTest>

#include "core/startup/services/startup_window_values.h"

// Lets QTest carry the struct as a column type; it has to stand at global scope, outside the
// namespace below.
Q_DECLARE_METATYPE(StoredWindowValues)

namespace {
const QList<QRectF> kOneScreen{QRectF(0, 0, 1920, 1050)};
std::optional<QString> none() { return std::nullopt; }
} // namespace

class TestStartupWindowValues : public QObject
{
    Q_OBJECT
private slots:
    void values_data()
    {
        QTest::addColumn<StoredWindowValues>("stored");
        QTest::addColumn<QSizeF>("size");
        QTest::addColumn<bool>("hasPosition");
        QTest::addColumn<QPointF>("position");
        QTest::addColumn<bool>("maximized");
        QTest::addColumn<bool>("centre");

        QTest::newRow("nothing stored") << StoredWindowValues{} << QSizeF(1280, 720) << false << QPointF() << false << true;
        // The size stands or falls as a pair: 1279 is one short of 1280, so the usable height of
        // 800 is dropped too and 1280 x 720 results.
        QTest::newRow("1279 wide is too small")
            << StoredWindowValues{none(), none(), "1279.0", "800.0", none(), none()} << QSizeF(1280, 720) << false << QPointF() << false << true;
        QTest::newRow("saved size") << StoredWindowValues{none(), none(), "1400.0", "900.5", none(), none()}
                                    << QSizeF(1400, 900.5) << false << QPointF() << false << true;
        QTest::newRow("height that is not a number")
            << StoredWindowValues{none(), none(), "1400.0", "tall", none(), none()} << QSizeF(1280, 720) << false << QPointF() << false << true;
        QTest::newRow("only x stored") << StoredWindowValues{"100.0", none(), none(), none(), none(), none()}
                                       << QSizeF(1280, 720) << false << QPointF() << false << true;
        // Unlike a missing x, an unreadable one still makes a position: "abc" gives 0, and (0, 10)
        // lies on the screen.
        QTest::newRow("x that is not a number counts 0")
            << StoredWindowValues{"abc", "10.0", none(), none(), none(), none()} << QSizeF(1280, 720) << true << QPointF(0, 10) << false << false;
        QTest::newRow("maximized with a position")
            << StoredWindowValues{"100.0", "50.0", "1300.0", "750.0", none(), "true"} << QSizeF(1300, 750) << true << QPointF(100, 50) << true << false;
        // The one row where `hasPosition` and `centre` are both false: maximized alone rules out
        // centring.
        QTest::newRow("maximized without a position is not centred")
            << StoredWindowValues{none(), none(), none(), none(), none(), "true"} << QSizeF(1280, 720) << false << QPointF() << true << false;
        QTest::newRow("True is not true") << StoredWindowValues{none(), none(), none(), none(), none(), "True"}
                                          << QSizeF(1280, 720) << false << QPointF() << false << true;
        QTest::newRow("position on an unplugged screen is centred")
            << StoredWindowValues{"3000.0", "200.0", none(), none(), none(), none()} << QSizeF(1280, 720) << false << QPointF() << false << true;
        // From x 1900 only 20 px of the window's 1280 reach the screen, which ends at 1920.
        QTest::newRow("only a sliver on screen is centred")
            << StoredWindowValues{"1900.0", "10.0", none(), none(), none(), none()} << QSizeF(1280, 720) << false << QPointF() << false << true;
        // Here 920 px of the width stay visible, and the position is kept as stored, with -5 not
        // moved to 0.
        QTest::newRow("partly off screen but reachable")
            << StoredWindowValues{"1000.0", "-5.0", none(), none(), none(), none()} << QSizeF(1280, 720) << true << QPointF(1000, -5) << false << false;
    }

    void values()
    {
        QFETCH(StoredWindowValues, stored);
        const StartupWindowValues values = StartupWindowValues::from(stored, kOneScreen);
        QTEST(values.size, "size");
        QTEST(values.position.has_value(), "hasPosition");
        // Rows without a position hold a placeholder QPointF() that is never compared.
        if (values.position)
            QTEST(*values.position, "position");
        QTEST(values.maximized, "maximized");
        QTEST(values.centre, "centre");
    }

    void secondScreenKeepsPosition()
    {
        // The second screen spans x 1920 to 4480, so the x of 3000 that is centred with one screen
        // is kept here.
        const QList<QRectF> twoScreens{QRectF(0, 0, 1920, 1050), QRectF(1920, 0, 2560, 1400)};
        const StoredWindowValues stored{"3000.0", "200.0", none(), none(), none(), none()};
        QCOMPARE(StartupWindowValues::from(stored, twoScreens).position, QPointF(3000, 200));
    }

    void zoom_data()
    {
        QTest::addColumn<std::optional<QString>>("stored");
        QTest::addColumn<double>("zoom");
        QTest::newRow("missing") << none() << 1.0;
        QTest::newRow("2.0 is clamped") << std::optional<QString>("2.0") << 1.5;
        QTest::newRow("0.5 is clamped") << std::optional<QString>("0.5") << 0.7;
        QTest::newRow("1.2000000000000002 kept") << std::optional<QString>("1.2000000000000002") << 1.2000000000000002;
        QTest::newRow("junk") << std::optional<QString>("zoomed") << 1.0;
        QTest::newRow("nan") << std::optional<QString>("nan") << 1.0;
        QTest::newRow("inf") << std::optional<QString>("inf") << 1.0;
    }

    void zoom()
    {
        QFETCH(std::optional<QString>, stored);
        StoredWindowValues values;
        // The other fields stay empty, so zoom is read without a stored size or position.
        values.zoom = stored;
        QTEST(StartupWindowValues::from(values, kOneScreen).zoom, "zoom");
    }
};

QTEST_GUILESS_MAIN(TestStartupWindowValues)
#include "tst_startup_window_values.moc"
