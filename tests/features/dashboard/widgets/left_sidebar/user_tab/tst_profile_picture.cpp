/*
 * Takes a profile picture from choice to stored object, with the client and the local service in
 * one process. init() adds and signs in a new user and shows the scene; openProfile() opens the
 * settings menu by a click and returns the tab's state object once it has loaded. Tests choose a
 * picture through that object, press Apply with apply(), and read the outcome from its phase, the
 * banner notification, the root's `avatar` text and the service's request log. The log is cleared
 * just before the step being measured, as opening the menu may send requests too.
 */
#include <QFile>
#include <QFileInfo>
#include <QMimeData>
#include <QScopeGuard>
#include <QQuickItem>
#include <QQuickView>
#include <QTemporaryDir>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

#include <memory>
#include <utility>

#include "core/frame/app_frame.h"
#include "shared/services/early_key_dispatcher.h"
#include "features/dashboard/widgets/central_menu/central_menu_state.h"
#include "features/dashboard/widgets/left_sidebar/user_tab/user_settings_profile_tab_content_state.h"
#include "support/image_fixtures.h"
#include "shared/widgets/banner_notification_state.h"
#include "shared/widgets/controlled_gif_image/controlled_gif_image.h"
#include "support/qml_view.h"
#include "support/resident_memory.h"
#include "support/scene_points.h"
#include "support/service_fixture.h"
#include "support/storage_form.h"
#include "support/visual_tree.h"

// Keeps the static plugin linked in, so that the types in kScene resolve.
Q_IMPORT_QML_PLUGIN(CorvalenPlugin)

namespace {

using Phase = UserSettingsProfileTabContentState::UserAvatarPhase;

// Answers both the reservation (POST) and the deletion (DELETE). The verify call goes to a path
// below it that ends in `/verify-upload`.
const QString kReserve = QStringLiteral("/secure/users/me/profile-picture");
const QString kStorage = QStringLiteral("/upload");
constexpr qint64 kMiB = 1024 * 1024;

// Drags `data` over the scene to `at` and drops it there, as the platform's drag does.
void dropOnto(QQuickWindow *window, QPoint at, QMimeData *data)
{
    // Enter and move come before the drop, because Qt Quick hands a drop to the area that accepted
    // the drag. sendEvent() delivers at once, so the handlers have run when this function returns.
    // The events keep only a pointer to `data`, which the caller must keep alive for the call.
    QDragEnterEvent enter(at, Qt::CopyAction, data, Qt::LeftButton, {});
    QCoreApplication::sendEvent(window, &enter);
    QDragMoveEvent move(at, Qt::CopyAction, data, Qt::LeftButton, {});
    QCoreApplication::sendEvent(window, &move);
    QDropEvent drop(QPointF(at), Qt::CopyAction, data, Qt::LeftButton, {});
    QCoreApplication::sendEvent(window, &drop);
}

// `avatar` starts as "unchanged", so a test can tell a signal with an empty source from no signal
// at all. The overlay host registers itself with AppFrame when it is complete, and cleanup()
// undoes that.
const QByteArray kScene = R"(Item {
    id: root
    width: 900; height: 720
    property string avatar: "unchanged"
    Item { id: base; anchors.fill: parent
        UserTab {
            objectName: "userTab"
            x: 0; y: 600; width: 300
            username: "alice"
            identifier: "AB12"
            onProfilePictureChanged: (source) => root.avatar = source
        }
    }
    OverlayHost { id: host; objectName: "host"; anchors.fill: parent; backdrop: base
        Component.onCompleted: AppFrame.overlayHost = host }
})";

} // namespace

// The profile tab's picture in a real window against the local service: Apply's wire order
// (reserve, the signed form straight to storage, verify), the storage answers that fail it, an
// address that is not https, picks and drops of other types, deletion after its confirmation, and the
// memory a very large picture takes from preview to verify.
class TestProfilePicture : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void applySendsTheSignedFormStraightToStorageThenVerifies();
    void failedAttemptKeepsTheSelection_data();
    void failedAttemptKeepsTheSelection();
    void choiceTakesOnlyImageTypes_data();
    void choiceTakesOnlyImageTypes();
    void dropWithoutAPathIsTakenFromItsData_data();
    void dropWithoutAPathIsTakenFromItsData();
    void deleteAsksThenSends();
    void largePictureIsPreviewedAndSentWithoutBeingHeldWhole();
    void closingTheDialogCancelsTheUpload();

private:
    QQuickItem *find(const QString &name) const { return findItemBelow(m_view->contentItem(), name); }
    UserSettingsProfileTabContentState *openProfile();
    // Reached through the open menu's parent item, so it is null until openProfile() has brought
    // the menu up.
    BannerNotificationState *notifications() const;
    // Writes PNG bytes whatever the name's extension, so a file called `notes.txt` is refused for
    // its name and not for its content. Empty when the file cannot be written.
    QString picture(const QString &name, int side);
    // Presses Apply and waits for the upload to end.
    void apply(UserSettingsProfileTabContentState *profile, int timeoutMs = 5000);

    ServiceFixture m_fixture;
    // One folder for the whole run: a test that reuses a name such as `photo.png` overwrites the
    // earlier file.
    QTemporaryDir m_files;
    std::unique_ptr<QQuickView> m_view;
    // The user of the running test, kept to look up the account's record in the service.
    QString m_userId;
};

void TestProfilePicture::initTestCase()
{
    m_fixture.start();
    QVERIFY(m_files.isValid());
}

void TestProfilePicture::init()
{
    // Counts up over all tests and data rows, so each gets an account of its own: the third signs
    // in as `pic3`. With no picture left from an earlier test, the phase starts at NoAvatar.
    static int round = 0;
    const QString email = QStringLiteral("pic%1@corvalen.test").arg(++round);
    // The account has to exist before signIn() uses it, and the sign-in comes before the scene is
    // built.
    m_userId = m_fixture.service().addUser(email, QStringLiteral("pic%1").arg(round), QStringLiteral("correct horse"));
    m_fixture.signIn(email, QStringLiteral("correct horse"));
    m_view = createQmlView(kScene);
    QVERIFY(m_view);
    EarlyKeyDispatcher::instance().install(m_view.get());
    m_view->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_view.get()));
}

// Runs after failed tests as well. The faults are cleared so that an unused rule cannot hit the
// next test, and the overlay host and the key dispatcher let go of the scene before reset()
// destroys it.
void TestProfilePicture::cleanup()
{
    m_fixture.service().faults().clear();
    AppFrame::instance().setOverlayHost(nullptr);
    EarlyKeyDispatcher::instance().install(nullptr);
    m_view.reset();
}

UserSettingsProfileTabContentState *TestProfilePicture::openProfile()
{
    QTest::mouseClick(m_view.get(), Qt::LeftButton, {}, centreOf(find(QStringLiteral("settingsButton"))));
    UserSettingsProfileTabContentState *profile = nullptr;
    // The menu is looked up again on each pass, since it appears only some time after the click,
    // and its state object counts once it has stopped loading.
    const bool loaded = QTest::qWaitFor([&] {
        QQuickItem *menu = find(QStringLiteral("userSettingsMenu"));
        profile = menu ? menu->findChild<UserSettingsProfileTabContentState *>(QStringLiteral("profileState")) : nullptr;
        return profile && !profile->isLoading();
    });
    // On a timeout `profile` may point to a state that is still loading, so the result of the wait
    // decides and not the pointer.
    return loaded ? profile : nullptr;
}

BannerNotificationState *TestProfilePicture::notifications() const
{
    QQuickItem *menu = find(QStringLiteral("userSettingsMenu"));
    return menu ? menu->parentItem()->property("notifications").value<BannerNotificationState *>() : nullptr;
}

QString TestProfilePicture::picture(const QString &name, int side)
{
    const QString path = m_files.filePath(name);
    QFile file(path);
    // The file is closed when the function returns, so the caller gets a path to a picture that is
    // wholly on disk.
    if (!file.open(QIODevice::WriteOnly) || file.write(ImageFixtures::png(side, side, Qt::darkCyan)) < 0)
        return QString();
    return path;
}

// A failed check here returns from this helper alone: the test is marked as failed, but its caller
// goes on.
void TestProfilePicture::apply(UserSettingsProfileTabContentState *profile, int timeoutMs)
{
    QQuickItem *button = find(QStringLiteral("applyAvatarButton"));
    QTRY_VERIFY(button->property("buttonEnabled").toBool());
    QTest::mouseClick(m_view.get(), Qt::LeftButton, {}, centreOf(button));
    // The click has to raise the uploading flag before mouseClick() returns, or this wait would
    // end before the upload began.
    QTRY_VERIFY_WITH_TIMEOUT(!profile->isUploadingAvatar(), timeoutMs);
}

void TestProfilePicture::applySendsTheSignedFormStraightToStorageThenVerifies()
{
    UserSettingsProfileTabContentState *profile = openProfile();
    QVERIFY(profile);
    QCOMPARE(profile->avatarPhase(), Phase::NoAvatar);
    // A name that tries to add a part header of its own.
    const QString path = picture(QStringLiteral("me\"\r\nX-Evil: 1.png"), 1000);
    // A file system that refuses quotes or line breaks in names gives an empty path, and the test
    // stops here.
    QVERIFY(!path.isEmpty());
    profile->onChooseAvatarPressed(QUrl::fromLocalFile(path));
    QCOMPARE(profile->avatarPhase(), Phase::AvatarPreview);
    // One button serves two states: it cancels while a choice is pending and deletes once the
    // picture is stored.
    QCOMPARE(profile->cancelDeleteIcon(), UserSettingsProfileTabContentState::UserAvatarCancelDeleteIcon::Cancel);
    // The preview is decoded for the 80-pixel box, not at the picture's 1000 pixels.
    auto *preview = find(QStringLiteral("avatarPreview"))->findChild<ControlledGifImage *>();
    QVERIFY(preview);
    QTRY_VERIFY(preview->loadedDecodeSize().isValid());
    // 160 is twice the 80-pixel box, which leaves room for a screen at double scale and is still
    // far below 1000.
    QVERIFY2(preview->loadedDecodeSize().width() <= 160, qPrintable(QString::number(preview->loadedDecodeSize().width())));

    m_fixture.service().requestLog().clear();
    apply(profile);
    QCOMPARE(notifications()->message(), QStringLiteral("Profile picture updated successfully."));
    QCOMPARE(profile->avatarPhase(), Phase::AvatarExists);
    QCOMPARE(profile->cancelDeleteIcon(), UserSettingsProfileTabContentState::UserAvatarCancelDeleteIcon::Delete);
    QCOMPARE(profile->activeAvatarSource(), path);
    // The dashboard learns of the new picture through the tab's signal, which carries the local
    // path and not a server address.
    QCOMPARE(m_view->rootObject()->property("avatar").toString(), path);

    const auto &log = m_fixture.service().requestLog().entries();
    QStringList order;
    for (const LoggedRequest &entry : log)
        order.append(QString::fromLatin1(entry.method) + u' ' + entry.path);
    // Exactly three requests, so nothing is retried and no extra call is made between the steps.
    QCOMPARE(order.size(), 3);
    QCOMPARE(order.at(0), QStringLiteral("POST ") + kReserve);
    QCOMPARE(order.at(1), QStringLiteral("POST ") + kStorage);
    // The part between the two ends differs from upload to upload, so only the start and the end
    // of the path are compared.
    QVERIFY2(order.at(2).startsWith(QStringLiteral("POST ") + kReserve + u'/') && order.at(2).endsWith(QStringLiteral("/verify-upload")),
             qPrintable(order.at(2)));
    QVERIFY(log.at(0).hasHeader("authorization"));

    const LoggedRequest &storage = log.at(1);
    QList<FormPart> parts;
    verifyStorageForm(storage, "image/png", parts);
    // A failed check inside verifyStorageForm() ends that helper only. Without this return,
    // parts.last() could be called on an empty list.
    if (QTest::currentTestFailed())
        return;
    // The name's quote is escaped and its line break dropped: no header of its own.
    QVERIFY(storage.body.contains("filename=\"me\\\"X-Evil: 1.png\""));
    QVERIFY(!storage.body.contains("\nX-Evil"));
    // The file is the form's last part and has the size of the file on disk, although the preview
    // was decoded at a smaller size.
    QCOMPARE(parts.last().data.size(), QFileInfo(path).size());
}

void TestProfilePicture::failedAttemptKeepsTheSelection_data()
{
    // `path` is the address the fault answers for, `status` and `body` are its answer, and
    // `storagePosts` is how many forms should still reach storage.
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("storagePosts");
    // A plain 200 from storage counts as a failure, and the message names the status.
    QTest::newRow("storage 200") << kStorage << 200 << QByteArray() << QStringLiteral("Exception: Upload to S3 failed: HTTP 200") << 1;
    QTest::newRow("storage 403 with a message") << kStorage << 403 << QByteArray(R"({"message":"Policy expired."})")
                                                << QStringLiteral("Policy expired.") << 1;
    // With no body to take a message from, the general text is shown instead.
    QTest::newRow("storage 403 bare") << kStorage << 403 << QByteArray() << QStringLiteral("An unexpected error occurred.") << 1;
    // The reservation itself succeeds, but its upload address is plain http, so the client stops
    // before the form is sent: 0 posts.
    QTest::newRow("address not https") << kReserve << 200
                                       << QByteArray(R"({"message":"Upload reserved.","media_id":"m-1","presigned_s3_url_data":{"url":"http://storage.example/upload","fields":{"key":"k"}}})")
                                       << QStringLiteral("An unexpected error occurred.") << 0;
}

void TestProfilePicture::failedAttemptKeepsTheSelection()
{
    QFETCH(QString, path);
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QString, message);
    QFETCH(int, storagePosts);
    UserSettingsProfileTabContentState *profile = openProfile();
    QVERIFY(profile);
    const QString file = picture(QStringLiteral("pick.png"), 40);
    profile->onChooseAvatarPressed(QUrl::fromLocalFile(file));
    FaultRule rule;
    rule.method = "POST";
    rule.path = path;
    rule.status = status;
    rule.body = body;
    // The rule answers one request and is then used up.
    rule.times = 1;
    m_fixture.service().faults().add(rule);
    m_fixture.service().requestLog().clear();

    apply(profile);
    QCOMPARE(notifications()->message(), message);
    QCOMPARE(notifications()->type(), NotificationType::Error);
    // The choice survives the failure, so the user can press Apply again without picking the file
    // a second time.
    QCOMPARE(profile->avatarPhase(), Phase::AvatarPreview);
    QCOMPARE(profile->selectedAvatarPath(), file);
    QCOMPARE(m_fixture.service().requestLog().count("POST", kStorage), qsizetype(storagePosts));
    // A failed form must not be followed by a verify call, which would report an upload that never
    // happened.
    for (const LoggedRequest &entry : m_fixture.service().requestLog().entries())
        QVERIFY2(!entry.path.endsWith(QLatin1String("/verify-upload")), qPrintable(entry.path));
    QCOMPARE(m_view->rootObject()->property("avatar").toString(), QStringLiteral("unchanged"));
}

void TestProfilePicture::choiceTakesOnlyImageTypes_data()
{
    QTest::addColumn<bool>("dropped");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("taken");
    QTest::newRow("text file dropped") << true << QStringLiteral("notes.txt") << false;
    QTest::newRow("a video dropped") << true << QStringLiteral("clip.mp4") << false;
    // Extensions are matched without regard to case, in a drop and in a pick.
    QTest::newRow("upper-case png dropped") << true << QStringLiteral("photo.PNG") << true;
    // The dialog's filter does not stop a typed name, so a pick is checked the same way.
    QTest::newRow("text file picked") << false << QStringLiteral("notes.txt") << false;
    QTest::newRow("a program picked") << false << QStringLiteral("setup.exe") << false;
    QTest::newRow("upper-case png picked") << false << QStringLiteral("photo.PNG") << true;
}

void TestProfilePicture::choiceTakesOnlyImageTypes()
{
    QFETCH(bool, dropped);
    QFETCH(QString, name);
    QFETCH(bool, taken);
    UserSettingsProfileTabContentState *profile = openProfile();
    QVERIFY(profile);
    const QString first = picture(name, 20);
    // A drop brings two files and the first decides. When it is refused, the usable `second.png`
    // is not taken in its place; when it is accepted, the second is ignored.
    if (dropped)
        profile->onAvatarDropped({QUrl::fromLocalFile(first), QUrl::fromLocalFile(picture(QStringLiteral("second.png"), 20))});
    else
        profile->onChooseAvatarPressed(QUrl::fromLocalFile(first));
    if (taken) {
        QCOMPARE(profile->avatarPhase(), Phase::AvatarPreview);
        QCOMPARE(profile->selectedAvatarPath(), first);
        // An empty message means that no notification was raised.
        QCOMPARE(notifications()->message(), QString());
    } else {
        QCOMPARE(profile->avatarPhase(), Phase::NoAvatar);
        QCOMPARE(notifications()->message(),
                 QStringLiteral("Unsupported file type. Supported avatar types: .jpg, .jpeg, .png, .gif, .webp, .bmp, .heic, .heif"));
        QCOMPARE(notifications()->type(), NotificationType::Error);
    }
}

void TestProfilePicture::dropWithoutAPathIsTakenFromItsData_data()
{
    QTest::addColumn<bool>("local");
    // Both rows carry image bytes; they differ in whether the URL beside them leads to a file on
    // disk.
    QTest::newRow("no local path") << false;
    QTest::newRow("a local file") << true;
}

void TestProfilePicture::dropWithoutAPathIsTakenFromItsData()
{
    QFETCH(bool, local);
    UserSettingsProfileTabContentState *profile = openProfile();
    QVERIFY(profile);
    // The two pictures differ in size and colour, so the checks below can tell the dropped bytes
    // from the file's.
    const QByteArray png = ImageFixtures::png(40, 40, Qt::darkMagenta);
    const QString path = picture(QStringLiteral("photo.png"), 30);
    // Lives on the stack, which is enough because dropOnto() returns after the drop has been
    // handled.
    QMimeData data;
    data.setUrls({local ? QUrl::fromLocalFile(path) : QUrl(QStringLiteral("https://pictures.example/photo.png"))});
    data.setData(QStringLiteral("image/png"), png);
    dropOnto(m_view.get(), centreOf(find(QStringLiteral("avatarBox"))), &data);
    QCOMPARE(profile->avatarPhase(), Phase::AvatarPreview);
    // The drop ends the drag, so the highlight flag has to be down again.
    QCOMPARE(profile->isDraggingAvatar(), false);
    // Bytes are kept only for data that has no file behind it.
    QCOMPARE(profile->selectedAvatarPath(), local ? path : QString());
    QCOMPARE(profile->selectedAvatarBytes().toByteArray(), local ? QByteArray() : png);
    auto *preview = find(QStringLiteral("avatarPreview"))->findChild<ControlledGifImage *>();
    QVERIFY(preview);
    // A picture that exists only as bytes is previewed too, not just one with a path.
    QTRY_VERIFY(preview->loadedDecodeSize().isValid());

    m_fixture.service().requestLog().clear();
    apply(profile);
    QCOMPARE(notifications()->message(), QStringLiteral("Profile picture updated successfully."));
    QCOMPARE(profile->avatarPhase(), Phase::AvatarExists);
    // The bytes are let go of as a selection once the upload is done; below they turn up as the
    // active picture.
    QVERIFY(!profile->selectedAvatarBytes().isValid());
    const QList<LoggedRequest> storage = m_fixture.service().requestLog().matching("POST", kStorage);
    QCOMPARE(storage.size(), qsizetype(1));
    QList<FormPart> parts;
    verifyStorageForm(storage.first(), "image/png", parts);
    if (QTest::currentTestFailed())
        return;
    // Without a local file the name still comes from the URL, whose last segment is `photo.png`.
    QVERIFY(storage.first().body.contains("filename=\"photo.png\""));
    if (local) {
        QCOMPARE(parts.last().data.size(), QFileInfo(path).size());
        QCOMPARE(profile->activeAvatarSource(), path);
        QCOMPARE(m_view->rootObject()->property("avatar").toString(), path);
    } else {
        // Shown from the bytes it was sent from; there is no file to hand to the dashboard.
        QCOMPARE(parts.last().data, png);
        QCOMPARE(profile->activeAvatarSource(), QString());
        QCOMPARE(profile->activeAvatarBytes().toByteArray(), png);
        QCOMPARE(m_view->rootObject()->property("avatar").toString(), QStringLiteral("unchanged"));
    }
}

void TestProfilePicture::deleteAsksThenSends()
{
    UserSettingsProfileTabContentState *profile = openProfile();
    QVERIFY(profile);
    // Deletion needs a stored picture, so one is uploaded first. This also sets the root's
    // `avatar` to the file's path.
    profile->onChooseAvatarPressed(QUrl::fromLocalFile(picture(QStringLiteral("keep.png"), 40)));
    apply(profile);
    QCOMPARE(profile->avatarPhase(), Phase::AvatarExists);

    auto *menu = qobject_cast<CentralMenuState *>(find(QStringLiteral("userSettingsMenu")));
    QQuickItem *bin = find(QStringLiteral("cancelDeleteButton"));
    // The same button that cancels a pending choice; with the phase at AvatarExists a click opens
    // the confirmation.
    QTest::mouseClick(m_view.get(), Qt::LeftButton, {}, centreOf(bin));
    QVERIFY(menu->showingConfirmation());
    // The question is kept in three pieces, with the highlighted words in the middle, and must
    // read as one sentence when joined.
    QCOMPARE(menu->confirmMessage() + menu->confirmHighlightedMessage() + menu->confirmEndMessage(),
             QStringLiteral("Are you sure you want to delete your avatar?"));
    // Asking alone sends nothing: the request has to wait for the confirmation.
    QCOMPARE(m_fixture.service().requestLog().count("DELETE", kReserve), qsizetype(0));

    // confirm() returns a task, and the checks below hold only once it has finished.
    awaitTask(menu->confirm());
    QCOMPARE(m_fixture.service().requestLog().count("DELETE", kReserve), qsizetype(1));
    QCOMPARE(notifications()->message(), QStringLiteral("Profile picture deleted successfully."));
    QCOMPARE(profile->avatarPhase(), Phase::NoAvatar);
    // It held the uploaded file's path, so the empty text comes from the deletion's own signal.
    QCOMPARE(m_view->rootObject()->property("avatar").toString(), QString());
}

void TestProfilePicture::largePictureIsPreviewedAndSentWithoutBeingHeldWhole()
{
    // The service is in this process too: its storage streams to disk and its verify decodes
    // from the file, so what the process holds is what the client holds.
    const qint64 size = 200 * kMiB;
    ServiceContext &state = m_fixture.service().state();
    // Raises the service's limit to exactly the file's size and keeps the old value, so a picture
    // right at the limit has to be accepted. The guard below puts the old value back on any way
    // out, including a failed check.
    const qint64 limit = std::exchange(state.maxPictureBytes, size);
    const auto restoreLimit = qScopeGuard([&state, limit] { state.maxPictureBytes = limit; });
    UserSettingsProfileTabContentState *profile = openProfile();
    QVERIFY(profile);
    // A small upload first: what the first upload of a run sets up is not the large file's cost.
    profile->onChooseAvatarPressed(QUrl::fromLocalFile(picture(QStringLiteral("small.png"), 40)));
    apply(profile);
    QCOMPARE(profile->avatarPhase(), Phase::AvatarExists);
    // A real picture with a sparse tail: decoders stop at its end, a whole read takes all 200 MB.
    const QString path = picture(QStringLiteral("large.png"), 1000);
    QVERIFY(!path.isEmpty());
    QVERIFY(QFile::resize(path, size));
    // The peak is reset before the baseline is read; otherwise an earlier high point would count
    // towards this upload.
    QVERIFY(resetResidentPeak());
    const qint64 before = residentBytes();

    profile->onChooseAvatarPressed(QUrl::fromLocalFile(path));
    auto *preview = find(QStringLiteral("avatarPreview"))->findChild<ControlledGifImage *>();
    QVERIFY(preview);
    QTRY_VERIFY(preview->loadedDecodeSize().isValid());
    QVERIFY2(preview->loadedDecodeSize().width() <= 160, qPrintable(QString::number(preview->loadedDecodeSize().width())));
    // Both ends of 200 MB of TLS run on this one thread.
    apply(profile, 300000);
    // The wait above allows 300000 ms, five minutes, in place of the usual five seconds.
    QCOMPARE(notifications()->message(), QStringLiteral("Profile picture updated successfully."));
    QCOMPARE(profile->avatarPhase(), Phase::AvatarExists);

    // The highest point since the reset less the level before the file was chosen, so preview,
    // upload and verify are all covered, even if the memory has been freed by now.
    const qint64 rise = residentPeakBytes() - before;
#if defined(__SANITIZE_ADDRESS__)
    // The sanitizer holds freed blocks in quarantine and shadows what it hands out; a whole
    // read of the file still shows as some 200 MB.
    constexpr qint64 kRiseLimit = 64 * kMiB;
#else
    // Holding the whole file would add some 200 MiB, more than six times this limit, while buffers
    // and the small preview fit below it.
    constexpr qint64 kRiseLimit = 32 * kMiB;
#endif
    QVERIFY2(rise <= kRiseLimit, qPrintable(QStringLiteral("resident memory rose by %1 MiB").arg(double(rise) / kMiB, 0, 'f', 1)));
    const Account *account = state.accounts.byId(m_userId);
    // Both pointers are checked before the key is used in the lookup.
    QVERIFY(account && account->profilePictureS3Key);
    const auto stored = state.blobs.get(*account->profilePictureS3Key);
    QVERIFY(stored);
    // The stored object has the full 200 MiB, tail included. Without this check, a client that
    // sent only part of the file would pass the memory limit as well.
    QCOMPARE(stored->size(), size);
}

void TestProfilePicture::closingTheDialogCancelsTheUpload()
{
    // A QPointer turns null when its object is destroyed, which is how the test sees below that
    // the dialog's state is gone.
    QPointer<UserSettingsProfileTabContentState> profile = openProfile();
    QVERIFY(profile);
    profile->onChooseAvatarPressed(QUrl::fromLocalFile(picture(QStringLiteral("held.png"), 40)));
    // Storage takes the whole form, then never answers.
    m_fixture.service().faults().hold(kStorage, 1);
    m_fixture.service().requestLog().clear();
    // The click is made here and not through apply(), because that helper waits for an upload to
    // end and this one is held open.
    QQuickItem *button = find(QStringLiteral("applyAvatarButton"));
    QTRY_VERIFY(button->property("buttonEnabled").toBool());
    QTest::mouseClick(m_view.get(), Qt::LeftButton, {}, centreOf(button));
    // Waits until storage has taken the form and is holding its answer, so the Escape key arrives
    // in the middle of an upload.
    QTRY_COMPARE(m_fixture.service().heldAnswers(), qsizetype(1));
    QCOMPARE(m_fixture.service().openStorageConnections(), qsizetype(1));

    QTest::keyClick(m_view.get(), Qt::Key_Escape);
    QTRY_VERIFY(!profile);
    // The answer is still held at this point, so the connection can only have been closed from the
    // client's side. Releasing it first would blur that.
    QTRY_COMPARE(m_fixture.service().openStorageConnections(), qsizetype(0));
    m_fixture.service().releaseHeldAnswers();
    // The cancelled upload must not go on to the verify step after the answer is released.
    for (const LoggedRequest &entry : m_fixture.service().requestLog().entries())
        QVERIFY2(!entry.path.endsWith(QLatin1String("/verify-upload")), qPrintable(entry.path));
}

QTEST_MAIN(TestProfilePicture)
#include "tst_profile_picture.moc"
