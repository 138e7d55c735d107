/*
 * Drives the General tab's banner in a full dashboard window against a service running in the same
 * process. Tests prepare the service with faults, held answers or changed records, act through
 * drops, clicks or the tab's state object, then compare the tab, the dialog's message, the
 * dashboard's server and the request log. The service and the signed-in user last for the whole
 * run; the server record, the window, the faults and the log are renewed for each test. An upload
 * runs as reservation, POST to storage, verification and reload, and most checks concern where
 * that chain stops.
 */
#include <QFile>
#include <QFileInfo>
#include <QMimeData>
#include <QPointer>
#include <QQuickItem>
#include <QQuickView>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

#include <memory>
#include <utility>

#include "core/frame/app_frame.h"
#include "features/dashboard/screens/dashboard_screen_state.h"
#include "features/dashboard/services/seen_media/file_seen_media_storage.h"
#include "features/dashboard/utils/new_media/new_media_tracker.h"
#include "features/dashboard/widgets/central_menu/central_menu_state.h"
#include "features/dashboard/widgets/server_content/right_sidebar/general_tab/server_settings_general_tab_content_state.h"
#include "features/dashboard/widgets/server_content/right_sidebar/server_settings_dialog_state.h"
#include "shared/services/images/image_loader.h"
#include "shared/widgets/controlled_gif_image/controlled_gif_image.h"
#include "support/image_fixtures.h"
#include "support/resident_memory.h"
#include "support/scene_points.h"
#include "support/dashboard_scene.h"
#include "support/service_fixture.h"
#include "support/storage_form.h"
#include "support/test_clock.h"
#include "support/visual_tree.h"

Q_IMPORT_QML_PLUGIN(CorvalenPlugin)

namespace {

using Phase = ServerBannerPhase::Value;
using Content = ServerSettingsGeneralTabContentState::BannerContent;

constexpr qint64 kMiB = 1024 * 1024;
// Object storage is played by the same local service, so its requests share one log and one set of
// fault rules with the others.
const QString kStorage = QStringLiteral("/upload");

// Drags `data` over the scene to `at` and drops it there, as the platform's drag does.
void dropOnto(QQuickWindow *window, QPoint at, QMimeData *data)
{
    // The order matters: a drop finds its target through the enter and move before it. sendEvent
    // returns after delivery, so the data may live on the caller's stack.
    QDragEnterEvent enter(at, Qt::CopyAction, data, Qt::LeftButton, {});
    QCoreApplication::sendEvent(window, &enter);
    QDragMoveEvent move(at, Qt::CopyAction, data, Qt::LeftButton, {});
    QCoreApplication::sendEvent(window, &move);
    QDropEvent drop(QPointF(at), Qt::CopyAction, data, Qt::LeftButton, {});
    QCoreApplication::sendEvent(window, &drop);
}

} // namespace

// The General tab's banner against the local service: both loads at opening, choosing by
// drop and by the file dialog, the upload's wire and what the dashboard is told, the failures
// that keep the choice and withdraw the reservation, closing during the storage POST,
// deletion after its confirmation, refusals of a demoted admin, and the memory a very large
// picture takes from preview to verify.
class TestServerSettingsBanner : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void openingLoadsInfoAndBannerTogether();
    void bannerReplyOtherThan200IsNoBanner();
    void droppedPictureIsUploadedAndHandedToTheDashboard();
    void choiceIsCheckedAndOnlyTheFirstCounts_data();
    void choiceIsCheckedAndOnlyTheFirstCounts();
    void cancelBringsBackWhatWasThere();
    void failedUploadKeepsTheChoice_data();
    void failedUploadKeepsTheChoice();
    void closingDuringTheStoragePostAbortsAndWithdraws();
    void unreadableVerifyReplyCountsAsVerified();
    void dropWithoutAPathIsSentFromItsBytes();
    void deleteAsksThenSends();
    void bannerWithoutMediaIdIsNotDeletable();
    void demotedAdminAndLargePictureAreRefused();
    void largeBannerIsPreviewedAndSentWithoutBeingHeldWhole();

private:
    void show();
    QQuickItem *find(const QString &name) const { return findItemBelow(m_view->contentItem(), name); }
    DashboardScreenState *state() const { return dashboardOf(*m_view); }
    ServerSettingsDialogState *open(const QString &serverId) { return openServerSettings(state(), serverId); }
    static QQuickItem *page(ServerSettingsDialogState *dialog) { return serverSettingsPage(dialog); }
    ServerSettingsGeneralTabContentState *tabOf(ServerSettingsDialogState *dialog) const;
    void click(QQuickItem *item);
    QString picture(const QString &name, int width = 90, int height = 40);
    // Presses the banner button in its "Upload Banner" phase and waits for the upload to end.
    void upload(ServerSettingsGeneralTabContentState *tab, int timeoutMs = 10000);
    QString serverPath() const { return QStringLiteral("/secure/servers/") + m_serverId; }
    // "METHOD path" of every request of this server and of object storage, in order.
    QStringList wire();

    // One service for the whole run; what a test changes in it stays unless init() or cleanup()
    // undoes it.
    ServiceFixture m_fixture;
    // The pictures go away with the test object. A name used twice would overwrite the earlier
    // file.
    QTemporaryDir m_files;
    std::unique_ptr<QQuickView> m_view;
    QString m_userId;
    // Set anew by init(), so serverPath() differs from test to test.
    QString m_serverId;
};

void TestServerSettingsBanner::initTestCase()
{
    m_fixture.start();
    QVERIFY(m_files.isValid());
    m_userId = m_fixture.service().addUser(QStringLiteral("lin@corvalen.test"), QStringLiteral("lin"), QStringLiteral("correct horse"));
    // Signed in once here; the later tests use the same session.
    m_fixture.signIn(QStringLiteral("lin@corvalen.test"), QStringLiteral("correct horse"));
}

// Runs before each test and each table row, so even rows of one table do not share a server.
void TestServerSettingsBanner::init()
{
    ImageLoader::clear();
    // The user stays the same across tests, so the seen-media file an earlier one wrote would
    // carry over.
    QFile::remove(FileSeenMediaStorage::filePath(m_userId));
    ServiceContext &context = m_fixture.service().state();
    // A server of its own per test, made by another user who made this one an admin.
    static int round = 0;
    const QString owner = m_fixture.service().addUser(QStringLiteral("owner%1@corvalen.test").arg(++round),
                                                      QStringLiteral("owner%1").arg(round), QStringLiteral("correct horse"));
    // A reference to the stored record: the lines below edit the service's own data without a
    // request.
    ServerRecord &server = context.servers.create(QStringLiteral("Banner Club %1").arg(round), owner);
    server.members.append({m_userId, wire_time::now()});
    server.admins.append(m_userId);
    // This is 4 GiB, so that even the 200 MiB upload is not refused for space. The LL makes the
    // shift 64 bits wide; in an int it would overflow.
    server.capacityBytes = 1LL << 32;
    m_serverId = server.id;
    m_fixture.service().faults().clear();
    // Cleared last, so that a test starts with an empty log.
    m_fixture.service().requestLog().clear();
}

void TestServerSettingsBanner::cleanup()
{
    // The order lets go of the service first: no new faults, then the answers still held, and only
    // then is the window closed, so nothing waits on a held request. It also runs after a failed
    // test.
    m_fixture.service().faults().clear();
    m_fixture.service().releaseHeldAnswers();
    m_fixture.service().state().bannerThumbnailAfterRequests = 0;
    closeDashboard(m_view);
}

// Called by each test and not by init(), so a test can still change the service before the
// dashboard loads from it.
void TestServerSettingsBanner::show()
{
    m_view = showDashboard();
    QVERIFY(m_view);
}

// Gives null when the tab is not on the page. The state belongs to one opening of the dialog, so
// fetch it again after reopening.
ServerSettingsGeneralTabContentState *TestServerSettingsBanner::tabOf(ServerSettingsDialogState *dialog) const
{
    QQuickItem *tab = findItemBelow(page(dialog), QStringLiteral("ServerSettingsGeneralTabContent"));
    return tab ? tab->property("tabState").value<ServerSettingsGeneralTabContentState *>() : nullptr;
}

void TestServerSettingsBanner::click(QQuickItem *item)
{
    QTest::mouseClick(m_view.get(), Qt::LeftButton, {}, centreOf(item));
}

QString TestServerSettingsBanner::picture(const QString &name, int width, int height)
{
    const QString path = m_files.filePath(name);
    QFile file(path);
    // The content is PNG whatever the name's extension, so a refused clip.mp4 is refused by its
    // name. An empty path reports a failed write.
    if (!file.open(QIODevice::WriteOnly) || file.write(ImageFixtures::png(width, height, Qt::darkCyan)) < 0)
        return QString();
    return path;
}

// Expects a choice already made. It returns once the upload has ended, well or badly, and leaves
// the outcome to the caller.
void TestServerSettingsBanner::upload(ServerSettingsGeneralTabContentState *tab, int timeoutMs)
{
    QCOMPARE(tab->bannerPhase(), Phase::BannerPreview);
    QCOMPARE(tab->bannerButtonLabel(), QStringLiteral("Upload Banner"));
    QQuickItem *button = find(QStringLiteral("bannerButton"));
    // The button may become active a little after the choice, and an earlier click would be lost.
    QTRY_VERIFY(button->property("active").toBool());
    click(button);
    // Checked without waiting: the click itself must start the upload, or the wait below would
    // pass at once.
    QVERIFY(tab->isUploadingBanner());
    QTRY_VERIFY_WITH_TIMEOUT(!tab->isUploadingBanner(), timeoutMs);
}

QStringList TestServerSettingsBanner::wire()
{
    QStringList lines;
    for (const LoggedRequest &entry : m_fixture.service().requestLog().entries()) {
        // The added slash leaves out the request for the server's own record, whose path ends at
        // the id. With the id replaced by {s}, lines can be compared across servers. The path is
        // copied because replace() changes the string in place.
        if (entry.path.startsWith(serverPath() + u'/') || entry.path == kStorage)
            lines.append(QString::fromLatin1(entry.method) + u' ' + QString(entry.path).replace(serverPath(), QStringLiteral("{s}")));
    }
    return lines;
}

void TestServerSettingsBanner::openingLoadsInfoAndBannerTogether()
{
    show();
    // Both holds are set before the dialog opens and apply once each. If one load waited for the
    // other, the count of held answers would stay at 1.
    m_fixture.service().faults().hold(serverPath(), 1);
    m_fixture.service().faults().hold(serverPath() + QStringLiteral("/banner"), 1);
    ServerSettingsDialogState *dialog = open(m_serverId);
    QVERIFY(dialog);
    // Both are out before either has answered.
    QTRY_COMPARE(m_fixture.service().heldAnswers(), 2);
    ServerSettingsGeneralTabContentState *tab = tabOf(dialog);
    QVERIFY(tab->isLoadingBanner());
    QVERIFY(tab->isLoadingServerInfo());
    QCOMPARE(tab->bannerContent(), Content::Loading);
    m_fixture.service().releaseHeldAnswers();
    QTRY_VERIFY(!tab->isLoadingBanner());
    QVERIFY(!tab->isLoadingServerInfo());
    QCOMPARE(tab->bannerPhase(), Phase::NoBanner);
    QCOMPARE(tab->bannerButtonLabel(), QStringLiteral("Choose Banner"));
    // With both answers in, the lack of a banner is a settled result and no longer shown as
    // loading.
    QCOMPARE(tab->bannerContent(), Content::Placeholder);
    QVERIFY(!tab->showsRightBadge());
}

void TestServerSettingsBanner::bannerReplyOtherThan200IsNoBanner()
{
    show();
    // The body describes a complete banner, so the status alone is what makes the tab ignore it.
    m_fixture.service().faults().failWith(serverPath() + QStringLiteral("/banner"), 201,
                                          R"({"message":"ok","banner":{"media_id":"m-1","thumbnail_s3_key":"media/banners/x/thumbnail.jpg"}})", 1);
    ServerSettingsDialogState *dialog = open(m_serverId);
    QVERIFY(dialog);
    ServerSettingsGeneralTabContentState *tab = tabOf(dialog);
    QTRY_VERIFY(!tab->isLoadingBanner());
    QCOMPARE(tab->bannerPhase(), Phase::NoBanner);
    QCOMPARE(tab->bannerMediaId(), QString());
}

void TestServerSettingsBanner::droppedPictureIsUploadedAndHandedToTheDashboard()
{
    // The reload right after the upload finds no thumbnail yet.
    m_fixture.service().state().bannerThumbnailAfterRequests = 1;
    show();
    ServerSettingsDialogState *dialog = open(m_serverId);
    QVERIFY(dialog);
    ServerSettingsGeneralTabContentState *tab = tabOf(dialog);
    QTRY_VERIFY(!tab->isLoadingBanner());
    // The upper-case extension tests that the check ignores case, and the name must later reach
    // the service unchanged.
    const QString path = picture(QStringLiteral("PHOTO.PNG"), 900, 400);
    const qint64 size = QFileInfo(path).size();
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(path)});
    dropOnto(m_view.get(), centreOf(find(QStringLiteral("bannerArea"))), &data);
    QCOMPARE(tab->bannerPhase(), Phase::BannerPreview);
    // The drop has to end the drag state as well, since no leave event follows it.
    QVERIFY(!tab->isDraggingBanner());
    QCOMPARE(tab->selectedBannerPath(), path);
    // A file with a path is kept as a path and not read into memory; the bytes are for drops
    // without one.
    QVERIFY(!tab->selectedBannerBytes().isValid());
    QCOMPARE(tab->bannerContent(), Content::Selected);
    QTRY_COMPARE(find(QStringLiteral("bannerButtonGradient"))->opacity(), 1.0);
    // Decoded for the area, not at the picture's 900 pixels.
    auto *preview = qobject_cast<ControlledGifImage *>(find(QStringLiteral("selectedBanner")));
    QVERIFY(preview);
    QTRY_VERIFY(preview->loadedDecodeSize().isValid());
    QVERIFY2(preview->loadedDecodeSize().width() < 900, qPrintable(QString::number(preview->loadedDecodeSize().width())));

    // From here the log holds the upload alone, which lets its lines be checked by position.
    m_fixture.service().requestLog().clear();
    upload(tab);
    QTRY_COMPARE(dialog->notifications()->message(), QStringLiteral("Upload verified successfully."));
    QCOMPARE(dialog->notifications()->type(), NotificationType::Success);
    QCOMPARE(tab->bannerPhase(), Phase::BannerExists);
    QCOMPARE(tab->bannerButtonLabel(), QStringLiteral("Change Banner"));
    // No thumbnail yet: the chosen picture stays in view.
    QCOMPARE(tab->bannerThumbnailUrl(), QString());
    QCOMPARE(tab->bannerContent(), Content::Selected);
    // Until a thumbnail exists the dashboard shows the local file, so it gets the path in place of
    // an address.
    QCOMPARE(state()->selectedServer()->bannerUrl(), path);

    QStringList lines = wire();
    // Four steps in a fixed order: reserve, send to storage, verify that reservation, reload the
    // banner.
    QCOMPARE(lines.size(), 4);
    QCOMPARE(lines.at(0), QStringLiteral("POST {s}/media"));
    QCOMPARE(lines.at(1), QStringLiteral("POST /upload"));
    QVERIFY2(lines.at(2).startsWith(QStringLiteral("POST {s}/media/")) && lines.at(2).endsWith(QStringLiteral("/verify-upload")),
             qPrintable(lines.at(2)));
    QCOMPARE(lines.at(3), QStringLiteral("GET {s}/banner"));
    const LoggedRequest reserve = m_fixture.service().requestLog().matching("POST", serverPath() + QStringLiteral("/media")).first();
    // Compared byte for byte, so the order of the fields and the lack of spaces count too. The
    // size is the file's real size on disk.
    QCOMPARE(reserve.body, QByteArray(R"({"media_context":"server-banner","content_type":"image/png","original_filename":"PHOTO.PNG","file_size":)")
                               + QByteArray::number(size) + '}');
    const QList<LoggedRequest> storage = m_fixture.service().requestLog().matching("POST", kStorage);
    QList<FormPart> parts;
    verifyStorageForm(storage.first(), "image/png", parts);
    // A failed check inside a helper leaves only that helper, so the test has to stop itself
    // before it reads parts that may not have been filled.
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(parts.last().data.size(), size);
    QVERIFY(storage.first().body.contains("filename=\"PHOTO.PNG\""));

    // Opened again, the thumbnail is there and the dashboard follows it.
    QPointer<QObject> route = dialog->route();
    QVERIFY(dialog->requestClose());
    QTRY_VERIFY(!route);
    dialog = open(m_serverId);
    tab = tabOf(dialog);
    QTRY_VERIFY(!tab->isLoadingBanner());
    QCOMPARE(tab->bannerContent(), Content::Thumbnail);
    // The path handed over after the upload is replaced by the thumbnail once a load finds one.
    QCOMPARE(state()->selectedServer()->bannerUrl(), tab->bannerThumbnailUrl());
    auto *shown = qobject_cast<ControlledGifImage *>(find(QStringLiteral("bannerThumbnail")));
    QVERIFY(shown);
    QTRY_COMPARE(shown->status(), ControlledGifImage::Status::Ready);
}

void TestServerSettingsBanner::choiceIsCheckedAndOnlyTheFirstCounts_data()
{
    QTest::addColumn<bool>("dropped");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<bool>("taken");
    QTest::newRow("a video dropped") << true << QStringList{QStringLiteral("clip.mp4")} << false;
    QTest::newRow("a text file picked") << false << QStringList{QStringLiteral("notes.txt")} << false;
    // Only the name makes this a JPEG; the check goes by extension and ignores case.
    QTest::newRow("an upper-case picture picked") << false << QStringList{QStringLiteral("SNAP.JPG")} << true;
    QTest::newRow("three pictures dropped") << true
                                            << QStringList{QStringLiteral("one.png"), QStringLiteral("two.png"), QStringLiteral("three.png")}
                                            << true;
    // Files after the first are ignored, so an unsupported one among them raises no message.
    QTest::newRow("a picture, then a video dropped")
        << true << QStringList{QStringLiteral("first.webp"), QStringLiteral("second.mp4")} << true;
}

void TestServerSettingsBanner::choiceIsCheckedAndOnlyTheFirstCounts()
{
    QFETCH(bool, dropped);
    QFETCH(QStringList, names);
    QFETCH(bool, taken);
    show();
    ServerSettingsDialogState *dialog = open(m_serverId);
    QVERIFY(dialog);
    ServerSettingsGeneralTabContentState *tab = tabOf(dialog);
    QTRY_VERIFY(!tab->isLoadingBanner());
    QList<QUrl> files;
    for (const QString &name : names)
        files.append(QUrl::fromLocalFile(picture(name)));
    m_fixture.service().requestLog().clear();
    if (dropped) {
        QMimeData data;
        data.setUrls(files);
        dropOnto(m_view.get(), centreOf(find(QStringLiteral("bannerArea"))), &data);
    } else {
        // A pick in the file dialog arrives through this call, with one file.
        tab->chooseBanner(files.first());
    }
    if (taken) {
        QCOMPARE(tab->bannerPhase(), Phase::BannerPreview);
        QCOMPARE(tab->selectedBannerPath(), files.first().toLocalFile());
        QCOMPARE(dialog->notifications()->message(), QString());
    } else {
        // A refused file leaves the phase as it was.
        QCOMPARE(tab->bannerPhase(), Phase::NoBanner);
        QCOMPARE(dialog->notifications()->message(),
                 QStringLiteral("Unsupported file type. Supported banner types: .jpg, .jpeg, .png, .gif, .webp, .bmp, .heic, .heif"));
        QCOMPARE(dialog->notifications()->type(), NotificationType::Error);
    }
    // Choosing is local: neither an accepted nor a refused file causes a request.
    QCOMPARE(wire(), QStringList());
}

void TestServerSettingsBanner::cancelBringsBackWhatWasThere()
{
    show();
    ServerSettingsDialogState *dialog = open(m_serverId);
    QVERIFY(dialog);
    ServerSettingsGeneralTabContentState *tab = tabOf(dialog);
    QTRY_VERIFY(!tab->isLoadingBanner());
    // Over no banner: the placeholder and "Choose Banner".
    tab->chooseBanner(QUrl::fromLocalFile(picture(QStringLiteral("first.png"))));
    QVERIFY(tab->rightBadgeIsCancel());
    click(find(QStringLiteral("rightBadge")));
    QCOMPARE(tab->bannerPhase(), Phase::NoBanner);
    QCOMPARE(tab->bannerButtonLabel(), QStringLiteral("Choose Banner"));
    QCOMPARE(tab->selectedBannerPath(), QString());
    // Without a banner there is nothing to delete, so the badge keeps its cancel form after the
    // choice is dropped.
    QVERIFY(tab->rightBadgeIsCancel());

    // Over a banner: the banner and "Change Banner".
    tab->chooseBanner(QUrl::fromLocalFile(picture(QStringLiteral("second.png"))));
    upload(tab);
    QCOMPARE(tab->bannerPhase(), Phase::BannerExists);
    // The reload after the upload brings the thumbnail that the cancel below has to return to.
    QTRY_VERIFY(!tab->isLoadingBanner());
    tab->chooseBanner(QUrl::fromLocalFile(picture(QStringLiteral("third.png"))));
    QCOMPARE(tab->bannerContent(), Content::Selected);
    click(find(QStringLiteral("rightBadge")));
    QCOMPARE(tab->bannerPhase(), Phase::BannerExists);
    QCOMPARE(tab->bannerButtonLabel(), QStringLiteral("Change Banner"));
    // The earlier banner comes back from the tab's own state, by its thumbnail and not by the file
    // uploaded before.
    QCOMPARE(tab->bannerContent(), Content::Thumbnail);
    QVERIFY(!tab->rightBadgeIsCancel());
}

void TestServerSettingsBanner::failedUploadKeepsTheChoice_data()
{
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QString>("path");  // "{s}" for the server's path
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("storagePosts");
    QTest::addColumn<int>("cancels");
    // Success at storage is not just any 2xx: a 200 ends the upload as a failure, and the
    // reservation is withdrawn.
    QTest::newRow("storage 200") << QByteArray("POST") << kStorage << 200 << QByteArray()
                                 << QStringLiteral("Exception: Upload to S3 failed: HTTP 200") << 1 << 1;
    // The XML body gives no message to show, so the general text appears.
    QTest::newRow("storage 403 with an XML body") << QByteArray("POST") << kStorage << 403 << QByteArray("<Error><Code>AccessDenied</Code></Error>")
                                                  << QStringLiteral("An unexpected error occurred.") << 1 << 1;
    // Storage already has the file when verification fails, so one POST is counted and the
    // reservation still has to be withdrawn.
    QTest::newRow("verify 500") << QByteArray("POST") << QStringLiteral("{s}/media/") << 500 << QByteArray(R"({"message":"Verify failed."})")
                                << QStringLiteral("Verify failed.") << 1 << 1;
    // Refused at the first step: nothing goes to storage, and without a reservation there is
    // nothing to withdraw.
    QTest::newRow("reserve 409") << QByteArray("POST") << QStringLiteral("{s}/media") << 409
                                 << QByteArray(R"({"message":"Not enough storage space left on this server."})")
                                 << QStringLiteral("Not enough storage space left on this server.") << 0 << 0;
}

void TestServerSettingsBanner::failedUploadKeepsTheChoice()
{
    QFETCH(QByteArray, method);
    QFETCH(QString, path);
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QString, message);
    QFETCH(int, storagePosts);
    QFETCH(int, cancels);
    show();
    ServerSettingsDialogState *dialog = open(m_serverId);
    QVERIFY(dialog);
    ServerSettingsGeneralTabContentState *tab = tabOf(dialog);
    QTRY_VERIFY(!tab->isLoadingBanner());
    const QString file = picture(QStringLiteral("keep.png"));
    tab->chooseBanner(QUrl::fromLocalFile(file));
    // Kept for the end, to show that a failed upload tells the dashboard nothing.
    const QString before = state()->selectedServer()->bannerUrl();
    FaultRule rule;
    rule.method = method;
    rule.path = QString(path).replace(QStringLiteral("{s}"), serverPath());
    // A path ending in a slash continues with a media id that is not known beforehand, so it is
    // matched as a prefix. The others must match whole, or the reserve rule would also catch the
    // requests below it.
    rule.match = path.endsWith(u'/') ? FaultRule::Match::Prefix : FaultRule::Match::Exact;
    rule.status = status;
    rule.body = body;
    if (body.startsWith('<'))
        rule.contentType = "application/xml";
    // Once only: the withdrawal's path starts with the same prefix as verification and must get
    // the service's own answer.
    rule.times = 1;
    m_fixture.service().faults().add(rule);
    m_fixture.service().requestLog().clear();

    upload(tab);
    QTRY_COMPARE(dialog->notifications()->message(), message);
    QCOMPARE(dialog->notifications()->type(), NotificationType::Error);
    QCOMPARE(tab->bannerPhase(), Phase::BannerPreview);
    QCOMPARE(tab->bannerButtonLabel(), QStringLiteral("Upload Banner"));
    // The choice stays, so the user can press the button again without picking the file anew.
    QCOMPARE(tab->selectedBannerPath(), file);
    QCOMPARE(m_fixture.service().requestLog().count("POST", kStorage), qsizetype(storagePosts));
    const auto cancelsSent = [this] {
        const QStringList lines = wire();
        return std::count_if(lines.cbegin(), lines.cend(), [](const QString &line) { return line.endsWith(QLatin1String("/cancel-upload")); });
    };
    // The withdrawal may go out after the upload has ended for the tab, so the count is polled.
    QTRY_COMPARE(cancelsSent(), cancels);
    QCOMPARE(state()->selectedServer()->bannerUrl(), before);
    // The withdrawn reservation is gone: no banner came of it.
    QVERIFY(!m_fixture.service().state().servers.byId(m_serverId)->bannerMediaId);
}

void TestServerSettingsBanner::closingDuringTheStoragePostAbortsAndWithdraws()
{
    show();
    ServerSettingsDialogState *dialog = open(m_serverId);
    QVERIFY(dialog);
    // Guarded, because the tab's state is destroyed with the dialog and the test checks for
    // exactly that.
    QPointer<ServerSettingsGeneralTabContentState> tab = tabOf(dialog);
    QTRY_VERIFY(!tab->isLoadingBanner());
    tab->chooseBanner(QUrl::fromLocalFile(picture(QStringLiteral("held.png"))));
    // Storage takes the whole form, then never answers.
    m_fixture.service().faults().hold(kStorage, 1);
    m_fixture.service().requestLog().clear();
    // Clicked directly, since upload() would wait for an end that does not come while the answer
    // is held.
    click(find(QStringLiteral("bannerButton")));
    QTRY_COMPARE(m_fixture.service().heldAnswers(), qsizetype(1));
    // The connection must be open first, or its later absence would prove nothing.
    QCOMPARE(m_fixture.service().openStorageConnections(), qsizetype(1));
    const QString before = state()->selectedServer()->bannerUrl();

    QPointer<QObject> route = dialog->route();
    QVERIFY(dialog->requestClose());
    QTRY_VERIFY(!route);
    QVERIFY(!tab);
    // Closing the dialog has to cut the connection to storage and not leave it waiting for an
    // answer.
    QTRY_COMPARE(m_fixture.service().openStorageConnections(), qsizetype(0));
    // The withdrawal is sent although the tab that began the upload no longer exists, and it is
    // the last request.
    QTRY_VERIFY(!wire().isEmpty() && wire().last().endsWith(QLatin1String("/cancel-upload")));
    m_fixture.service().releaseHeldAnswers();
    // Looked at after the held answer was let go: a late reply from storage must not start the
    // verification.
    for (const QString &line : wire())
        QVERIFY2(!line.endsWith(QLatin1String("/verify-upload")), qPrintable(line));
    QCOMPARE(state()->selectedServer()->bannerUrl(), before);
}

void TestServerSettingsBanner::unreadableVerifyReplyCountsAsVerified()
{
    show();
    ServerSettingsDialogState *dialog = open(m_serverId);
    QVERIFY(dialog);
    ServerSettingsGeneralTabContentState *tab = tabOf(dialog);
    QTRY_VERIFY(!tab->isLoadingBanner());
    tab->chooseBanner(QUrl::fromLocalFile(picture(QStringLiteral("odd.png"))));
    FaultRule rule;
    rule.method = "POST";
    rule.path = serverPath() + QStringLiteral("/media/");
    rule.match = FaultRule::Match::Prefix;
    rule.status = 200;
    // Plain text where JSON is expected: the status says yes, but the reply cannot be read.
    rule.body = "verified";
    rule.contentType = "text/plain";
    rule.times = 1;
    m_fixture.service().faults().add(rule);
    m_fixture.service().requestLog().clear();
    upload(tab);
    // A 2xx answer: the service has the file, so nothing withdraws it and no failure shows.
    QCOMPARE(dialog->notifications()->message(), QString());
    // Guards the at(2) below, which must not be reached with a shorter list.
    QVERIFY(wire().size() >= 3);
    QVERIFY2(wire().at(2).endsWith(QLatin1String("/verify-upload")), qPrintable(wire().at(2)));
    for (const QString &line : wire())
        QVERIFY2(!line.endsWith(QLatin1String("/cancel-upload")), qPrintable(line));
}

void TestServerSettingsBanner::dropWithoutAPathIsSentFromItsBytes()
{
    show();
    ServerSettingsDialogState *dialog = open(m_serverId);
    QVERIFY(dialog);
    ServerSettingsGeneralTabContentState *tab = tabOf(dialog);
    QTRY_VERIFY(!tab->isLoadingBanner());
    const QByteArray png = ImageFixtures::png(90, 40, Qt::darkMagenta);
    QMimeData data;
    // A web address has no local path, so the tab must use the image data dropped with it, while
    // the address still ends in a file name.
    data.setUrls({QUrl(QStringLiteral("https://pictures.example/Shot.PNG"))});
    data.setData(QStringLiteral("image/png"), png);
    dropOnto(m_view.get(), centreOf(find(QStringLiteral("bannerArea"))), &data);
    QCOMPARE(tab->bannerPhase(), Phase::BannerPreview);
    QCOMPARE(tab->selectedBannerPath(), QString());
    // The dropped bytes are kept as they came. A picture decoded and encoded again would rarely
    // match them.
    QCOMPARE(tab->selectedBannerBytes().toByteArray(), png);
    QCOMPARE(tab->bannerContent(), Content::Selected);

    m_fixture.service().requestLog().clear();
    upload(tab);
    QCOMPARE(dialog->notifications()->message(), QStringLiteral("Upload verified successfully."));
    const QList<LoggedRequest> storage = m_fixture.service().requestLog().matching("POST", kStorage);
    // The list is checked before first() is used on it.
    QCOMPARE(storage.size(), qsizetype(1));
    QList<FormPart> parts;
    verifyStorageForm(storage.first(), "image/png", parts);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(parts.last().data, png);
    // No file to hand over: the dashboard gets the new thumbnail.
    QTRY_VERIFY(!tab->isLoadingBanner());
    // Here the reload's thumbnail is the only picture the dashboard could show, since the choice
    // has no path.
    QVERIFY(!tab->bannerThumbnailUrl().isEmpty());
    QCOMPARE(state()->selectedServer()->bannerUrl(), tab->bannerThumbnailUrl());
}

void TestServerSettingsBanner::deleteAsksThenSends()
{
    show();
    ServerSettingsDialogState *dialog = open(m_serverId);
    QVERIFY(dialog);
    ServerSettingsGeneralTabContentState *tab = tabOf(dialog);
    QTRY_VERIFY(!tab->isLoadingBanner());
    tab->chooseBanner(QUrl::fromLocalFile(picture(QStringLiteral("gone.png"))));
    upload(tab);
    QTRY_VERIFY(!tab->isLoadingBanner());
    QCOMPARE(tab->bannerPhase(), Phase::BannerExists);
    // Read before deleting, as the DELETE line below must name this id.
    const QString mediaId = tab->bannerMediaId();
    QVERIFY(!mediaId.isEmpty());
    QVERIFY(!tab->rightBadgeIsCancel());

    // The menu is found from the badge upwards, because the confirmation belongs to the menu
    // around the tab and not to the tab.
    auto *menu = CentralMenuState::enclosing(find(QStringLiteral("rightBadge")));
    QVERIFY(menu);
    m_fixture.service().requestLog().clear();
    click(find(QStringLiteral("rightBadge")));
    QVERIFY(menu->showingConfirmation());
    // The question is stored in three pieces, with the middle one highlighted; joined they must
    // read as one sentence.
    QCOMPARE(menu->confirmMessage() + menu->confirmHighlightedMessage() + menu->confirmEndMessage(),
             QStringLiteral("Are you sure you want to delete the server banner?"));
    QCOMPARE(menu->confirmSubMessage(), QString());
    // Opening the confirmation sends nothing; the request waits for confirm().
    QCOMPARE(wire(), QStringList());

    // The server list lies outside wire(), so its requests are counted separately, from here on.
    const qsizetype lists = m_fixture.service().requestLog().count("GET", QStringLiteral("/secure/servers"));
    // Put in place after the upload, so the badge's delay can be stepped through by hand.
    TestClock clock(false);
    awaitTask(menu->confirm());
    QCOMPARE(dialog->notifications()->message(), QStringLiteral("Media deleted successfully."));
    QCOMPARE(dialog->notifications()->type(), NotificationType::Success);
    QCOMPARE(tab->bannerPhase(), Phase::NoBanner);
    QCOMPARE(tab->bannerButtonLabel(), QStringLiteral("Choose Banner"));
    // The badge fades out still reading "Delete", and reads "Cancel" once it has.
    QVERIFY(!tab->showsRightBadge());
    QVERIFY(!tab->rightBadgeIsCancel());
    // The switch comes at 300 ms: at 299 the badge still has its old form, and one more
    // millisecond changes it.
    clock.advance(std::chrono::milliseconds(299));
    QVERIFY(!tab->rightBadgeIsCancel());
    clock.advance(std::chrono::milliseconds(1));
    QVERIFY(tab->rightBadgeIsCancel());
    // The deletion comes first and the reload after it, so the reload sees the state without the
    // banner. Later requests are not compared.
    QCOMPARE(wire().mid(0, 2), (QStringList{QStringLiteral("DELETE {s}/media/") + mediaId, QStringLiteral("GET {s}/banner")}));
    QCOMPARE(state()->selectedServer()->bannerUrl(), QString());
    // The dashboard loads its server list again, exactly once.
    QTRY_COMPARE(m_fixture.service().requestLog().count("GET", QStringLiteral("/secure/servers")), lists + 1);
}

void TestServerSettingsBanner::bannerWithoutMediaIdIsNotDeletable()
{
    show();
    // A banner object counts as a banner even when it lacks the media id; deleting needs that id
    // to build its path.
    m_fixture.service().faults().failWith(serverPath() + QStringLiteral("/banner"), 200,
                                          R"({"message":"ok","server_id":"x","banner":{"thumbnail_s3_key":null}})", 1);
    ServerSettingsDialogState *dialog = open(m_serverId);
    QVERIFY(dialog);
    ServerSettingsGeneralTabContentState *tab = tabOf(dialog);
    QTRY_VERIFY(!tab->isLoadingBanner());
    QCOMPARE(tab->bannerPhase(), Phase::BannerExists);
    auto *menu = CentralMenuState::enclosing(find(QStringLiteral("rightBadge")));
    click(find(QStringLiteral("rightBadge")));
    QVERIFY(menu->showingConfirmation());
    m_fixture.service().requestLog().clear();
    // Confirming fails inside the client, with a message and without a request.
    awaitTask(menu->confirm());
    QCOMPARE(dialog->notifications()->message(), QStringLiteral("An error occurred while deleting the banner."));
    QCOMPARE(dialog->notifications()->type(), NotificationType::Error);
    QCOMPARE(wire(), QStringList());
    QCOMPARE(tab->bannerPhase(), Phase::BannerExists);
}

// An admin demoted while the dialog is open: the service refuses the accent and the banner,
// and the tab keeps the menu, the choice and the dashboard's colour; a banner over 10 MB is
// refused by the service as well.
void TestServerSettingsBanner::demotedAdminAndLargePictureAreRefused()
{
    show();
    ServerSettingsDialogState *dialog = open(m_serverId);
    QVERIFY(dialog);
    ServerSettingsGeneralTabContentState *tab = tabOf(dialog);
    QTRY_VERIFY(!tab->isLoadingBanner());
    // Taken from the service's records behind the client's back, so the open dialog still offers
    // what an admin may do.
    m_fixture.service().state().servers.byId(m_serverId)->admins.removeAll(m_userId);
    const QString refusal = QStringLiteral("Only admins can do this.");

    const QString colour = state()->selectedServer()->accentColour();
    click(findItemBelow(page(dialog), QStringLiteral("accentSwatch")));
    QTRY_VERIFY(tab->accentMenuOpen());
    tab->saveAccentColour(QStringLiteral("#00FF00"));
    QTRY_VERIFY(!tab->isSavingAccentColour());
    QCOMPARE(dialog->notifications()->message(), refusal);
    QCOMPARE(dialog->notifications()->type(), NotificationType::Error);
    // A refused save leaves the menu open, so the chosen colour is not lost.
    QVERIFY(tab->accentMenuOpen());
    QVERIFY(!tab->isClosingAccentMenu());
    QCOMPARE(state()->selectedServer()->accentColour(), colour);

    // A dialog opened again starts without a message.
    QPointer<QObject> route = dialog->route();
    // The first request closes the accent menu and returns false; the dialog itself closes on the
    // second.
    QVERIFY(!dialog->requestClose());
    QTRY_VERIFY(!tab->accentMenuOpen());
    QVERIFY(dialog->requestClose());
    QTRY_VERIFY(!route);
    dialog = open(m_serverId);
    QVERIFY(dialog);
    tab = tabOf(dialog);
    QTRY_VERIFY(!tab->isLoadingBanner());
    const QString file = picture(QStringLiteral("refused.png"));
    tab->chooseBanner(QUrl::fromLocalFile(file));
    m_fixture.service().requestLog().clear();
    upload(tab);
    QCOMPARE(dialog->notifications()->message(), refusal);
    QCOMPARE(dialog->notifications()->type(), NotificationType::Error);
    // The reservation is what gets refused, so no byte of the picture reaches storage.
    QCOMPARE(m_fixture.service().requestLog().count("POST", kStorage), qsizetype(0));
    QCOMPARE(tab->bannerPhase(), Phase::BannerPreview);
    QCOMPARE(tab->selectedBannerPath(), file);

    // A picture over 10 MB: refused by the service before anything is sent to storage.
    m_fixture.service().state().servers.byId(m_serverId)->admins.append(m_userId);
    const QString large = picture(QStringLiteral("twelve.png"));
    // Growing the file adds zeros after the picture: it stays a readable PNG but takes 12 MiB on
    // disk, above the limit.
    QVERIFY(QFile::resize(large, 12 * kMiB));
    tab->chooseBanner(QUrl::fromLocalFile(large));
    upload(tab);
    QCOMPARE(dialog->notifications()->message(), QStringLiteral("Banner images can be at most 10 MB."));
    // The log was last cleared before the first refused upload, so this zero covers both attempts.
    QCOMPARE(m_fixture.service().requestLog().count("POST", kStorage), qsizetype(0));
    QCOMPARE(tab->selectedBannerPath(), large);
}

void TestServerSettingsBanner::largeBannerIsPreviewedAndSentWithoutBeingHeldWhole()
{
    // The service is in this process too: its storage streams to disk and its verify decodes
    // from the file, so what the process holds is what the client holds.
    const qint64 size = 200 * kMiB;
    ServiceContext &context = m_fixture.service().state();
    // Raises the service's limit to the file's exact size and keeps the old one, as 200 MiB would
    // otherwise be refused at the reservation.
    const qint64 limit = std::exchange(context.maxBannerBytes, size);
    // Restores the limit on each way out, including the early returns of failed checks.
    const auto restoreLimit = qScopeGuard([&context, limit] { context.maxBannerBytes = limit; });
    show();
    ServerSettingsDialogState *dialog = open(m_serverId);
    QVERIFY(dialog);
    ServerSettingsGeneralTabContentState *tab = tabOf(dialog);
    QTRY_VERIFY(!tab->isLoadingBanner());
    // A small upload first: what the first upload of a run sets up is not the large file's cost.
    tab->chooseBanner(QUrl::fromLocalFile(picture(QStringLiteral("small.png"))));
    upload(tab);
    QTRY_VERIFY(!tab->isLoadingBanner());
    QCOMPARE(tab->bannerPhase(), Phase::BannerExists);
    // A real picture with a sparse tail: decoders stop at its end, a whole read takes all 200 MB.
    const QString path = picture(QStringLiteral("large.png"), 1800, 800);
    QVERIFY(!path.isEmpty());
    QVERIFY(QFile::resize(path, size));
    // Reset after the small upload and the writing of the file, so neither counts towards the rise
    // measured below.
    QVERIFY(resetResidentPeak());
    const qint64 before = residentBytes();

    tab->chooseBanner(QUrl::fromLocalFile(path));
    auto *preview = qobject_cast<ControlledGifImage *>(find(QStringLiteral("selectedBanner")));
    QVERIFY(preview);
    QTRY_VERIFY(preview->loadedDecodeSize().isValid());
    // The preview is decoded smaller than the picture's 1800 pixels, which would otherwise add to
    // the peak.
    QVERIFY2(preview->loadedDecodeSize().width() < 1800, qPrintable(QString::number(preview->loadedDecodeSize().width())));
    // Both ends of 200 MB of TLS run on this one thread.
    upload(tab, 300000);
    QCOMPARE(dialog->notifications()->message(), QStringLiteral("Upload verified successfully."));
    QCOMPARE(tab->bannerPhase(), Phase::BannerExists);

    // The peak and not the current use: a buffer freed before the end still counts.
    const qint64 rise = residentPeakBytes() - before;
#if defined(__SANITIZE_ADDRESS__)
    // The sanitizer holds freed blocks in quarantine and shadows what it hands out; a whole
    // read of the file still shows as some 200 MB.
    constexpr qint64 kRiseLimit = 64 * kMiB;
#else
    // Less than a sixth of the file, so holding it whole even once goes well past the limit, with
    // room for ordinary buffers below it.
    constexpr qint64 kRiseLimit = 32 * kMiB;
#endif
    // Printed on success too, so that a slow growth shows before it reaches the limit.
    qInfo("resident memory rise from choice to verify: %.1f MiB", double(rise) / kMiB);
    QVERIFY2(rise <= kRiseLimit, qPrintable(QStringLiteral("resident memory rose by %1 MiB").arg(double(rise) / kMiB, 0, 'f', 1)));
    const ServerRecord *server = context.servers.byId(m_serverId);
    // Both the record and its optional id are tested before they are read further down.
    QVERIFY(server && server->bannerMediaId);
    const MediaRecord *banner = context.media.byId(*server->bannerMediaId);
    QVERIFY(banner);
    const auto stored = context.blobs.get(banner->s3Key);
    QVERIFY(stored);
    // Shows that the whole file arrived; a cut-off upload would also have stayed within the memory
    // limit.
    QCOMPARE(stored->size(), size);
}

QTEST_MAIN(TestServerSettingsBanner)
#include "tst_server_settings_banner.moc"
