/*
 * Drives a SelectedServerState by hand: select() sets the id, setRecord() supplies the server's
 * data and setMembers() fills the member model. Signal spies show that a call notifies only for
 * what really changed. A new state is built for each test, so the counts start from zero. The
 * member test also stacks the sidebar's sorted model on the same rows, to check that both stay
 * consistent through changes in place and full resets.
 */
#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

#include <memory>

#include "features/dashboard/screens/selected_server_state.h"
#include "features/dashboard/services/seen_media/file_seen_media_storage.h"
#include "features/dashboard/utils/new_media/new_media_tracker.h"
#include "features/dashboard/widgets/server_content/right_sidebar/server_members_list_model.h"

namespace {

// Fills each field that the state's properties show, so a fallback value in a test can only come
// from a missing record.
Server server(const QString &id, const QString &name)
{
    Server record;
    record.id = id;
    record.serverName = name;
    record.creator = id + QStringLiteral("-creator");
    record.bannerUrl = QStringLiteral("https://cdn.example/") + id + QStringLiteral(".png");
    record.accentColour = QStringLiteral("#336699");
    return record;
}

// The identifier is the same for everyone, which leaves the id as the key; the admin flag is left
// unset.
ServerMember member(const QString &id, const QString &username)
{
    ServerMember m;
    m.memberId = id;
    m.username = username;
    m.identifier = QStringLiteral("0001");
    return m;
}

} // namespace

// The selected server's state without the service: what a deselection keeps, which property
// notifies for which change, and the members keyed by id.
class TestSelectedServerState : public QObject
{
    Q_OBJECT
private slots:
    // Redirects the standard paths to a test location, before init() creates the file storage, so
    // the user's own data is not touched.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void init();
    void cleanup() { m_state.reset(); }

    void deselectionKeepsTheLastServer();
    void eachRecordFieldNotifiesAlone_data();
    void eachRecordFieldNotifiesAlone();
    void membersChangeInPlaceByIdAndAreFoundById();

private:
    std::unique_ptr<SelectedServerState> m_state;
};

void TestSelectedServerState::init()
{
    auto tracker = std::make_shared<NewMediaTracker>(std::make_shared<FileSeenMediaStorage>());
    m_state = std::make_unique<SelectedServerState>(tracker);
}

void TestSelectedServerState::deselectionKeepsTheLastServer()
{
    SelectedServerState &state = *m_state;
    state.select(QStringLiteral("a"));
    state.setRecord(server(QStringLiteral("a"), QStringLiteral("Alpha")));
    state.setCookieHeader(QStringLiteral("CloudFront-Policy=p"));
    state.setTab(ServerMediaTab::images);
    // selectedId() is optional and empties on deselection, while serverId() further down keeps the
    // last id.
    QCOMPARE(state.selectedId(), std::optional<QString>(QStringLiteral("a")));

    QSignalSpy selected(&state, &SelectedServerState::selectedChanged);
    QSignalSpy id(&state, &SelectedServerState::serverIdChanged);
    QSignalSpy name(&state, &SelectedServerState::serverNameChanged);
    QSignalSpy cookie(&state, &SelectedServerState::cookieHeaderChanged);
    state.select(std::nullopt);
    QCOMPARE(selected.count(), 1);
    QVERIFY(!state.selected());
    QCOMPARE(state.selectedId(), std::nullopt);
    // What the views sliding out show stays as it was.
    QCOMPARE(state.serverId(), QStringLiteral("a"));
    QCOMPARE(state.serverName(), QStringLiteral("Alpha"));
    QCOMPARE(state.cookieHeader(), QStringLiteral("CloudFront-Policy=p"));
    QCOMPARE(state.tabIndex(), 1);
    // Counts cannot be negative, so a sum of 0 means that none of the three signals fired.
    QCOMPARE(id.count() + name.count() + cookie.count(), 0);

    // An id that is not listed shows the fallbacks.
    state.select(QStringLiteral("b"));
    state.setRecord(std::nullopt);
    QCOMPARE(state.serverId(), QStringLiteral("b"));
    QCOMPARE(state.serverName(), QStringLiteral("Unknown Server"));
    QCOMPARE(state.accentColour(), QStringLiteral("#FFFFFF"));
    QCOMPARE(state.creatorId(), QString());
    // One notification for the deselection and one for selecting "b". The id notified only once,
    // because it stayed "a" through the deselection and then became "b".
    QCOMPARE(selected.count(), 2);
    QCOMPARE(id.count(), 1);
}

// Each row names the field to change and the one signal it should raise. SIGNAL() yields the coded
// text that a QSignalSpy built from a string expects, and the same text is compared later. An
// empty signal means that none should fire.
void TestSelectedServerState::eachRecordFieldNotifiesAlone_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QByteArray>("signal");
    QTest::newRow("name") << "name" << QByteArray(SIGNAL(serverNameChanged()));
    QTest::newRow("creator") << "creator" << QByteArray(SIGNAL(creatorIdChanged()));
    QTest::newRow("banner") << "banner" << QByteArray(SIGNAL(bannerUrlChanged()));
    QTest::newRow("accent") << "accent" << QByteArray(SIGNAL(accentColourChanged()));
    // The admins are part of the record but shown by none of these.
    QTest::newRow("admins only") << "admins" << QByteArray();
}

void TestSelectedServerState::eachRecordFieldNotifiesAlone()
{
    QFETCH(QString, field);
    QFETCH(QByteArray, signal);
    SelectedServerState &state = *m_state;
    state.select(QStringLiteral("a"));
    Server record = server(QStringLiteral("a"), QStringLiteral("Alpha"));
    // Set before the spies exist, so the notifications for the first record are not counted.
    state.setRecord(record);

    // The trailing underscore is needed because "signals" is a Qt macro. The id and selection
    // signals are listed too, although no row expects them.
    const QList<QByteArray> signals_{SIGNAL(serverNameChanged()), SIGNAL(creatorIdChanged()), SIGNAL(bannerUrlChanged()),
                                     SIGNAL(accentColourChanged()), SIGNAL(serverIdChanged()), SIGNAL(selectedChanged())};
    // QSignalSpy is a QObject and cannot be copied, so the vector holds pointers.
    std::vector<std::unique_ptr<QSignalSpy>> spies;
    for (const QByteArray &name : signals_)
        spies.push_back(std::make_unique<QSignalSpy>(&state, name.constData()));

    if (field == QLatin1String("name"))
        record.serverName = QStringLiteral("Alpha Two");
    else if (field == QLatin1String("creator"))
        record.creator = QStringLiteral("someone");
    else if (field == QLatin1String("banner"))
        record.bannerUrl = std::nullopt;
    else if (field == QLatin1String("accent"))
        record.accentColour = QStringLiteral("#AA0000");
    else
        record.admins = {QStringLiteral("someone")};
    state.setRecord(record);
    // The same record again changes nothing.
    state.setRecord(record);

    // For the "name" row, serverNameChanged() must count 1 and the other five 0. The count stays 1
    // although setRecord() ran twice after the change, and for "admins only" all six are 0.
    for (qsizetype i = 0; i < signals_.size(); ++i)
        QCOMPARE(spies[size_t(i)]->count(), signals_[i] == signal ? 1 : 0);
}

void TestSelectedServerState::membersChangeInPlaceByIdAndAreFoundById()
{
    MemberListModel &members = *m_state->members();
    // The tester follows the model's signals and fails the test if they contradict its contents,
    // which covers rows that are not compared one by one.
    QAbstractItemModelTester tester(&members, QAbstractItemModelTester::FailureReportingMode::QtTest);
    // The right sidebar's order over the same rows: the admins first, kept through each change.
    ServerMembersListModel sorted;
    sorted.setMembers(&members);
    QAbstractItemModelTester sortedTester(&sorted, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QSignalSpy reset(&members, &QAbstractItemModel::modelReset);
    QSignalSpy changed(&members, &QAbstractItemModel::dataChanged);

    QList<ServerMember> list;
    for (int i = 0; i < 10000; ++i)
        list.append(member(QStringLiteral("m%1").arg(i), QStringLiteral("user %1").arg(i)));
    members.setMembers(list);
    // A first fill replaces the whole list, so it is announced as a single reset.
    QCOMPARE(reset.count(), 1);
    QCOMPARE(members.rowCount(), 10000);
    QCOMPARE(members.find(QStringLiteral("m9999"))->username, QStringLiteral("user 9999"));
    QCOMPARE(members.find(QStringLiteral("nobody")), nullptr);

    // The same ids in the same order: only the rows that differ are announced.
    list[5000].username = QStringLiteral("renamed");
    // Rows 5000 and 5001 are neighbours, so their two changes are expected as one dataChanged
    // signal spanning both, with no second reset.
    list[5001].isAdmin = true;
    members.setMembers(list);
    QCOMPARE(reset.count(), 1);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.first().at(0).toModelIndex().row(), 5000);
    QCOMPARE(changed.first().at(1).toModelIndex().row(), 5001);
    QCOMPARE(members.index(5000).data(MemberListModel::UsernameRole).toString(), QStringLiteral("renamed"));
    QCOMPARE(members.find(QStringLiteral("m5001"))->isAdmin, true);
    // The new admin goes from row 5001 to 0 and pushes everyone before it down by one: m0 is now
    // in row 1 and m5000 in row 5001.
    QCOMPARE(sorted.adminCount(), 1);
    QCOMPARE(sorted.index(0, 0).data(MemberListModel::MemberIdRole).toString(), QStringLiteral("m5001"));
    QCOMPARE(sorted.index(1, 0).data(MemberListModel::MemberIdRole).toString(), QStringLiteral("m0"));
    // The renamed member keeps its place among the others.
    QCOMPARE(sorted.index(5001, 0).data(MemberListModel::MemberIdRole).toString(), QStringLiteral("m5000"));
    // An identical list announces nothing, so the count stays at 1.
    members.setMembers(list);
    QCOMPARE(changed.count(), 1);

    // Other ids: a new list, found by its own ids; a repeated id finds its first row.
    members.setMembers({member(QStringLiteral("x"), QStringLiteral("first")), member(QStringLiteral("m1"), QStringLiteral("one")),
                        member(QStringLiteral("x"), QStringLiteral("second"))});
    QCOMPARE(reset.count(), 2);
    QCOMPARE(members.find(QStringLiteral("m9999")), nullptr);
    QCOMPARE(members.find(QStringLiteral("x"))->username, QStringLiteral("first"));
    QCOMPARE(members.index(1).data(MemberListModel::MemberIdRole).toString(), QStringLiteral("m1"));
    // The repeated id is not merged: both "x" rows are kept. The admin went with the old list, so
    // the sorted model has to drop its count too.
    QCOMPARE(sorted.rowCount(), 3);
    QCOMPARE(sorted.adminCount(), 0);
}

QTEST_GUILESS_MAIN(TestSelectedServerState)
#include "tst_selected_server_state.moc"
