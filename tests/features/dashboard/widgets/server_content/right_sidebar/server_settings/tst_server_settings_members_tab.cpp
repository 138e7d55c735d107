/*
 * Drives the settings tabs' state objects without any QML against a local service, and checks both
 * what they show and which requests they send. A test first bends the service's records, clock or
 * faults, signs in, and then opens a tab on a fresh SelectedServerHost; the tab keeps a pointer
 * into that host, so the host must outlive it. Actions are started as tasks, and awaiting them
 * lets the replies arrive. What happened is read from three places: the tab's own getters, the
 * notices collected from its `notify` signal, and the service's request log from an index taken
 * just before the action. Accounts are made once for the whole run, while membership, faults and
 * the service clock are put back for each test.
 */
#include <QAbstractItemModelTester>
#include <QClipboard>
#include <QGuiApplication>
#include <QSignalSpy>
#include <QTest>

#include <chrono>
#include <memory>

#include "features/dashboard/widgets/server_content/right_sidebar/bans_tab/server_settings_bans_tab_content_state.h"
#include "features/dashboard/widgets/server_content/right_sidebar/members_tab/member_card_state.h"
#include "features/dashboard/widgets/server_content/right_sidebar/members_tab/server_settings_members_tab_content_state.h"
#include "members_tab_host.h"
#include "support/test_clock.h"

using namespace std::chrono_literals;

namespace {

// Builds one member object of a members reply by hand. With `withAdminFlag` false the "is_admin"
// key is absent altogether, not false, which is what the incomplete reply test needs. The
// arguments are pasted in unescaped, so they must not hold quotes or backslashes.
QByteArray memberJson(const char *id, const char *name, bool admin, const char *joined, bool withAdminFlag = true)
{
    QByteArray json = QByteArray("{\"member_id\":\"") + id + "\",\"username\":\"" + name + "\",\"identifier\":\"0001\","
                      "\"profile_picture_thumbnail_s3_key\":null,";
    if (withAdminFlag)
        json += QByteArray("\"is_admin\":") + (admin ? "true" : "false") + ",";
    return json + "\"join_date\":\"" + joined + "\",\"creation_date\":\"2020-01-01T00:00:00Z\","
                  "\"videos_uploaded\":0,\"images_uploaded\":0,\"audio_uploaded\":0}";
}

// `count` is passed apart from the list and need not match its length, so that a test can tell
// whether the tab shows the reply's number or counts the members itself.
QByteArray membersReply(const QList<QByteArray> &members, int count)
{
    return "{\"message\":\"Members retrieved successfully.\",\"data\":{\"members\":[" + members.join(',') + "],\"count\":"
           + QByteArray::number(count) + "}}";
}

// Ids in the model's own order, so comparing the result checks sorting and content at once.
QStringList idsOf(const MemberListModel &model)
{
    QStringList ids;
    for (const ServerMember &member : model.members())
        ids.append(member.memberId);
    return ids;
}

// One emission of a tab's `notify` signal. Tests compare the number of these as well as their text
// and type, so a doubled notice fails too.
struct Notice
{
    QString message;
    NotificationType::Value type;
};

} // namespace

// The Members and Bans tabs' states against the local service: the invite code's cooldown on
// the service's clock, regeneration and copying; the member list's order; what each card action
// sends, and what follows a success and a refusal; the ban list and unbans.
class TestServerSettingsMembersTab : public QObject
{
    Q_OBJECT
private slots:
    // QtTest calls `initTestCase` once, and `init` and `cleanup` around each test, or around each
    // data row where a test has rows.
    void initTestCase();
    void init();
    void cleanup();

    // QtTest finds the rows by name: the slot ending in `_data` runs first, then the slot without
    // the suffix once for each row. Renaming one means renaming both.
    void cooldownIsMeasuredOnTheServiceClock_data();
    void cooldownIsMeasuredOnTheServiceClock();
    void tooltipNamesWhoRegeneratedAndWhen_data();
    void tooltipNamesWhoRegeneratedAndWhen();
    void failedFetchLeavesNoCode();
    void regenerate_data();
    void regenerate();
    void copyPutsTheCodeOnTheClipboardFor2s();

    void membersAreAdminsFirstThenByJoinDate();
    void replyLackingAKeyKeepsTheShownList();
    void actionsSendTheMemberAndThenReload_data();
    void actionsSendTheMemberAndThenReload();
    void refusalsReportTheServiceTextAndReloadNothing_data();
    void refusalsReportTheServiceTextAndReloadNothing();
    void ownCardSendsNothing();

    void bansListInReplyOrderAndUnbanReloadsBoth();
    void refusedUnbanKeepsTheCard();

private:
    // Sets who the service takes the caller to be. The id given to the host is separate and
    // decides whose card counts as the user's own, so a test must pass the same person to both.
    void signInAs(const char *name);
    // A Members tab as the dialog builds it, for the signed-in `userId`.
    std::unique_ptr<ServerSettingsMembersTabContentState> openMembersTab(const QString &userId);
    // Path without method or host, in the form that both the fault rules and the request log use.
    QString serverPath() const { return QStringLiteral("/secure/servers/") + m_cast.serverId; }
    QStringList loggedSince(qsizetype first);

    // Holds the service for all tests; its accounts and the server made in `initTestCase` live on
    // between them.
    ServiceFixture m_fixture;
    SettingsCast m_cast;
    // Owned here and not by the test function, since the open tab points into its `state`. The tab
    // is a local of the test, so it is gone before `cleanup` drops the host.
    std::unique_ptr<SelectedServerHost> m_host;
    // Set only by tests that step through time; null in the others.
    std::unique_ptr<TestClock> m_clock;
    QList<Notice> m_notices;
};

void TestServerSettingsMembersTab::initTestCase()
{
    m_fixture.start();
    m_cast.add(m_fixture.service());
}

// The faults, clock offset, membership and invite code are all changed by tests, so they are
// restored here before each row. The ids in `m_cast` stay the same, because `reset` rewrites the
// server's record and creates nothing.
void TestServerSettingsMembersTab::init()
{
    m_fixture.service().faults().clear();
    m_fixture.service().setClock(0s);
    m_fixture.service().setSendsDateHeader(true);
    m_cast.reset(m_fixture.service());
    m_notices.clear();
}

// Runs even when a failed check has left the test early, so a row's clock offset or missing date
// header does not linger.
void TestServerSettingsMembersTab::cleanup()
{
    m_host.reset();
    m_clock.reset();
    m_fixture.service().setClock(0s);
    m_fixture.service().setSendsDateHeader(true);
}

void TestServerSettingsMembersTab::signInAs(const char *name)
{
    m_fixture.signIn(SettingsCast::email(name), QStringLiteral("correct horse"));
}

// Gives back a tab that has finished loading, or null if that takes longer than the wait's default
// limit, which is why callers check it first. Each call replaces `m_host`, so a tab opened earlier
// must be destroyed before a second is opened.
std::unique_ptr<ServerSettingsMembersTabContentState> TestServerSettingsMembersTab::openMembersTab(const QString &userId)
{
    m_host = std::make_unique<SelectedServerHost>(m_cast.serverId, m_cast.cora, userId);
    auto tab = std::make_unique<ServerSettingsMembersTabContentState>();
    tab->setServer(&m_host->state);
    // Connected before loading starts, so a notice sent while loading is recorded as well and
    // would upset the later counts.
    connect(tab.get(), &ServerSettingsMembersTabContentState::notify, this,
            [this](const QString &message, NotificationType::Value type) { m_notices.append({message, type}); });
    // No QML engine creates the object here, so the call the engine makes once the properties are
    // set is made by hand, after `setServer`.
    tab->componentComplete();
    if (!QTest::qWaitFor([&tab] { return !tab->loading(); }))
        return nullptr;
    return tab;
}

// Lists requests as "METHOD target", query string included, from index `first` on. Callers take
// the log's size as `first` right before the action, which leaves out the requests of signing in
// and opening the tab.
QStringList TestServerSettingsMembersTab::loggedSince(qsizetype first)
{
    QStringList lines;
    const QList<LoggedRequest> &entries = m_fixture.service().requestLog().entries();
    for (qsizetype i = first; i < entries.size(); ++i)
        lines.append(QString::fromLatin1(entries[i].method + ' ' + entries[i].target));
    return lines;
}

// The cooldown lasts 900 s, so the text is 900 minus the age of the last regeneration: 899 s
// leaves 1 s, "0:01". An empty countdown stands for a cooldown that is over.
void TestServerSettingsMembersTab::cooldownIsMeasuredOnTheServiceClock_data()
{
    QTest::addColumn<int>("serviceOffset");
    QTest::addColumn<bool>("dateHeader");
    QTest::addColumn<int>("secondsAgo");
    QTest::addColumn<QString>("countdown");

    // The service's clock is 10 minutes behind this one and says so in "date".
    QTest::newRow("899 s ago on a clock 600 s behind") << -600 << true << 899 << "0:01";
    QTest::newRow("900 s ago: over") << -600 << true << 900 << "";
    // An age of -5 s leaves 900 + 5 = 905 s, shown as 15:05: the remainder is not capped at 15:00.
    QTest::newRow("5 s in the future") << 0 << true << -5 << "15:05";
    // Without "date" this machine's clock is trusted: 899 s on the service's is 1499 s here.
    QTest::newRow("no date header") << -600 << false << 899 << "";
}

void TestServerSettingsMembersTab::cooldownIsMeasuredOnTheServiceClock()
{
    QFETCH(int, serviceOffset);
    QFETCH(bool, dateHeader);
    QFETCH(int, secondsAgo);
    QFETCH(QString, countdown);
    m_clock = std::make_unique<TestClock>();
    m_fixture.service().setClock(std::chrono::seconds(serviceOffset), true);
    m_fixture.service().setSendsDateHeader(dateHeader);
    ServerRecord &server = *m_fixture.service().state().servers.byId(m_cast.serverId);
    // Dated on the service's clock, so the offset must already be set above. At -600 s, 899 s ago
    // there is 1499 s ago on this machine.
    server.inviteRegeneratedAt = wire_time::now() - std::chrono::seconds(secondsAgo);
    server.inviteRegeneratedBy = m_cast.ada;

    signInAs("cora");
    auto tab = openMembersTab(m_cast.cora);
    QVERIFY(tab);
    QCOMPARE(tab->inviteCodeText(), QStringLiteral("Hb7kQ2xZ"));
    // The text, the flag, the button and the running countdown must all agree, so the one expected
    // string decides all four.
    QCOMPARE(tab->countdownText(), countdown);
    QCOMPARE(tab->inCooldown(), !countdown.isEmpty());
    QCOMPARE(tab->regenerateEnabled(), countdown.isEmpty());
    QCOMPARE(tab->countdownRunning(), !countdown.isEmpty());
    // Only the row with a second left goes on to watch the cooldown run out.
    if (countdown != QLatin1String("0:01"))
        return;

    QSignalSpy ticks(tab.get(), &ServerSettingsMembersTabContentState::cooldownChanged);
    // After 999 ms there is 1 ms left and the text must still read 0:01; the next millisecond
    // makes the full second and ends the cooldown.
    m_clock->advance(999ms);
    QCOMPARE(tab->countdownText(), QStringLiteral("0:01"));
    m_clock->advance(1ms);
    // The spy was set before both steps, so this also shows that nothing was signalled during the
    // first 999 ms.
    QCOMPARE(ticks.count(), 1);
    QVERIFY(tab->regenerateEnabled());
    QCOMPARE(tab->countdownText(), QString());
    QVERIFY(!tab->countdownRunning());
}

void TestServerSettingsMembersTab::tooltipNamesWhoRegeneratedAndWhen_data()
{
    QTest::addColumn<bool>("dated");
    QTest::addColumn<QString>("by");
    QTest::addColumn<QString>("tooltip");
    QTest::newRow("by a member") << true << "ada" << "Last regenerated 1 minute ago by ada#ADA1";
    // An account that no longer exists comes as null.
    QTest::newRow("by nobody known") << true << "gone" << "Last regenerated 1 minute ago by Unknown#0000";
    QTest::newRow("never") << false << "" << "Last regenerated never";
}

// The tooltip joins an age and a name with its identifier, both taken from the service's record.
// The row "never" leaves the two fields as `reset` cleared them.
void TestServerSettingsMembersTab::tooltipNamesWhoRegeneratedAndWhen()
{
    QFETCH(bool, dated);
    QFETCH(QString, by);
    QFETCH(QString, tooltip);
    m_clock = std::make_unique<TestClock>();
    m_fixture.service().setClock(0s, true);
    ServerRecord &server = *m_fixture.service().state().servers.byId(m_cast.serverId);
    if (dated)
        server.inviteRegeneratedAt = wire_time::now() - 61s;
    // Any value other than "ada" becomes an id that no account has, which leads to the
    // Unknown#0000 text.
    if (!by.isEmpty())
        server.inviteRegeneratedBy = by == QLatin1String("ada") ? m_cast.ada : QStringLiteral("no-such-user");

    signInAs("cora");
    auto tab = openMembersTab(m_cast.cora);
    QVERIFY(tab);
    QCOMPARE(tab->getRegenerateTooltipText(), tooltip);
}

// A failed fetch of the code must still end the loading, or `openMembersTab` would return null.
// With no code there is no known cooldown either, so regenerating stays possible.
void TestServerSettingsMembersTab::failedFetchLeavesNoCode()
{
    m_fixture.service().faults().failWith(serverPath() + QStringLiteral("/invite_code"), 500, R"({"message":"down"})");
    signInAs("cora");
    auto tab = openMembersTab(m_cast.cora);
    QVERIFY(tab);
    QVERIFY(!tab->hasInviteCode());
    QCOMPARE(tab->inviteCodeText(), QStringLiteral("--------"));
    QVERIFY(tab->regenerateEnabled());
    QCOMPARE(tab->getRegenerateTooltipText(), QStringLiteral("Last regenerated never"));
    // Revealing without a code unblurs the hyphens; copying has nothing to copy.
    tab->toggleRevealed();
    QVERIFY(tab->revealed());
    QSignalSpy bubble(tab.get(), &ServerSettingsMembersTabContentState::copiedBubbleRequested);
    tab->copyInviteCode();
    QCOMPARE(bubble.count(), 0);
    QVERIFY(!tab->copied());
}

// A JSON error's "message" is shown as it came, while a plain text body gives way to the tab's own
// sentence. The rows with 100 s start inside the cooldown, with 900 - 100 = 800 s or 13:20 left.
void TestServerSettingsMembersTab::regenerate_data()
{
    QTest::addColumn<int>("lastSecondsAgo");  // -1: never regenerated
    QTest::addColumn<int>("faultStatus");     // 0: none
    QTest::addColumn<QByteArray>("faultBody");
    QTest::addColumn<QString>("notice");
    QTest::addColumn<bool>("succeeds");

    QTest::newRow("fresh code") << -1 << 0 << QByteArray() << "Invite code regenerated successfully." << true;
    QTest::newRow("500 with a text body") << 100 << 500 << QByteArray("Internal Server Error") << "Failed to regenerate invite code."
                                          << false;
    QTest::newRow("500 with a JSON message") << 100 << 500 << QByteArray(R"({"message":"Try later."})") << "Try later." << false;
    // The service's own refusal inside its cooldown.
    QTest::newRow("429 in the cooldown") << 100 << 0 << QByteArray()
                                         << "The invite code can only be regenerated once every 15 minutes." << false;
}

void TestServerSettingsMembersTab::regenerate()
{
    QFETCH(int, lastSecondsAgo);
    QFETCH(int, faultStatus);
    QFETCH(QByteArray, faultBody);
    QFETCH(QString, notice);
    QFETCH(bool, succeeds);
    m_clock = std::make_unique<TestClock>();
    m_fixture.service().setClock(0s, true);
    ServerRecord &server = *m_fixture.service().state().servers.byId(m_cast.serverId);
    // For -1 the record keeps the empty date that `reset` gave it, so no cooldown runs.
    if (lastSecondsAgo >= 0) {
        server.inviteRegeneratedAt = wire_time::now() - std::chrono::seconds(lastSecondsAgo);
        server.inviteRegeneratedBy = m_cast.ada;
    }
    // Limited to PUT because the tab fetches the code on the same path when it opens, and that
    // fetch has to succeed for `before` to hold a real code.
    if (faultStatus) {
        FaultRule rule;
        rule.method = "PUT";
        rule.path = serverPath() + QStringLiteral("/invite_code");
        rule.status = faultStatus;
        rule.body = faultBody;
        rule.contentType = faultBody.startsWith('{') ? "application/json" : "text/plain";
        m_fixture.service().faults().add(rule);
    }

    signInAs("cora");
    auto tab = openMembersTab(m_cast.cora);
    QVERIFY(tab);
    const QString before = tab->inviteCodeText();
    const QString countdownBefore = tab->countdownText();
    const qsizetype first = m_fixture.service().requestLog().entries().size();
    // The task is kept and not awaited yet, so that the state during the request can be seen:
    // `regenerating` has to be set before the call returns. The call itself does not stop at a
    // running cooldown; the request goes out in the rows with 100 s too, and the service refuses
    // it.
    auto regeneration = tab->regenerateInviteCode();
    QVERIFY(tab->regenerating());
    // In the rows with 100 s the cooldown alone disables the button; in the "fresh code" row only
    // the running request can.
    QVERIFY(!tab->regenerateEnabled());
    // A second start while one runs does nothing.
    awaitTask(tab->regenerateInviteCode());
    awaitTask(std::move(regeneration));
    QVERIFY(!tab->regenerating());

    // One PUT without a body, and nothing after it.
    QCOMPARE(loggedSince(first), (QStringList{QStringLiteral("PUT ") + serverPath() + QStringLiteral("/invite_code")}));
    // The log was just shown to hold nothing after the PUT, so the last entry is that request.
    QVERIFY(m_fixture.service().requestLog().entries().last().body.isEmpty());
    QCOMPARE(m_notices.size(), 1);
    QCOMPARE(m_notices.first().message, notice);
    QCOMPARE(m_notices.first().type, succeeds ? NotificationType::Success : NotificationType::Error);
    // A refusal must leave the code and the countdown as they were, and not start a new cooldown.
    if (!succeeds) {
        QCOMPARE(tab->inviteCodeText(), before);
        QCOMPARE(tab->countdownText(), countdownBefore);
        return;
    }
    // `server` refers to the service's live record, so it now holds the new code. As no request
    // followed the PUT, the tab got the code, the full 15:00 and the name without fetching again.
    QVERIFY(tab->inviteCodeText() != before);
    QCOMPARE(tab->inviteCodeText(), server.inviteCode);
    QCOMPARE(tab->countdownText(), QStringLiteral("15:00"));
    QVERIFY(tab->getRegenerateTooltipText().endsWith(QStringLiteral(" by cora#C0RA")));
    m_clock->advance(1s);
    QCOMPARE(tab->countdownText(), QStringLiteral("14:59"));
}

void TestServerSettingsMembersTab::copyPutsTheCodeOnTheClipboardFor2s()
{
    m_clock = std::make_unique<TestClock>();
    signInAs("cora");
    auto tab = openMembersTab(m_cast.cora);
    QVERIFY(tab);
    QSignalSpy bubble(tab.get(), &ServerSettingsMembersTabContentState::copiedBubbleRequested);
    tab->copyInviteCode();
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("Hb7kQ2xZ"));
    QVERIFY(tab->copied());
    m_clock->advance(1500ms);
    // A second copy restarts the 2 s.
    tab->copyInviteCode();
    // One bubble for each copy, even though `copied` was still true at the second.
    QCOMPARE(bubble.count(), 2);
    // This is 1500 + 1999 = 3499 ms after the first copy. Had the second copy not restarted the
    // time, `copied` would have ended at 2000 ms.
    m_clock->advance(1999ms);
    QVERIFY(tab->copied());
    m_clock->advance(1ms);
    QVERIFY(!tab->copied());
}

// The reply is in the order a, b, c. Admins come first, by date: c (2022) before a (2023); b
// joined earliest of all, in 2021, but is no admin and comes last. The count of 7 against three
// members shows that the reply's number is used.
void TestServerSettingsMembersTab::membersAreAdminsFirstThenByJoinDate()
{
    m_fixture.service().faults().answerWith(serverPath() + QStringLiteral("/members"),
                                            membersReply({memberJson("a", "a", true, "2023-05-01T10:00:00Z"),
                                                          memberJson("b", "b", false, "2021-05-01T10:00:00Z"),
                                                          memberJson("c", "c", true, "2022-05-01T10:00:00Z")},
                                                         7),
                                            "application/json");
    signInAs("cora");
    auto tab = openMembersTab(m_cast.cora);
    QVERIFY(tab);
    QCOMPARE(idsOf(*tab->members()), (QStringList{"c", "a", "b"}));
    QCOMPARE(tab->count(), 7);
}

void TestServerSettingsMembersTab::replyLackingAKeyKeepsTheShownList()
{
    signInAs("cora");
    auto tab = openMembersTab(m_cast.cora);
    QVERIFY(tab);
    const QStringList shown = idsOf(*tab->members());
    // The same order from the service's real reply: the admins joined 900, 400 and 10 days ago,
    // then bo with 800 days, though he joined before two of them.
    QCOMPARE(shown, (QStringList{m_cast.cora, m_cast.ada, m_cast.cy, m_cast.bo}));
    QCOMPARE(tab->count(), 4);

    m_fixture.service().faults().answerWith(serverPath() + QStringLiteral("/members"),
                                            membersReply({memberJson("a", "a", true, "2023-05-01T10:00:00Z", false)}, 1),
                                            "application/json");
    // Must be announced before the fetch. QtTest also fails the test if the message never comes,
    // so this checks that the log names the lacking key.
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression("Failed to fetch server members: .*is_admin"));
    awaitTask(tab->fetchMembersCount());
    QVERIFY(!tab->loading());
    QCOMPARE(idsOf(*tab->members()), shown);
    QCOMPARE(tab->count(), 4);
}

// In `request`, %1 is the server's path and %2 the target's id. Kicking and banning take the
// member off the list; the other two only turn the admin flag.
void TestServerSettingsMembersTab::actionsSendTheMemberAndThenReload_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<int>("action");
    QTest::addColumn<QString>("request");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("stillListed");

    QTest::newRow("kick b") << "bo" << int(MemberCardState::Kick) << "DELETE %1/members/%2" << "Member kicked from the server."
                            << false;
    QTest::newRow("promote b") << "bo" << int(MemberCardState::PromoteDemote) << "POST %1/admins/%2"
                               << "Member promoted to admin." << true;
    QTest::newRow("demote a") << "ada" << int(MemberCardState::PromoteDemote) << "DELETE %1/admins/%2"
                              << "Admin demoted to member." << true;
    QTest::newRow("ban b") << "bo" << int(MemberCardState::Ban) << "POST %1/bans/%2" << "Member banned from the server." << false;
}

void TestServerSettingsMembersTab::actionsSendTheMemberAndThenReload()
{
    QFETCH(QString, target);
    QFETCH(int, action);
    QFETCH(QString, request);
    QFETCH(QString, message);
    QFETCH(bool, stillListed);
    const QString targetId = target == QLatin1String("bo") ? m_cast.bo : m_cast.ada;
    signInAs("cora");
    auto tab = openMembersTab(m_cast.cora);
    QVERIFY(tab);
    // Copied out now, because the action reloads the list that `find` looks in.
    const bool wasAdmin = tab->members()->find(targetId)->isAdmin;
    MemberCardState *card = tab->cardState(targetId);
    QVERIFY(card);
    QVERIFY(!card->isCurrentUser());
    const qsizetype first = m_fixture.service().requestLog().entries().size();

    // Held in a variable so the running action can be read before any reply arrives; the card must
    // show it as soon as the call returns.
    auto running = card->handleAction(MemberCardState::MemberAction(action));
    QCOMPARE(card->runningAction(), MemberCardState::MemberAction(action));
    awaitTask(std::move(running));
    // A kicked or banned member may be off the list by now and the card is still read, so its
    // state object has to outlive the row.
    QCOMPARE(card->runningAction(), MemberCardState::None);

    // The dashboard's request comes last and may still be unsent when the action's task ends. The
    // test waits for it first and only then compares the whole sequence: action, members,
    // dashboard.
    const QString dashboard = QStringLiteral("GET ") + serverPath() + QStringLiteral("/dashboard?tab=server-video");
    QTRY_VERIFY(loggedSince(first).contains(dashboard));
    QCOMPARE(loggedSince(first), (QStringList{request.arg(serverPath(), targetId), QStringLiteral("GET ") + serverPath() + QStringLiteral("/members"),
                                              dashboard}));
    QCOMPARE(m_notices.size(), 1);
    QCOMPARE(m_notices.first().message, message);
    QCOMPARE(m_notices.first().type, NotificationType::Success);
    const ServerMember *listed = tab->members()->find(targetId);
    QCOMPARE(listed != nullptr, stillListed);
    if (listed && action == MemberCardState::PromoteDemote)
        QCOMPARE(listed->isAdmin, !wasAdmin);
    // The sidebar's list follows.
    QTRY_VERIFY(!m_host->state.mediaLoading());
    QCOMPARE(m_host->state.members()->find(targetId) != nullptr, stillListed);
}

// The first three rows are refused by the service's own rules and its text must be shown. The last
// two replace the reply with a 403 that has no "message", so the general sentence has to appear.
void TestServerSettingsMembersTab::refusalsReportTheServiceTextAndReloadNothing_data()
{
    QTest::addColumn<QString>("actor");
    QTest::addColumn<QString>("target");
    QTest::addColumn<int>("action");
    QTest::addColumn<QString>("fault");  // "", "demote actor", "json", "text"
    QTest::addColumn<QString>("message");

    const QString generic = QStringLiteral("An error occurred while performing this action.");
    QTest::newRow("admin demotes an admin") << "ada" << "cy" << int(MemberCardState::PromoteDemote) << ""
                                            << "Only the server creator can act on admins.";
    QTest::newRow("admin bans the creator") << "ada" << "cora" << int(MemberCardState::Ban) << ""
                                            << "The server creator cannot be changed.";
    QTest::newRow("demoted meanwhile, kicks") << "ada" << "bo" << int(MemberCardState::Kick) << "demote actor"
                                              << "Only admins can do this.";
    QTest::newRow("403 without a message") << "cora" << "bo" << int(MemberCardState::Kick) << "json" << generic;
    QTest::newRow("403 with a text body") << "cora" << "bo" << int(MemberCardState::Ban) << "text" << generic;
}

void TestServerSettingsMembersTab::refusalsReportTheServiceTextAndReloadNothing()
{
    QFETCH(QString, actor);
    QFETCH(QString, target);
    QFETCH(int, action);
    QFETCH(QString, fault);
    QFETCH(QString, message);
    const QHash<QString, QString> ids = {{"cora", m_cast.cora}, {"ada", m_cast.ada}, {"bo", m_cast.bo}, {"cy", m_cast.cy}};
    signInAs(actor.toLatin1().constData());
    auto tab = openMembersTab(ids.value(actor));
    QVERIFY(tab);
    MemberCardState *card = tab->cardState(ids.value(target));
    QVERIFY(card);
    // Only Kick and Ban rows use this path for a fault, so promoting and demoting, which go to
    // another path, need no case here.
    const QString path = serverPath() + (action == MemberCardState::Ban ? QStringLiteral("/bans/") : QStringLiteral("/members/"))
                         + ids.value(target);
    // Changed in the service's record after the tab has loaded, so the tab still takes ada for an
    // admin and sends the request; the refusal comes from the service.
    if (fault == QLatin1String("demote actor")) {
        m_fixture.service().state().servers.byId(m_cast.serverId)->admins.removeAll(m_cast.ada);
    } else if (!fault.isEmpty()) {
        FaultRule rule;
        rule.path = path;
        rule.status = 403;
        rule.body = fault == QLatin1String("json") ? QByteArray(R"({"error":"no"})") : QByteArray("Forbidden");
        rule.contentType = fault == QLatin1String("json") ? "application/json" : "text/plain";
        m_fixture.service().faults().add(rule);
    }
    const qsizetype first = m_fixture.service().requestLog().entries().size();

    awaitTask(card->handleAction(MemberCardState::MemberAction(action)));
    QCOMPARE(card->runningAction(), MemberCardState::None);
    QCOMPARE(m_notices.size(), 1);
    QCOMPARE(m_notices.first().message, message);
    QCOMPARE(m_notices.first().type, NotificationType::Error);
    // Nothing reloads: a members fetch of the test's own is the next request on the wire.
    awaitTask(tab->fetchMembersCount());
    // One entry is the refused action, the other the test's own fetch. A reload set off by the
    // refusal would make it three or more.
    const QStringList logged = loggedSince(first);
    QCOMPARE(logged.size(), 2);
    QCOMPARE(logged.last(), QStringLiteral("GET ") + serverPath() + QStringLiteral("/members"));
}

void TestServerSettingsMembersTab::ownCardSendsNothing()
{
    signInAs("cora");
    auto tab = openMembersTab(m_cast.cora);
    QVERIFY(tab);
    MemberCardState *own = tab->cardState(m_cast.cora);
    QVERIFY(own);
    QVERIFY(own->isCurrentUser());
    const qsizetype first = m_fixture.service().requestLog().entries().size();
    // Both the asking step and the action itself are tried on the user's own card. Each must end
    // without a request, a notice or a running action, so the single fetch below is all that the
    // log may hold.
    for (MemberCardState::MemberAction action : {MemberCardState::PromoteDemote, MemberCardState::Kick, MemberCardState::Ban}) {
        own->confirmAction(action, nullptr);
        awaitTask(own->handleAction(action));
        QCOMPARE(own->runningAction(), MemberCardState::None);
    }
    awaitTask(tab->fetchMembersCount());
    QCOMPARE(loggedSince(first), (QStringList{QStringLiteral("GET ") + serverPath() + QStringLiteral("/members")}));
    QVERIFY(m_notices.isEmpty());
}

void TestServerSettingsMembersTab::bansListInReplyOrderAndUnbanReloadsBoth()
{
    ServerRecord &server = *m_fixture.service().state().servers.byId(m_cast.serverId);
    // Banned later, listed first: the reply's order stands.
    server.members.removeIf([this](const Membership &m) { return m.userId == m_cast.cy; });
    server.bans.prepend({m_cast.cy, wire_time::now()});
    signInAs("cora");
    m_host = std::make_unique<SelectedServerHost>(m_cast.serverId, m_cast.cora, m_cast.cora);
    ServerSettingsBansTabContentState tab;
    // Watches the model through the whole test and reports a broken signal or index as a test
    // failure, so the reloads and the removed row are covered too.
    QAbstractItemModelTester tester(tab.bannedUsers(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    tab.setServer(&m_host->state);
    connect(&tab, &ServerSettingsBansTabContentState::notify, this,
            [this](const QString &message, NotificationType::Value type) { m_notices.append({message, type}); });
    // Loading is already true before the start, so the wait below cannot pass before the first
    // fetch has ended.
    QVERIFY(tab.loading());
    tab.componentComplete();
    QTRY_VERIFY(!tab.loading());
    QCOMPARE(tab.count(), 2);
    const QList<BannedUser> &listed = tab.bannedUsers()->bannedUsers();
    QCOMPARE(listed.size(), 2);
    QCOMPARE(listed[0].userId, m_cast.cy);
    QCOMPARE(listed[1].userId, m_cast.zed);

    // A failed fetch keeps the list.
    m_fixture.service().faults().failWith(serverPath() + QStringLiteral("/bans"), 500, {}, 1);
    // The pattern asks for the status in the message, and it must be set before the fetch that
    // logs it.
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression("Failed to fetch server bans: .*500"));
    awaitTask(tab.fetchBans());
    QCOMPARE(tab.bannedUsers()->bannedUsers().size(), 2);
    QCOMPARE(tab.count(), 2);

    BannedUserCardState *card = tab.cardState(m_cast.zed);
    QVERIFY(card);
    const qsizetype first = m_fixture.service().requestLog().entries().size();
    auto unban = card->handleUnban();
    QVERIFY(card->unbanning());
    awaitTask(std::move(unban));
    QVERIFY(!card->unbanning());
    const QString dashboard = QStringLiteral("GET ") + serverPath() + QStringLiteral("/dashboard?tab=server-video");
    QTRY_VERIFY(loggedSince(first).contains(dashboard));
    // The unban goes out first, then this tab's own list, then the dashboard. The reloads need
    // that order, or they could still show the user as banned.
    QCOMPARE(loggedSince(first), (QStringList{QStringLiteral("DELETE ") + serverPath() + QStringLiteral("/bans/") + m_cast.zed,
                                              QStringLiteral("GET ") + serverPath() + QStringLiteral("/bans"), dashboard}));
    QCOMPARE(m_notices.size(), 1);
    QCOMPARE(m_notices.first().message, QStringLiteral("User unbanned."));
    // The fault on the bans path was set for one request, which the failed fetch used up, so this
    // reload got the service's real list with only cy left.
    QCOMPARE(tab.count(), 1);
    QVERIFY(!tab.bannedUsers()->find(m_cast.zed));
}

void TestServerSettingsMembersTab::refusedUnbanKeepsTheCard()
{
    // An admin demoted while the tab is open.
    signInAs("ada");
    m_host = std::make_unique<SelectedServerHost>(m_cast.serverId, m_cast.cora, m_cast.ada);
    ServerSettingsBansTabContentState tab;
    tab.setServer(&m_host->state);
    connect(&tab, &ServerSettingsBansTabContentState::notify, this,
            [this](const QString &message, NotificationType::Value type) { m_notices.append({message, type}); });
    tab.componentComplete();
    QTRY_VERIFY(!tab.loading());
    QCOMPARE(tab.count(), 1);
    // Demoted after the ban list has loaded, so the tab still offers the card and only the service
    // turns the unban down.
    m_fixture.service().state().servers.byId(m_cast.serverId)->admins.removeAll(m_cast.ada);
    BannedUserCardState *card = tab.cardState(m_cast.zed);
    QVERIFY(card);
    const qsizetype first = m_fixture.service().requestLog().entries().size();
    awaitTask(card->handleUnban());
    QVERIFY(!card->unbanning());
    QCOMPARE(m_notices.size(), 1);
    QCOMPARE(m_notices.first().message, QStringLiteral("Only admins can do this."));
    QCOMPARE(m_notices.first().type, NotificationType::Error);
    // Only the DELETE was sent: a refused unban starts no reload, and the card for zed stays.
    QCOMPARE(loggedSince(first).size(), 1);
    QVERIFY(tab.bannedUsers()->find(m_cast.zed));
}

// The clipboard test needs a GUI application, which this macro creates when Qt Gui is linked. The
// .moc include below is needed because a class with Q_OBJECT is defined in a source file.
QTEST_MAIN(TestServerSettingsMembersTab)
#include "tst_server_settings_members_tab.moc"
