#include <QTest>

#include "shared/utils/open_menus.h"

// Pop-ups that behave as the real ones do: their close action removes their own entry.
class TestOpenMenus : public QObject
{
    Q_OBJECT
private slots:
    void cleanup();
    void dismissAllClosesInOpeningOrder();
    void registeringTwiceKeepsOneEntryInPlace();
    void closeActionsMayChangeTheRegistry();
    void nothingRegistered();

private:
    void open(int menu)
    {
        OpenMenus::add(&m_menus[menu], [this, menu] {
            m_closed << menu;
            OpenMenus::remove(&m_menus[menu]);
        });
    }

    int m_menus[3] = {};
    QList<int> m_closed;
};

void TestOpenMenus::cleanup()
{
    for (const int &menu : m_menus)
        OpenMenus::remove(&menu);
    m_closed.clear();
}

void TestOpenMenus::dismissAllClosesInOpeningOrder()
{
    open(1);
    open(0);
    open(2);
    OpenMenus::remove(&m_menus[2]);
    OpenMenus::dismissAll();
    QCOMPARE(m_closed, QList<int>({1, 0}));
    QCOMPARE(OpenMenus::count(), 0);
}

void TestOpenMenus::registeringTwiceKeepsOneEntryInPlace()
{
    open(0);
    open(1);
    open(0);
    QCOMPARE(OpenMenus::count(), 2);
    OpenMenus::dismissAll();
    QCOMPARE(m_closed, QList<int>({0, 1}));
}

void TestOpenMenus::closeActionsMayChangeTheRegistry()
{
    // The first close also closes the second menu and opens the third: the round still closes
    // the second once, and the third, opened during the round, stays open.
    OpenMenus::add(&m_menus[0], [this] {
        m_closed << 0;
        OpenMenus::remove(&m_menus[0]);
        OpenMenus::remove(&m_menus[1]);
        open(2);
    });
    open(1);
    OpenMenus::dismissAll();
    QCOMPARE(m_closed, QList<int>({0, 1}));
    QCOMPARE(OpenMenus::count(), 1);
    OpenMenus::dismissAll();
    QCOMPARE(m_closed, QList<int>({0, 1, 2}));
}

void TestOpenMenus::nothingRegistered()
{
    OpenMenus::dismissAll();
    QCOMPARE(OpenMenus::count(), 0);
    OpenMenus::remove(&m_menus[0]);
    QVERIFY(m_closed.isEmpty());
}

QTEST_APPLESS_MAIN(TestOpenMenus)

#include "tst_open_menus.moc"
