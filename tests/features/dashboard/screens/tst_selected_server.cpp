/*
 * Feeds a small item model to a SelectedServer and checks how it follows one id through it. The id
 * stays fixed while its row moves, changes or disappears, and each property is read again after
 * every step. The steps build on each other: rows removed early shift the indexes expected later.
 */
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTest>

#include "features/dashboard/screens/selected_server.h"

namespace {

// The numbers are the test's own; setItemRoleNames() below ties them to the role names.
enum Role { ServerIdRole = Qt::UserRole + 1, ServerNameRole, CreatorRole, BannerUrlRole, AccentColourRole, AccentColourHexRole };

// Derives the creator and banner from the id, so id "c" has creator "c-creator" and a mixed-up row
// shows at once. An invalid accent leaves the hex text empty as well.
QStandardItem *server(const QString &id, const QString &name, const QVariant &accent)
{
    auto *item = new QStandardItem;
    item->setData(id, ServerIdRole);
    item->setData(name, ServerNameRole);
    item->setData(id + QStringLiteral("-creator"), CreatorRole);
    item->setData(QStringLiteral("https://cdn.example/") + id + QStringLiteral(".png"), BannerUrlRole);
    item->setData(accent, AccentColourRole);
    item->setData(accent.isValid() ? accent.value<QColor>().name() : QString(), AccentColourHexRole);
    return item;
}

}  // namespace

// The selected server's row as the list changes, and the content area's fallbacks when the
// selected id is not listed.
class TestSelectedServer : public QObject
{
    Q_OBJECT
private slots:
    void followsTheListAndFallsBack();
};

void TestSelectedServer::followsTheListAndFallsBack()
{
    QStandardItemModel model;
    model.setItemRoleNames({{ServerIdRole, "serverId"}, {ServerNameRole, "serverName"}, {CreatorRole, "creator"},
                            {BannerUrlRole, "bannerUrl"}, {AccentColourRole, "accentColour"},
                            {AccentColourHexRole, "accentColourHex"}});
    model.appendRow(server(QStringLiteral("a"), QStringLiteral("Alpha"), QColor(Qt::red)));
    model.appendRow(server(QStringLiteral("b"), QStringLiteral("Beta"), QVariant()));
    model.appendRow(server(QStringLiteral("c"), QStringLiteral("Gamma"), QColor(Qt::blue)));

    SelectedServer selected;
    selected.setModel(&model);
    // With no id chosen yet, the text and the colour fall back to different values: white for the
    // text, an opaque dark panel colour for the other.
    QCOMPARE(selected.index(), -1);
    QCOMPARE(selected.serverName(), QStringLiteral("Unknown Server"));
    QCOMPARE(selected.accentColourText(), QStringLiteral("#FFFFFF"));
    QCOMPARE(selected.accentColour(), QColor::fromRgba(0xFF131315));
    QCOMPARE(selected.bannerUrl(), QString());
    QCOMPARE(selected.creator(), QString());

    selected.setServerId(QStringLiteral("c"));
    QCOMPARE(selected.index(), 2);
    QCOMPARE(selected.serverName(), QStringLiteral("Gamma"));
    QCOMPARE(selected.creator(), QStringLiteral("c-creator"));
    QCOMPARE(selected.bannerUrl(), QStringLiteral("https://cdn.example/c.png"));
    QCOMPARE(selected.accentColour(), QColor(Qt::blue));
    QCOMPARE(selected.accentColourText(), QStringLiteral("#0000ff"));

    // A row above it goes: the same server, one place up.
    QSignalSpy rowChanged(&selected, &SelectedServer::rowChanged);
    model.removeRow(0);
    // Only some notification is required, not an exact number, while the index goes from 2 to 1.
    QVERIFY(!rowChanged.isEmpty());
    QCOMPARE(selected.index(), 1);
    QCOMPARE(selected.serverName(), QStringLiteral("Gamma"));

    // Listed without a colour: the panel colour.
    selected.setServerId(QStringLiteral("b"));
    // "b" began in row 1 and moved to 0 when "a" was removed.
    QCOMPARE(selected.index(), 0);
    QCOMPARE(selected.accentColour(), QColor::fromRgba(0xFF131315));

    // Its own row renamed, then gone from the list.
    model.item(0)->setData(QStringLiteral("Beta II"), ServerNameRole);
    QCOMPARE(selected.serverName(), QStringLiteral("Beta II"));
    // "c" now slides into row 0, the index that was selected. The result must still be -1, because
    // the selection follows the id and not the position.
    model.removeRow(0);
    QCOMPARE(selected.index(), -1);
    QCOMPARE(selected.serverName(), QStringLiteral("Unknown Server"));
    QCOMPARE(selected.accentColourText(), QStringLiteral("#FFFFFF"));
}

QTEST_GUILESS_MAIN(TestSelectedServer)
#include "tst_selected_server.moc"
