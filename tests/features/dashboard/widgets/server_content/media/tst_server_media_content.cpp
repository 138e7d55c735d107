/*
 * Shows the media grid in a window and checks it from three sides: the model's rows, the cards
 * built for them and the requests the local service logged. initTestCase() fills the service with
 * two users and three servers that all tests share, while init() makes a fresh window and empties
 * the log and the image cache. A test then calls showServer() to load a server's tab and reaches a
 * card through its media id, since a card exists only while the grid has built it. Because likes
 * and added media stay in the service, tests use separate rows, make a server of their own or
 * remove what they added.
 */
#include <QAbstractItemModelTester>
#include <QBuffer>
#include <QImage>
#include <QPointer>
#include <QQuickItem>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QQuickView>
#include <QTest>
#include <QUuid>
#include <QtQml/qqmlextensionplugin.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "features/dashboard/screens/dashboard_screen_state.h"
#include "features/dashboard/utils/new_media/new_media_tracker.h"
#include "features/dashboard/widgets/server_content/media/server_media_grid_model.h"
#include "shared/services/images/image_loader.h"
#include "shared/widgets/controlled_gif_image/controlled_gif_image.h"
#include "support/media_grid_scene.h"
#include "support/shown_qml_view.h"
#include "support/service_fixture.h"
#include "support/visual_tree.h"

using namespace std::chrono_literals;

// Keeps the statically linked QML module in the executable, so that the scene can import its
// types.
Q_IMPORT_QML_PLUGIN(CorvalenPlugin)

namespace {

// The common start of the service paths. requests() matches against full paths, so expected ones
// are put together from this.
const QString kServers = QStringLiteral("/secure/servers/");

// Thumbnails are filled with this one colour, so a pixel of the window can be told apart as
// picture or panel. JPEG shifts it slightly, so it is compared with a tolerance.
const QColor kThumbnailColour(40, 90, 160);

// Encodes a plain picture of the given size in memory. The size decides whether a preview fills
// its box or leaves panel beside the picture.
QByteArray jpeg(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(kThumbnailColour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG");
    return bytes;
}

} // namespace

// The media grid in a window against the local service: order, empty state, the delete
// menu and deletion, likes with their rollback, and the thumbnails' CDN requests.
class TestServerMediaContent : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void newestFirst();
    void rebuildWithTheSameMediaLeavesTheCardsAlone();
    void cardsFollowTheMembersOfTheSameMedia();
    void emptyAudioTab();
    void deleteMenuFollowsRights_data();
    void deleteMenuFollowsRights();
    void deleteRefreshesOnlyAfter200_data();
    void deleteRefreshesOnlyAfter200();
    void quickSecondLikeTapIsIgnored();
    void failedLikeRevertsAndFreesTheButton();
    void likeFailingAfterItsCardScrolledAwayIsRolledBack();
    void failedLikeOrUnlikeLogsTheError_data();
    void failedLikeOrUnlikeLogsTheError();
    void tapOnLikeDoesNotOpenAndTapOnCardDoes();
    void likeTapNotifiesOnlyItsCard();
    void newPillFadesOutInPlaceWhenLiked();
    void thumbnailsWaitForTheCookieThenLoadOnce();
    void missingThumbnailFallsBackOnceThenShowsTheError();
    void previewsKeepTheirDarkPanelAroundTheThumbnail_data();
    void previewsKeepTheirDarkPanelAroundTheThumbnail();

private:
    QString addMedia(const QString &serverId, const QString &creator, const QString &context, qint64 ageMinutes,
                     bool thumbnail = true);
    // Tab 0 holds videos, tab 1 images and tab 2 audio, so the tab has to fit the context the
    // media was added with.
    void showServer(const QString &serverId, int tab = 0);
    ServerMediaGridModel *model() const;
    // Gives null when the grid has not built a card for the item or has already dropped it, so
    // tests use it for "is there" as well as for "has gone".
    QQuickItem *card(const QString &mediaId) const;
    QQuickItem *child(QQuickItem *item, const char *name) const;
    void click(QQuickItem *item, Qt::MouseButton button = Qt::LeftButton);
    QString text(QQuickItem *item, const char *name) const { return child(item, name)->property("text").toString(); }
    qsizetype requests(QByteArrayView method, const QString &path) { return m_fixture.service().requestLog().count(method, path); }
    static QString mediaPath(const QString &server, const QString &media) { return kServers + server + QStringLiteral("/media/") + media; }
    static QString likePath(const QString &server, const QString &media) { return mediaPath(server, media) + QStringLiteral("/likes"); }

    ServiceFixture m_fixture;
    // The model tester below is declared after the view and so destroyed before it, as it watches
    // a model reached through this view.
    std::unique_ptr<QQuickView> m_view;
    // Checks every change of the grid model against the model contract.
    std::unique_ptr<QAbstractItemModelTester> m_modelTester;
    // The signed-in user, "lin"; m_other is "mira", who creates most of the media.
    QString m_me;
    QString m_other;
    // Mine (so I am its admin), a member's where I am a plain member, and one of many items.
    QString m_own;
    QString m_joined;
    QString m_many;
    // In the order of creation, which is deliberately not the order of display.
    QStringList m_ownMedia;
    QString m_joinedByOther;
    QString m_joinedByMe;
};

void TestServerMediaContent::initTestCase()
{
    m_fixture.start();
    LocalService &service = m_fixture.service();
    m_other = service.addUser(QStringLiteral("mira@corvalen.test"), QStringLiteral("mira"), QStringLiteral("correct horse"));
    m_me = service.addUser(QStringLiteral("lin@corvalen.test"), QStringLiteral("lin"), QStringLiteral("correct horse"));
    m_fixture.signIn(QStringLiteral("lin@corvalen.test"), QStringLiteral("correct horse"));

    // From here on the test writes directly into the service's records, which avoids requests and
    // lets it choose creators and dates freely.
    ServiceContext &context = service.state();
    m_own = context.servers.create(QStringLiteral("Alder Hall"), m_me).id;
    context.servers.byId(m_own)->members.append({m_other, wire_time::now()});
    ServerRecord &joined = context.servers.create(QStringLiteral("Birch Room"), m_other);
    joined.members.append({m_me, wire_time::now()});
    // The id is copied before the next server is created, so nothing depends on the reference
    // staying valid after that.
    m_joined = joined.id;
    ServerRecord &many = context.servers.create(QStringLiteral("Cedar Lane"), m_other);
    many.members.append({m_me, wire_time::now()});
    m_many = many.id;

    // Dated 10:00, 12:00 and 11:00 of the same day, by minutes of age.
    m_ownMedia = {addMedia(m_own, m_other, QStringLiteral("server-video"), 240), addMedia(m_own, m_other, QStringLiteral("server-video"), 120),
                  addMedia(m_own, m_other, QStringLiteral("server-video"), 180)};
    m_joinedByOther = addMedia(m_joined, m_other, QStringLiteral("server-image"), 30);
    // Ten minutes newer than the other user's item in the same server. The pair lets the delete
    // menu be tested on someone else's card and on one's own.
    m_joinedByMe = addMedia(m_joined, m_me, QStringLiteral("server-image"), 20);
    // Ages run from 10 to 49 minutes, so row 0 is the item of age 10. Likes stay in the service
    // between tests, so a test that expects a count of 0 or 1 needs a row no earlier test has
    // liked; check the row numbers in use before adding one.
    for (int i = 0; i < 40; ++i)
        addMedia(m_many, m_other, QStringLiteral("server-image"), 10 + i);
}

void TestServerMediaContent::init()
{
    // Pictures loaded by an earlier test would otherwise come from the cache, and the tests that
    // count thumbnail requests would see too few.
    ImageLoader::clear();
    m_fixture.service().faults().clear();
    // Emptied before the window exists, so unlike a log cleared after loading it also holds the
    // window's own first requests. Tests that count a path used while loading must take the number
    // before their action.
    m_fixture.service().requestLog().clear();
    m_view = showQmlView(mediaGridScene(1100, 700));
    QVERIFY(m_view);
    auto *dashboard = m_view->rootObject()->property("dashboard").value<DashboardScreenState *>();
    // Servers and user arrive separately and both are needed: selecting a server requires the
    // list, and the rights on a card depend on who is signed in.
    QTRY_VERIFY(!dashboard->serversLoading());
    QTRY_VERIFY(dashboard->hasUser());
    QVERIFY(model());
    // Attached once the model exists. It stays on for the whole test, so a wrong model signal
    // fails whichever test triggers it.
    m_modelTester = std::make_unique<QAbstractItemModelTester>(model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
}

void TestServerMediaContent::cleanup()
{
    // Released before the view, so that it does not follow the model through its destruction.
    m_modelTester.reset();
    // A test that failed half-way may still hold an answer; its request is let go before the
    // tracker is flushed and the window destroyed.
    m_fixture.service().releaseHeldAnswers();
    if (m_view) {
        auto *dashboard = m_view->rootObject()->property("dashboard").value<DashboardScreenState *>();
        awaitTask(dashboard->newMediaTracker().flush());
    }
    m_view.reset();
}

// Puts a finished item straight into the service's records, as if it had been uploaded and
// processed, and returns its id. Only the thumbnail's bytes can be stored; the key of the media
// file itself has nothing behind it.
QString TestServerMediaContent::addMedia(const QString &serverId, const QString &creator, const QString &mediaContext,
                                         qint64 ageMinutes, bool thumbnail)
{
    ServiceContext &context = m_fixture.service().state();
    MediaRecord media;
    media.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    media.serverId = serverId;
    media.createdBy = creator;
    media.title = QStringLiteral("Item %1").arg(ageMinutes);
    // Any context other than server-video is given the type image/jpeg.
    media.contentType = mediaContext == QLatin1String("server-video") ? QStringLiteral("video/mp4") : QStringLiteral("image/jpeg");
    media.mediaContext = mediaContext;
    media.originalFilename = QStringLiteral("sample.bin");
    media.fileSizeBytes = 1000;
    // Ages are counted back from 14:00 UTC and not from the time of the run, so 240 minutes gives
    // 10:00 at whatever hour the tests run.
    const QDateTime noon(QDate::currentDate(), QTime(14, 0), Qt::UTC);
    media.uploadDate = wire_time::fromDateTime(noon.addSecs(-60 * ageMinutes));
    media.status = MediaRecord::Status::Ready;
    media.s3Key = QStringLiteral("media/server/") + serverId + u'/' + media.id + QStringLiteral("/sample.bin");
    // Set even when no thumbnail is wanted. The card then gets an address that leads nowhere,
    // which is the case missingThumbnailFallsBackOnceThenShowsTheError() needs.
    media.thumbnailS3Key = QStringLiteral("media/server/") + serverId + u'/' + media.id + QStringLiteral("/thumbnail.jpg");
    if (thumbnail)
        context.blobs.put(*media.thumbnailS3Key, jpeg(320, 180), "image/jpeg");
    return context.media.add(std::move(media)).id;
}

// Loads a server and then, if needed, another tab, and returns once the media and the CDN cookie
// are there. A timeout ends only this helper, so the test that called it goes on to its next
// check.
void TestServerMediaContent::showServer(const QString &serverId, int tab)
{
    auto *dashboard = m_view->rootObject()->property("dashboard").value<DashboardScreenState *>();
    dashboard->selectServer(serverId);
    QTRY_VERIFY(dashboard->selectedServer()->hasTabMedia() && !dashboard->selectedServer()->mediaLoading());
    if (tab != dashboard->selectedServer()->tabIndex()) {
        dashboard->changeTab(tab);
        // All three conditions are needed together: the index alone says nothing about whether the
        // new tab's media has arrived.
        QTRY_VERIFY(dashboard->selectedServer()->tabIndex() == tab && dashboard->selectedServer()->hasTabMedia() && !dashboard->selectedServer()->mediaLoading());
    }
    // Thumbnails are not requested without the cookie, so a test that looks at them must not start
    // before it is there.
    QTRY_VERIFY(!dashboard->selectedServer()->cookieHeader().isEmpty());
}

ServerMediaGridModel *TestServerMediaContent::model() const
{
    // Follows the scene from its root over the content item to the grid's model; a break in this
    // chain is what init() checks for.
    return m_view->rootObject()->property("content").value<QQuickItem *>()->property("model").value<ServerMediaGridModel *>();
}

QQuickItem *TestServerMediaContent::card(const QString &mediaId) const
{
    auto *grid = findItemBelow(m_view->rootObject(), QStringLiteral("mediaGrid"));
    if (!grid)
        return nullptr;
    // The grid's cards are children of its content item, not of the grid itself. Only cards that
    // currently exist are found here, so a row far out of sight has none.
    const QList<QQuickItem *> cards = grid->property("contentItem").value<QQuickItem *>()->childItems();
    for (QQuickItem *item : cards) {
        // Other children of the content item have no mediaId; their empty text does not match an
        // id and they are passed over.
        if (item->property("mediaId").toString() == mediaId)
            return item;
    }
    return nullptr;
}

QQuickItem *TestServerMediaContent::child(QQuickItem *item, const char *name) const
{
    QQuickItem *found = findItemBelow(item, QString::fromLatin1(name));
    // Callers such as text() use the result without a check, so the warning names the missing item
    // before the test breaks on it.
    if (!found)
        qWarning("no %s", name);
    return found;
}

void TestServerMediaContent::click(QQuickItem *item, Qt::MouseButton button)
{
    // Taken in scene coordinates, as the item is nested deep in the grid. The item must exist and
    // its centre lie inside the window, or the click misses it.
    const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    QTest::mouseClick(m_view.get(), button, {}, centre.toPoint());
}

void TestServerMediaContent::newestFirst()
{
    showServer(m_own);
    QTRY_COMPARE(model()->rowCount(), 3);
    QStringList order;
    for (int row = 0; row < 3; ++row)
        order.append(model()->index(row).data(ServerMediaGridModel::MediaIdRole).toString());
    // The items were made at 10:00, 12:00 and 11:00, so newest first is index 1, 2, 0. Neither the
    // order of creation nor its reverse would pass.
    QCOMPARE(order, (QStringList{m_ownMedia[1], m_ownMedia[2], m_ownMedia[0]}));
}

// A storage refresh of the same media leaves the cards alone: they are not read again.
void TestServerMediaContent::rebuildWithTheSameMediaLeavesTheCardsAlone()
{
    showServer(m_own);
    QTRY_COMPARE(model()->rowCount(), 3);
    auto *dashboard = m_view->rootObject()->property("dashboard").value<DashboardScreenState *>();
    // Connected after the first load, so that only signals caused by the refresh are counted.
    QSignalSpy cardsChanged(model(), &QAbstractItemModel::dataChanged);
    QSignalSpy cardsReset(model(), &QAbstractItemModel::modelReset);
    awaitTask(dashboard->selectedServer()->refreshServerStorage(m_own));
    // The count covers everything since init(), so it also shows that loading the server's tab did
    // not read the storage on its own.
    QCOMPARE(requests("GET", kServers + m_own + QStringLiteral("/storage")), 1);
    QCOMPARE(cardsChanged.count(), 0);
    QCOMPARE(cardsReset.count(), 0);
    QCOMPARE(model()->rowCount(), 3);
}

// The members can arrive after the media they name: the cards of unchanged items still take
// them up.
void TestServerMediaContent::cardsFollowTheMembersOfTheSameMedia()
{
    showServer(m_own);
    QTRY_VERIFY(card(m_ownMedia.first()));
    // Kept through both changes below: the card already on screen has to update its text.
    QQuickItem *uploader = child(card(m_ownMedia.first()), "uploaderText");
    QCOMPARE(uploader->property("text").toString(), QStringLiteral("mira"));
    auto *dashboard = m_view->rootObject()->property("dashboard").value<DashboardScreenState *>();
    MemberListModel *members = dashboard->selectedServer()->members();
    // A copy, because the list it was taken from is emptied next and has to be restored from it.
    const QList<ServerMember> loaded = members->members();

    members->setMembers({});
    // Read straight after the change, without waiting: the cards must take up the members in the
    // same call.
    QCOMPARE(uploader->property("text").toString(), QStringLiteral("Unknown"));
    members->setMembers(loaded);
    QCOMPARE(uploader->property("text").toString(), QStringLiteral("mira"));
}

void TestServerMediaContent::emptyAudioTab()
{
    // This server has nothing but videos, so its audio tab has loaded and is empty, which differs
    // from still loading.
    showServer(m_own, 2);
    QQuickItem *empty = findItemBelow(m_view->rootObject(), QStringLiteral("emptyState"));
    QVERIFY(empty);
    QTRY_VERIFY(empty->isVisible());
    QCOMPARE(empty->property("message").toString(), QStringLiteral("There are no audio files in this server."));
    QCOMPARE(empty->property("iconPath").toString(), QStringLiteral("assets/icons/audio.svg"));
    // The empty message and the spinner must not show together, or an empty tab would look as if
    // it were still loading.
    QVERIFY(!findItemBelow(m_view->rootObject(), QStringLiteral("loadingSpinner"))->isVisible());
}

void TestServerMediaContent::deleteMenuFollowsRights_data()
{
    // The number picks server and card in the test: 0 and 1 are both in the joined server, by
    // creator, and 2 is in the user's own server, where the creator does not matter.
    QTest::addColumn<int>("which");
    QTest::addColumn<bool>("menu");
    QTest::newRow("plain member, another's card") << 0 << false;
    QTest::newRow("plain member, own card") << 1 << true;
    QTest::newRow("admin, another's card") << 2 << true;
}

void TestServerMediaContent::deleteMenuFollowsRights()
{
    QFETCH(int, which);
    QFETCH(bool, menu);
    const QString server = which == 2 ? m_own : m_joined;
    const QString media = which == 0 ? m_joinedByOther : which == 1 ? m_joinedByMe : m_ownMedia[0];
    // The own server's items are videos on tab 0, while the joined server's are images on tab 1.
    showServer(server, which == 2 ? 0 : 1);
    QTRY_VERIFY(card(media));
    click(child(card(media), "cardArea"), Qt::RightButton);
    QQuickItem *overlay = findItemBelow(m_view->rootObject(), QStringLiteral("mediaDeleteMenu"));
    // Looked up right after the click, as the menu opens within it. A plain member's right click
    // on another's card must leave nothing behind.
    QCOMPARE(overlay != nullptr, menu);
}

void TestServerMediaContent::deleteRefreshesOnlyAfter200_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("refreshed");
    QTest::newRow("200 refreshes") << 200 << true;
    // 204 is a success in HTTP terms, but only exactly 200 leads to a refresh.
    QTest::newRow("204 does not") << 204 << false;
    QTest::newRow("500 keeps the card") << 500 << false;
}

// Deletes an item through the menu and the confirmation, once for each answer. After 200 the
// dashboard is read again and the card goes; after any other status the card stays and must still
// work.
void TestServerMediaContent::deleteRefreshesOnlyAfter200()
{
    QFETCH(int, status);
    QFETCH(bool, refreshed);
    // Another's item, so the menu comes from the admin right, not from being its creator.
    const QString media = addMedia(m_own, m_other, QStringLiteral("server-video"), 1);
    showServer(m_own);
    QTRY_VERIFY(card(media));
    const QString dashboardPath = kServers + m_own + QStringLiteral("/dashboard");
    // Loading the server has already read this path, so the check is on the difference and not on
    // the total.
    const qsizetype before = requests("GET", dashboardPath);
    // For 200 no fault is set and the service carries out the deletion itself.
    if (status != 200)
        m_fixture.service().faults().failWith(mediaPath(m_own, media), status, R"({"message":"Not this time."})");
    // Only the 500 is logged. An expected message that never arrives fails the test, so it must
    // not be announced for the 204; it also has to be registered before the request goes out.
    if (status >= 300)
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("^Failed to delete media: .*500")));

    QQuickItem *root = m_view->rootObject();
    click(child(card(media), "cardArea"), Qt::RightButton);
    QQuickItem *menu = findItemBelow(root, QStringLiteral("mediaDeleteMenu"));
    QVERIFY(menu);
    QCOMPARE(text(child(menu, "menuRow0"), "label"), QStringLiteral("Delete"));
    click(child(menu, "menuRow0"));
    QTRY_VERIFY(!findItemBelow(root, QStringLiteral("mediaDeleteMenu")));
    QQuickItem *confirm = nullptr;
    // The assignment is inside the condition so that each poll searches again; the button does not
    // exist until the dialog has been built.
    QTRY_VERIFY((confirm = findItemBelow(root, QStringLiteral("confirmButton"))) && confirm->isVisible());
    QVERIFY(text(root, "question").contains(QStringLiteral("Are you sure you want to delete this media?")));
    QCOMPARE(text(root, "subMessage"), QStringLiteral("This action cannot be undone."));
    // Choosing Delete in the menu must send nothing; the request waits for the confirmation.
    QCOMPARE(requests("DELETE", mediaPath(m_own, media)), 0);
    click(confirm);
    QTRY_COMPARE(requests("DELETE", mediaPath(m_own, media)), 1);
    // The dialog closes whatever the answer.
    QTRY_VERIFY(!findItemBelow(root, QStringLiteral("confirmationDialogPage")));
    if (refreshed) {
        QTRY_COMPARE(requests("GET", dashboardPath), before + 1);
        QTRY_VERIFY(!card(media));
        return;
    }
    // Gives a refresh that was wrongly queued the chance to go out before its absence is checked.
    QCoreApplication::processEvents();
    QCOMPARE(requests("GET", dashboardPath), before);
    QVERIFY(card(media));
    // Still answering: the card's like goes out and comes back.
    click(child(card(media), "likeButton"));
    QTRY_COMPARE(requests("POST", likePath(m_own, media)), 1);
    // Finds the row by media id instead of assuming a number. If the item is no longer in the
    // model it counts as not busy, so the wait ends.
    const auto likeBusy = [this, media] {
        for (int row = 0; row < model()->rowCount(); ++row) {
            const QModelIndex index = model()->index(row);
            if (index.data(ServerMediaGridModel::MediaIdRole).toString() == media)
                return index.data(ServerMediaGridModel::LikeBusyRole).toBool();
        }
        return false;
    };
    QTRY_VERIFY(!likeBusy());
    // After a refused deletion the item is still in the service. Removing it brings the shared
    // server back to its three videos for the next row and the later tests.
    m_fixture.service().state().media.remove(media);
}

void TestServerMediaContent::quickSecondLikeTapIsIgnored()
{
    showServer(m_many, 1);
    const QString media = model()->index(0).data(ServerMediaGridModel::MediaIdRole).toString();
    QTRY_VERIFY(card(media));
    // The answer to the first like is held, so the second tap is certain to fall while the first
    // is still in progress.
    m_fixture.service().faults().hold(likePath(m_many, media), 1);
    QQuickItem *like = child(card(media), "likeButton");
    click(like);
    // The count rises at once, before the service has answered.
    QCOMPARE(text(card(media), "likesText"), QStringLiteral("1"));
    QVERIFY(card(media)->property("liked").toBool());
    // The card already shows as liked, so a tap that got through would be an unlike. That is why
    // the DELETE count below must be 0 as well.
    click(like);
    QCOMPARE(text(card(media), "likesText"), QStringLiteral("1"));
    QTRY_COMPARE(requests("POST", likePath(m_many, media)), 1);
    m_fixture.service().releaseHeldAnswers();
    QTRY_VERIFY(!model()->index(0).data(ServerMediaGridModel::LikeBusyRole).toBool());
    // Checked again after the answer, to rule out a second like that was merely put off until the
    // first had finished.
    QCOMPARE(requests("POST", likePath(m_many, media)), 1);
    QCOMPARE(requests("DELETE", likePath(m_many, media)), 0);
    QCOMPARE(text(card(media), "likesText"), QStringLiteral("1"));
}

void TestServerMediaContent::failedLikeRevertsAndFreesTheButton()
{
    showServer(m_many, 1);
    const QString media = model()->index(1).data(ServerMediaGridModel::MediaIdRole).toString();
    QTRY_VERIFY(card(media));
    // Fails the first like alone, so that the second tap further down can succeed.
    m_fixture.service().faults().failWith(likePath(m_many, media), 500, {}, 1);
    click(child(card(media), "likeButton"));
    // The raised count is seen first and then its return to 0, which shows a rollback and not a
    // tap without effect.
    QCOMPARE(text(card(media), "likesText"), QStringLiteral("1"));
    QTRY_COMPARE(text(card(media), "likesText"), QStringLiteral("0"));
    QVERIFY(!card(media)->property("liked").toBool());
    // The count goes back separately from the button's release; tapping while the row is still
    // busy would be ignored.
    QTRY_VERIFY(!model()->index(1).data(ServerMediaGridModel::LikeBusyRole).toBool());
    click(child(card(media), "likeButton"));
    QTRY_COMPARE(requests("POST", likePath(m_many, media)), 2);
    QTRY_VERIFY(!model()->index(1).data(ServerMediaGridModel::LikeBusyRole).toBool());
    QCOMPARE(text(card(media), "likesText"), QStringLiteral("1"));
}

void TestServerMediaContent::likeFailingAfterItsCardScrolledAwayIsRolledBack()
{
    showServer(m_many, 1);
    const QString media = model()->index(2).data(ServerMediaGridModel::MediaIdRole).toString();
    QTRY_VERIFY(card(media));
    // Held and failing on the same path: the 500 is ready but comes only when the test releases
    // it, by which time the card has gone.
    m_fixture.service().faults().hold(likePath(m_many, media), 1);
    m_fixture.service().faults().failWith(likePath(m_many, media), 500, {}, 1);
    click(child(card(media), "likeButton"));
    QTRY_COMPARE(requests("POST", likePath(m_many, media)), 1);
    // The model keeps the changed count itself, by media id, so it does not depend on a card being
    // there.
    QCOMPARE(model()->overrideOf(media)->likes, 1);

    QQuickItem *grid = findItemBelow(m_view->rootObject(), QStringLiteral("mediaGrid"));
    QMetaObject::invokeMethod(grid, "positionViewAtEnd");
    // With 40 items the end of the list is far enough away for the grid to drop this card, and
    // null confirms it.
    QTRY_VERIFY(!card(media));
    m_fixture.service().releaseHeldAnswers();
    QTRY_VERIFY(!model()->index(2).data(ServerMediaGridModel::LikeBusyRole).toBool());
    // The entry is still there after the failure, now with the rolled-back count.
    QCOMPARE(model()->overrideOf(media)->likes, 0);

    QMetaObject::invokeMethod(grid, "positionViewAtBeginning");
    QTRY_VERIFY(card(media));
    // The card is built anew when scrolled back and has to read the corrected state, not the count
    // shown before it went.
    QCOMPARE(text(card(media), "likesText"), QStringLiteral("0"));
    QVERIFY(!card(media)->property("liked").toBool());
}

void TestServerMediaContent::failedLikeOrUnlikeLogsTheError_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<bool>("unlike");
    QTest::addColumn<QString>("expected");
    // %1 is filled with the item's like path at run time. The rows are 5 and 3, so the like starts
    // on an item that nothing has liked yet.
    QTest::newRow("like") << 5 << false << QStringLiteral("Failed to like media: POST %1: bad response, status 500, message: likes are down");
    QTest::newRow("unlike") << 3 << true << QStringLiteral("Failed to unlike media: DELETE %1: bad response, status 500, message: likes are down");
}

// The error text names the call and the service's message, never a header.
void TestServerMediaContent::failedLikeOrUnlikeLogsTheError()
{
    QFETCH(int, row);
    QFETCH(bool, unlike);
    QFETCH(QString, expected);
    showServer(m_many, 1);
    const QString media = model()->index(row).data(ServerMediaGridModel::MediaIdRole).toString();
    QTRY_VERIFY(card(media));
    // An unlike needs a liked item, so a successful like comes first. The fault is added after it,
    // or this like would fail instead.
    if (unlike) {
        click(child(card(media), "likeButton"));
        QTRY_VERIFY(!model()->index(row).data(ServerMediaGridModel::LikeBusyRole).toBool());
        QVERIFY(card(media)->property("liked").toBool());
    }
    m_fixture.service().faults().failWith(likePath(m_many, media), 500, R"({"message":"likes are down"})", 1);
    // Registered before the tap with the full text, so the message must appear exactly once in
    // this form. A missing message fails the test.
    QTest::ignoreMessage(QtDebugMsg, qPrintable(expected.arg(likePath(m_many, media))));
    click(child(card(media), "likeButton"));
    QTRY_VERIFY(!model()->index(row).data(ServerMediaGridModel::LikeBusyRole).toBool());
    // A failed like leaves the item unliked and a failed unlike leaves it liked, so the final
    // state equals the "unlike" column in both rows.
    QCOMPARE(card(media)->property("liked").toBool(), unlike);
}

void TestServerMediaContent::tapOnLikeDoesNotOpenAndTapOnCardDoes()
{
    showServer(m_many, 1);
    const QString media = model()->index(3).data(ServerMediaGridModel::MediaIdRole).toString();
    QTRY_VERIFY(card(media));
    QSignalSpy opened(model(), &ServerMediaGridModel::mediaOpened);
    // Whether this tap likes or unlikes depends on what earlier tests did to this row; here it
    // counts only that the tap does not open the item.
    click(child(card(media), "likeButton"));
    QTRY_VERIFY(!model()->index(3).data(ServerMediaGridModel::LikeBusyRole).toBool());
    QCOMPARE(opened.count(), 0);
    // The title stands for the rest of the card: a place on it that is not the like button.
    click(child(card(media), "titleText"));
    QCOMPARE(opened.count(), 1);
    QCOMPARE(opened.first().first().toString(), media);
}

// A like changes what its card shows and nothing else: no property of the dashboard or of the
// selected server notifies, so no binding that reads them runs again.
void TestServerMediaContent::likeTapNotifiesOnlyItsCard()
{
    showServer(m_many, 1);
    const int row = 4;
    const QString media = model()->index(row).data(ServerMediaGridModel::MediaIdRole).toString();
    QTRY_VERIFY(card(media));
    auto *dashboard = m_view->rootObject()->property("dashboard").value<DashboardScreenState *>();
    // Held by pointer because a QSignalSpy can be neither copied nor moved into the vector.
    std::vector<std::unique_ptr<QSignalSpy>> notifications;
    for (const QObject *object : {static_cast<const QObject *>(dashboard), static_cast<const QObject *>(dashboard->selectedServer())}) {
        const QMetaObject *meta = object->metaObject();
        // Starts after the inherited properties, so objectName and those of other base classes are
        // left out.
        for (int i = meta->propertyOffset(); i < meta->propertyCount(); ++i) {
            if (meta->property(i).hasNotifySignal())
                notifications.push_back(std::make_unique<QSignalSpy>(object, meta->property(i).notifySignal()));
        }
    }
    QSignalSpy rows(model(), &QAbstractItemModel::dataChanged);

    click(child(card(media), "likeButton"));
    // Waits for the service's answer too, so that signals sent on its arrival are counted along
    // with those of the tap.
    QTRY_VERIFY(!model()->index(row).data(ServerMediaGridModel::LikeBusyRole).toBool());
    QCOMPARE(requests("POST", likePath(m_many, media)), 1);
    QCOMPARE(text(card(media), "likesText"), QStringLiteral("1"));
    // On failure the spy's signal name is printed, which tells which property notified.
    for (const auto &spy : notifications)
        QVERIFY2(spy->isEmpty(), spy->signal().constData());
    QVERIFY(!rows.isEmpty());
    // Both ends of the reported range must be this row. A range over the whole grid would include
    // it and still be wrong.
    for (const QList<QVariant> &change : std::as_const(rows)) {
        QCOMPARE(change.at(0).toModelIndex().row(), row);
        QCOMPARE(change.at(1).toModelIndex().row(), row);
    }
}

void TestServerMediaContent::newPillFadesOutInPlaceWhenLiked()
{
    auto *dashboard = m_view->rootObject()->property("dashboard").value<DashboardScreenState *>();
    // The tracker must have loaded before the server is opened, as the tracker decides what counts
    // as new.
    QTRY_VERIFY(dashboard->newMediaTracker().isLoaded());
    // A server opened for the first time: another's item in it is new.
    ServerRecord &fresh = m_fixture.service().state().servers.create(QStringLiteral("Elm Court"), m_other);
    fresh.members.append({m_me, wire_time::now()});
    const QString media = addMedia(fresh.id, m_other, QStringLiteral("server-image"), 5);
    showServer(fresh.id, 1);
    QTRY_VERIFY(card(media));
    QQuickItem *pill = child(card(media), "newPill");
    QQuickItem *fadingSlot = child(card(media), "fadingPillSlot");
    QQuickItem *title = child(card(media), "titleText");
    QTRY_VERIFY(pill->isVisible());
    // The fading copy is made only for its fade.
    QVERIFY(!findItemBelow(card(media), QStringLiteral("fadingPill")));
    // Taken before the like, while the pill stands in its normal place; the fade and the title are
    // compared with these positions.
    const QPointF pillAt = pill->position();
    const QPointF titleAt = title->position();

    // Recorded as it happens: under load the whole fade may pass between two polls.
    QList<qreal> opacities;
    QList<QPointF> positions;
    int shown = 0;
    // The context of both connections below. It is declared after the lists, so it is destroyed
    // first and no signal can write into a list that has gone.
    QObject recording;
    // The children signal can fire more than once for the same item, which must be recorded once.
    // A QPointer becomes null when the item is deleted, so a later one at the same address is not
    // mistaken for it.
    QPointer<QQuickItem> seen;
    // The loader parents what it loads to itself before it publishes it as its item; the
    // loaded item is its last child (the first is what makes it).
    connect(fadingSlot, &QQuickItem::childrenChanged, &recording, [&] {
        const QList<QQuickItem *> loaded = fadingSlot->childItems();
        QQuickItem *fading = loaded.size() < 2 ? nullptr : loaded.last();
        if (!fading || fading == seen)
            return;
        seen = fading;
        // Inside a lambda a failed check returns from the lambda only; it marks the test as failed
        // but does not stop it.
        QCOMPARE(fading->objectName(), QStringLiteral("fadingPill"));
        ++shown;
        opacities.append(fading->opacity());
        // The pill's position inside its slot is added to the slot's own, which makes it
        // comparable with the position of the original pill.
        positions.append(fadingSlot->position() + fading->position());
        connect(fading, &QQuickItem::opacityChanged, &recording, [&, fading] {
            opacities.append(fading->opacity());
            positions.append(fadingSlot->position() + fading->position());
        });
    });
    click(child(card(media), "likeButton"));
    QTRY_VERIFY(!pill->isVisible());
    // It shows once where the pill stood and fades there from 1 to 0, then goes.
    QTRY_COMPARE(shown, 1);
    // The loader has let go of its item, so the fade is over and the recorded lists are complete.
    QTRY_VERIFY(!fadingSlot->property("item").value<QQuickItem *>());
    QCOMPARE(opacities.first(), 1.0);
    QCOMPARE(opacities.last(), 0.0);
    // Read backwards the values must be ascending, so over time the opacity never rises.
    QVERIFY(std::is_sorted(opacities.crbegin(), opacities.crend()));
    QVERIFY(std::all_of(positions.cbegin(), positions.cend(), [&](QPointF at) { return at == pillAt; }));
    QVERIFY(!pill->isVisible());
    // The pill going away must not shift the rest of the card.
    QCOMPARE(title->position(), titleAt);
    // Row 0 is the only item of this server. The wait keeps the like from still being in progress
    // when the window is destroyed.
    QTRY_VERIFY(!model()->index(0).data(ServerMediaGridModel::LikeBusyRole).toBool());
}

void TestServerMediaContent::thumbnailsWaitForTheCookieThenLoadOnce()
{
    // A server of its own, so no late request of an earlier test's cards counts here.
    ServerRecord &fresh = m_fixture.service().state().servers.create(QStringLiteral("Dogwood"), m_other);
    fresh.members.append({m_me, wire_time::now()});
    for (int i = 0; i < 30; ++i)
        addMedia(fresh.id, m_other, QStringLiteral("server-image"), 10 + i);
    QQuickItem *root = m_view->rootObject();
    // Set before the server is shown. showServer() still sees the dashboard's cookie arrive, while
    // the scene keeps it from the grid.
    root->setProperty("holdCookie", true);
    showServer(fresh.id, 1);
    QTRY_VERIFY(findItemBelow(root, QStringLiteral("cookieSpinner")));
    // Thumbnail paths begin with this folder, so neither the service's own calls nor pictures of
    // other servers are counted.
    const QString folder = QStringLiteral("/media/server/") + fresh.id + u'/';
    const auto thumbnailGets = [this, folder] {
        QList<LoggedRequest> gets;
        for (const LoggedRequest &request : m_fixture.service().requestLog().entries()) {
            if (request.method == "GET" && request.path.startsWith(folder))
                gets.append(request);
        }
        return gets;
    };
    // Lets pending requests go out, so that the 0 below means none were made and not that none had
    // been sent yet.
    QCoreApplication::processEvents();
    QCOMPARE(thumbnailGets().size(), 0);

    root->setProperty("holdCookie", false);
    // Every card the grid has built (in sight or in its cache band) asks once; no other does.
    const auto builtPaths = [this] {
        // Collects the thumbnail paths of rows that have a card right now. It is worked out anew
        // on each call, as the grid may still be building.
        QStringList paths;
        for (int row = 0; row < model()->rowCount(); ++row) {
            const QModelIndex index = model()->index(row);
            if (card(index.data(ServerMediaGridModel::MediaIdRole).toString()))
                paths.append(QUrl(index.data(ServerMediaGridModel::ThumbnailUrlRole).toString()).path());
        }
        return paths;
    };
    QTRY_VERIFY(!builtPaths().isEmpty() && thumbnailGets().size() == builtPaths().size());
    // If all 30 rows had cards, the test could not show that rows without one send no request.
    QVERIFY(builtPaths().size() < model()->rowCount());
    QStringList asked;
    for (const LoggedRequest &request : thumbnailGets()) {
        asked.append(request.path);
        // The CDN request carries the signed cookie but not the authorization header, which
        // belongs to the service's own calls.
        QVERIFY(request.header("cookie").contains("CloudFront-Policy="));
        QVERIFY(!request.hasHeader("authorization"));
    }
    // Requests arrive in no fixed order, so both lists are sorted. Comparing them whole also rules
    // out one path asked twice while another is left out.
    asked.sort();
    QStringList built = builtPaths();
    built.sort();
    QCOMPARE(asked, built);
}

void TestServerMediaContent::missingThumbnailFallsBackOnceThenShowsTheError()
{
    // The item names a thumbnail that was never stored. At an age of 1 minute it is the newest in
    // the server, so it is row 0 below.
    const QString media = addMedia(m_joined, m_other, QStringLiteral("server-image"), 1, false);
    showServer(m_joined, 1);
    QTRY_VERIFY(card(media));
    const QString path = QUrl(model()->index(0).data(ServerMediaGridModel::ThumbnailUrlRole).toString()).path();
    // One request for the thumbnail and one by the fallback, both to the same path.
    QTRY_COMPARE(requests("GET", path), 2);
    QQuickItem *fallback = nullptr;
    QTRY_VERIFY((fallback = findItemBelow(card(media), QStringLiteral("fallbackImage"))));
    QTRY_COMPARE(qobject_cast<ControlledGifImage *>(fallback)->status(), ControlledGifImage::Status::Error);
    // Counted again once the error shows, since a further attempt after it would be a retry loop.
    QCOMPARE(requests("GET", path), 2);
    // The server is shared, so the item without a picture is taken out again.
    m_fixture.service().state().media.remove(media);
}


// Only the class declaration has to come before this; the member functions defined further down
// are ordinary definitions and are linked in as usual.
QTEST_MAIN(TestServerMediaContent)
#include "tst_server_media_content.moc"

void TestServerMediaContent::previewsKeepTheirDarkPanelAroundTheThumbnail_data()
{
    // Each row gives points that must show the bare panel and points that must show the picture,
    // for a wide thumbnail that fills its box and a narrow one that does not.
    QTest::addColumn<QString>("context");
    QTest::addColumn<QSize>("thumbnail");
    // Points of the card, the preview at its top, 357 x 200.8, and what each shows.
    QTest::addColumn<QList<QPointF>>("panelPoints");
    QTest::addColumn<QList<QPointF>>("picturePoints");
    // Half of the card's width of 357 and about half of the preview's height, so it lies on the
    // picture in every row.
    const QPointF middle(178.5, 100);
    // The image card insets its picture by 8.5 and rounds it by 5; the video card fills the box.
    QTest::newRow("image, covered") << QStringLiteral("server-image") << QSize(320, 180)
                                    << QList<QPointF>{{4.5, 100}, {178.5, 4.5}, {8.7, 8.7}}
                                    << QList<QPointF>{middle, {20, 100}};
    // A 60 x 200 picture fitted into the inset height of about 183.8 is some 55 wide, from about
    // 151 to 206. The points at x 60 and 300 therefore lie on the panel to its left and right.
    QTest::newRow("image, contained") << QStringLiteral("server-image") << QSize(60, 200)
                                      << QList<QPointF>{{4.5, 100}, {60, 100}, {300, 100}} << QList<QPointF>{middle};
    // The picture fills the whole box, so there is no panel to look for, and points 4.5 from the
    // edge must already show the picture.
    QTest::newRow("video, covered") << QStringLiteral("server-video") << QSize(320, 180) << QList<QPointF>{}
                                    << QList<QPointF>{middle, {4.5, 100}, {178.5, 4.5}};
    // Without the inset the same picture is about 60 wide, from about 148 to 209, which again
    // leaves x 60 and 300 on the panel.
    QTest::newRow("video, contained") << QStringLiteral("server-video") << QSize(60, 200)
                                      << QList<QPointF>{{60, 100}, {300, 100}} << QList<QPointF>{middle};
}

// With a thumbnail shown, the preview draws only what the picture leaves of its panel; the
// window here is white, so any part of the dark panel that went missing shows.
void TestServerMediaContent::previewsKeepTheirDarkPanelAroundTheThumbnail()
{
    // In the covered image row the point 8.7, 8.7 tests the rounding: the corner's arc is centred
    // at 13.5, 13.5 with radius 5, and the point is about 6.8 away, so the panel must show there
    // although it is inside the picture's square.
    QFETCH(QString, context);
    QFETCH(QSize, thumbnail);
    QFETCH(QList<QPointF>, panelPoints);
    QFETCH(QList<QPointF>, picturePoints);
    ServerRecord &fresh = m_fixture.service().state().servers.create(QStringLiteral("Elm Court"), m_other);
    fresh.members.append({m_me, wire_time::now()});
    const QString media = addMedia(fresh.id, m_other, context, 5);
    ServiceContext &state = m_fixture.service().state();
    // Replaces the 320 x 180 thumbnail that addMedia() stored with one of this row's size. It has
    // to happen before the server is shown, or the card could load the first one.
    state.blobs.put(*state.media.byId(media)->thumbnailS3Key, jpeg(thumbnail.width(), thumbnail.height()), "image/jpeg");
    showServer(fresh.id, context == QLatin1String("server-video") ? 0 : 1);
    QTRY_VERIFY(card(media));
    // The image is created by a loader, so it may not exist yet; a missing loader or item counts
    // as not shown and the wait goes on.
    const auto shown = [this, media] {
        const QQuickItem *loader = findItemBelow(card(media), QStringLiteral("networkImage"));
        const auto *view = loader ? loader->property("item").value<ControlledGifImage *>() : nullptr;
        return view && view->status() == ControlledGifImage::Status::Ready;
    };
    // Turns a point of the card into a point of the window and reads that pixel of the grab. The
    // two match when one scene unit is one pixel.
    const auto colourAt = [this, media](const QImage &window, QPointF point) {
        return window.pixelColor(card(media)->mapToScene(point).toPoint());
    };
    // JPEG does not keep a colour exactly, so up to 6 steps per channel are allowed. The panel is
    // drawn directly and is compared without this margin.
    const auto near = [](const QColor &a, const QColor &b) {
        return qAbs(a.red() - b.red()) <= 6 && qAbs(a.green() - b.green()) <= 6 && qAbs(a.blue() - b.blue()) <= 6;
    };
    QTRY_VERIFY(shown());
    QImage window;
    // A loaded image may not have been drawn yet, so the window is grabbed again until the picture
    // appears. The last grab stays in the variable and all further checks read that same frame.
    QTRY_VERIFY(near(colourAt(window = m_view->grabWindow(), picturePoints.first()), kThumbnailColour));
    for (const QPointF &point : picturePoints)
        QVERIFY2(near(colourAt(window, point), kThumbnailColour), qPrintable(QStringLiteral("picture at %1,%2: %3").arg(point.x()).arg(point.y()).arg(colourAt(window, point).name())));
    // No pixel inside the outline lets the white through: the picture's red is 40, the panel's
    // 14 and the outline's 32, so a lighter pixel is a gap between what the preview draws. The
    // rounded corners and the video's duration badge are left out.
    const bool video = context == QLatin1String("server-video");
    QPointF lightest;
    int lightestRed = 0;
    // Goes over the preview in steps of one pixel, starting 1.5 inside and ending short of 357 x
    // 200.8, so the blended outer edge is not read.
    for (qreal y = 1.5; y < 199.5; ++y) {
        for (qreal x = 1.5; x < 355.5; ++x) {
            // Leaves out four corners of about 9 pixels each, where the rounding shows the white
            // window, and for videos the area right of 250 and below 150 with the badge.
            if (((x < 9 || x > 348) && (y < 9 || y > 192)) || (video && x > 250 && y > 150))
                continue;
            // Red is enough to find a gap: white has 255 there, far above anything the preview
            // draws. The position is kept for the failure message.
            if (const int red = colourAt(window, {x, y}).red(); red > lightestRed) {
                lightestRed = red;
                lightest = {x, y};
            }
        }
    }
    // The limit of 50 is above the picture's 40 plus the JPEG margin of 6, and still low enough to
    // catch a pixel with a fair share of white mixed in.
    QVERIFY2(lightestRed <= 50, qPrintable(QStringLiteral("red %1 at %2,%3").arg(lightestRed).arg(lightest.x()).arg(lightest.y())));
    for (const QPointF &point : panelPoints)
        QVERIFY2(colourAt(window, point) == QColor(0x0E, 0x0E, 0x10), qPrintable(QStringLiteral("panel at %1,%2: %3").arg(point.x()).arg(point.y()).arg(colourAt(window, point).name())));
    m_fixture.service().state().media.remove(media);
}
