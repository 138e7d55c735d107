/*
 * Turns media context strings into tabs and back, and pins the tab order, with no window or
 * service. The data rows feed fromMediaContext, where -1 stands for no tab, so one integer column
 * covers hits and misses alike: "server-image" expects 1, "Server-Video" expects -1.
 */
#include <QTest>

#include "features/dashboard/models/server_media_tab.h"

class TestServerMediaTab : public QObject
{
    Q_OBJECT
private slots:
    void fromMediaContext_data();
    void fromMediaContext();
    void orderAndNames();
};

void TestServerMediaTab::fromMediaContext_data()
{
    QTest::addColumn<QString>("context");
    QTest::addColumn<int>("index"); // -1: none
    QTest::newRow("videos") << "server-video" << 0;
    QTest::newRow("images") << "server-image" << 1;
    QTest::newRow("audio") << "server-audio" << 2;
    QTest::newRow("letter case differs") << "Server-Video" << -1;
    QTest::newRow("banner is no tab") << "server-banner" << -1;
    QTest::newRow("empty") << "" << -1;
}

void TestServerMediaTab::fromMediaContext()
{
    QFETCH(QString, context);
    QFETCH(int, index);
    const auto tab = ServerMediaTab::fromMediaContext(context);
    QCOMPARE(tab ? tab->index() : -1, index);
    // A miss has no tab to ask; a hit must give back the very text it came from.
    if (tab)
        QCOMPARE(tab->mediaContext(), context);
}

void TestServerMediaTab::orderAndNames()
{
    const auto all = ServerMediaTab::all();
    QCOMPARE(all[0], ServerMediaTab(ServerMediaTab::videos));
    QCOMPARE(all[2].toString(), QStringLiteral("ServerMediaTab.audio"));
    QCOMPARE(ServerMediaTab(), ServerMediaTab(ServerMediaTab::videos));
}

QTEST_GUILESS_MAIN(TestServerMediaTab)
#include "tst_server_media_tab.moc"
