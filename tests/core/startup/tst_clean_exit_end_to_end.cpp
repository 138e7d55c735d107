#include <QBuffer>
#include <QDateTime>
#include <QImage>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>

#include "features/dashboard/services/seen_media/file_seen_media_storage.h"
#include "shared/services/secure_storage.h"
#include "support/service_fixture.h"

namespace {
const QString kEmail = QStringLiteral("lin@corvalen.test");
const QString kPassword = QStringLiteral("correct horse");
constexpr int kTitleBarHeight = 32;
// Where the window of 1280 x 720 at zoom 1 shows what the rows click: the first banner of the
// sidebar, the user tab's gear and the media bar's upload button.
const QPoint kFirstBanner(119, kTitleBarHeight + 58);
const QRect kFirstBannerName(40, kTitleBarHeight + 45, 160, 26);
constexpr int kGearX = 219;
constexpr int kGearFromBottom = 28;
const QPoint kUploadButton(478, 71);
// The right sidebar's settings gear of the selected server, 10 px inside its title bar's right end.
constexpr int kServerSettingsFromRight = 18;
constexpr int kServerSettingsY = kTitleBarHeight + 28;
// The Server Settings dialog's Members and Bans tabs in its list of tabs on the left: across
// from the window's centre, down from the dialog's top. The dialog is centred over the whole
// window (whose size a row may change), as high as the window less 160, at most 900.
const QPoint kMembersTabFromDialog(-223, 90);
const QPoint kBansTabFromDialog(-238, 120);
// The name on each tab's first card, from the same point: white once the list shows, where the
// loading skeleton's shimmer is grey at its brightest.
const QRect kFirstMemberNameFromDialog(2, 128, 58, 20);
const QRect kFirstBannedNameFromDialog(-10, 56, 50, 16);
// The first card's picture, which opens its item in the maximized view.
const QPoint kFirstCard(456, 210);
// In the maximized view of a window 1280 x 720: its panel's action row (Download, Metadata),
// with the Metadata icon's 18 px, and the first comment's reply icon, at the top of the list
// below a one-line title and the description box.
const QPoint kDownloadButton(855, 655);
const QPoint kMetadataButton(895, 655);
const QRect kMetadataIcon(886, 646, 18, 18);
const QPoint kFirstCommentCard(1000, 342);
const QPoint kFirstCommentReplyIcon(1220, 332);
const QRect kFirstCommentReplyIconArea(1212, 324, 16, 16);
// The first comment's reply card, open below it: its send button (a faded gradient while the
// field is empty) and the start of its field.
const QRect kReplyCardSendButton(1196, 371, 22, 20);
const QRect kReplyCardFieldStart(880, 373, 24, 16);
// The save dialog over the window's centre: a patch of its light face, and its accept button.
const QRect kSaveDialogFace(350, 175, 120, 15);
const QPoint kSaveDialogAccept(756, 533);
// A band across the window through the first row of cards' pictures, at any window width.
constexpr int kCardPicturesTop = 130;
constexpr int kCardPicturesHeight = 100;
// How long a start of the client may take, up to its window taking input.
constexpr int kStartWaitMs = 120000;
// Each line of the client's log starts with its type, so its warnings can be told apart.
const QString kMessagePattern = QStringLiteral("%{type}: %{if-category}%{category}: %{endif}%{message}");

QString run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(20000)) {
        process.kill();
        process.waitForFinished();
        return {};
    }
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

QString xdotool(const QStringList &arguments)
{
    return run(QStringLiteral("xdotool"), arguments);
}

// Every line the client wrote that a warning or worse wrote, that came from QML, or that a
// library printed past the client's log.
QStringList warningsIn(const QString &log)
{
    QStringList warnings;
    for (const QString &line : log.split(u'\n', Qt::SkipEmptyParts)) {
        const bool logged = line.startsWith(u"debug: ") || line.startsWith(u"info: ");
        if (!logged || line.contains(u"qrc:/") || line.contains(u"qml:"))
            warnings.append(line);
    }
    return warnings;
}

// The client, another process, writes the file; each look gets a store of its own.
QString storedToken()
{
    SecureStorage store(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
    return awaitTask(store.read(QStringLiteral("access_token"))).value_or(QString());
}

enum class Screen {
    SignIn,
    DashboardGrid,
    UserSettings,
    UploadDialog,
    MaximizedView,
    CommentsPage,
    MetadataPage,
    DownloadInProgress,
    FullScreenPlayer,
    ServerSettings,
    ServerSettingsMembers,
    ServerSettingsBans
};
} // namespace

Q_DECLARE_METATYPE(Screen)

// The real client against the local service, on each screen a user can reach, gets a close
// request from the window manager: it exits with status 0, prints no warning, and has written
// what it keeps (the store, and the seen-media marks once signed in).
class TestCleanExitEndToEnd : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void windowManagerCloseExitsCleanly_data();
    void windowManagerCloseExitsCleanly();

private:
    bool startClient();
    void clickAt(const QPoint &point) const;
    QSize windowSize() const;
    bool showScreen(Screen screen);
    // F in the maximized view's player: the window goes full screen with the video over it.
    bool enterPlayerFullScreen();
    // The first comment's reply card: a reply sent through it, then the card open again with
    // a draft in it.
    bool openReplyCard();
    // The metadata page, from the action row.
    bool openMetadataPage();
    // The item's download, chosen in the save dialog, with the CDN sending its body slowly.
    bool startDownload();
    // The paths the player or the download fetched the item's file from, in order.
    QStringList clipGets();
    // The brightest red, 0 to 1, of what the window shows in `area`; negative when unreadable.
    double brightestRed(const QRect &area) const;
    void saveScreenshot(const QString &name) const;
    // The window's mean brightness, 0 to 1, or its brightest pixel's, of the whole window or of
    // `area`; negative when it cannot be read.
    double brightness(const QRect &area = {}, bool brightest = false) const;
    // Waits until `drawn` holds of what the window shows.
    bool waitForPixels(const char *what, const std::function<bool()> &drawn) const;
    // A modal dialog tints and blurs the screen behind it: waits until the window has darkened.
    bool waitForDialogOver(double before) const;

    ServiceFixture m_fixture;
    QString m_userId;
    QString m_serverId;
    std::unique_ptr<QProcess> m_client;
    QTemporaryDir m_runtimeDir;
    // The user's downloads folder, where the save dialog starts.
    QTemporaryDir m_downloads;
    QString m_window;
    bool m_signedIn = false;
};

void TestCleanExitEndToEnd::initTestCase()
{
    for (const char *tool : {"xdotool", "wmctrl"}) {
        if (QStandardPaths::findExecutable(QLatin1String(tool)).isEmpty())
            QSKIP(qPrintable(QStringLiteral("%1 is not installed (scripts/setup installs it)").arg(QLatin1String(tool))));
    }
    m_fixture.start();
    LocalService &service = m_fixture.service();
    m_userId = service.addUser(kEmail, QStringLiteral("lin"), kPassword);
    ServiceContext &context = service.state();
    ServerRecord &server = context.servers.create(QStringLiteral("Alder Hall"), m_userId);
    m_serverId = server.id;
    // A grid of videos (the tab a server opens on), each with its thumbnail, so cards, images and
    // their decodes are on screen when the window closes.
    // A clip the player plays, so its full screen can be shown.
    QFile clipFile(QStringLiteral(":/assets/videos/background.mp4"));
    QVERIFY(clipFile.open(QIODevice::ReadOnly));
    const QByteArray clip = clipFile.readAll();
    for (int i = 0; i < 6; ++i) {
        QImage image(320, 180, QImage::Format_RGB32);
        image.fill(QColor::fromHsv(i * 50, 160, 200));
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        MediaRecord media;
        media.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
        media.serverId = server.id;
        media.createdBy = m_userId;
        media.title = QStringLiteral("Clip %1").arg(i + 1);
        media.contentType = QStringLiteral("video/mp4");
        media.mediaContext = QStringLiteral("server-video");
        media.originalFilename = QStringLiteral("clip-%1.mp4").arg(i + 1);
        media.fileSizeBytes = clip.size();
        media.uploadDate = wire_time::now();
        media.status = MediaRecord::Status::Ready;
        media.metadata = Json{{"format", {{"duration", "12.5"}}}};
        media.s3Key = QStringLiteral("media/server/%1/%2/clip.mp4").arg(server.id, media.id);
        media.thumbnailS3Key = QStringLiteral("media/server/%1/%2/thumbnail.jpg").arg(server.id, media.id);
        context.blobs.put(media.s3Key, clip, "video/mp4");
        context.blobs.put(*media.thumbnailS3Key, png, "image/png");
        // Comments, one with a reply, for the comments page to show.
        for (int c = 0; c < 3; ++c) {
            Comment comment;
            comment.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
            comment.createdBy = m_userId;
            comment.creationDate = wire_time::now() - std::chrono::hours(3 - c);
            comment.content = QStringLiteral("Comment %1 on clip %2.").arg(c + 1).arg(i + 1);
            if (c == 2)
                comment.parent = media.comments.first().id;
            media.comments.append(comment);
        }
        context.media.add(std::move(media));
    }
    // A banned user, for a card in the Bans tab.
    const QString banned = service.addUser(QStringLiteral("zed@corvalen.test"), QStringLiteral("zed"), kPassword);
    context.servers.byId(m_serverId)->bans.append({banned, wire_time::now()});
    // The client finds the downloads folder where a desktop session names it.
    QVERIFY(m_downloads.isValid());
    const QString configHome = qEnvironmentVariable("XDG_CONFIG_HOME");
    QVERIFY(!configHome.isEmpty());
    QFile userDirs(configHome + QStringLiteral("/user-dirs.dirs"));
    QVERIFY(userDirs.open(QIODevice::WriteOnly));
    userDirs.write("XDG_DOWNLOAD_DIR=\"" + m_downloads.path().toUtf8() + "\"\n");
}

void TestCleanExitEndToEnd::cleanup()
{
    m_fixture.service().faults().clear();
    if (m_client && m_client->state() != QProcess::NotRunning) {
        m_client->kill();
        m_client->waitForFinished();
    }
}

bool TestCleanExitEndToEnd::startClient()
{
    m_fixture.service().requestLog().clear();
    m_client = std::make_unique<QProcess>();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_MESSAGE_PATTERN"), kMessagePattern);
    // A desktop session provides it; without it Qt warns at every start.
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_runtimeDir.path());
    environment.remove(QStringLiteral("QT_LOGGING_RULES"));
    m_client->setProcessEnvironment(environment);
    m_client->setProcessChannelMode(QProcess::MergedChannels);
    m_client->start(QStringLiteral(CORVALEN_APP), {});
    if (!m_client->waitForStarted(kStartWaitMs)) {
        qWarning("The client did not start: %s", qPrintable(m_client->errorString()));
        return false;
    }
    const QDeadlineTimer deadline(kStartWaitMs);
    const auto waitFor = [&](const char *what, const std::function<bool()> &done) {
        while (!done()) {
            if (m_client->state() == QProcess::NotRunning) {
                qWarning("The client %s before its %s", m_client->exitStatus() == QProcess::CrashExit ? "crashed" : "exited", what);
                return false;
            }
            if (deadline.hasExpired()) {
                qWarning("Still no %s after %d s", what, kStartWaitMs / 1000);
                return false;
            }
            QTest::qWait(100);
        }
        return true;
    };
    // The update check starts once the first screen is built.
    if (!waitFor("update check", [&] {
            return m_fixture.service().requestLog().count("GET", QStringLiteral("/windows/latest.json")) > 0;
        }))
        return false;
    if (!waitFor("visible window", [&] {
            m_window = xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                                QString::number(m_client->processId())})
                           .section(u'\n', -1);
            return !m_window.isEmpty();
        }))
        return false;
    return waitFor("active window", [&] {
        xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), m_window});
        return xdotool({QStringLiteral("getactivewindow")}) == m_window;
    });
}

QSize TestCleanExitEndToEnd::windowSize() const
{
    QSize size;
    for (const QString &line : xdotool({QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), m_window}).split(u'\n')) {
        if (line.startsWith(u"WIDTH="))
            size.setWidth(line.mid(6).toInt());
        else if (line.startsWith(u"HEIGHT="))
            size.setHeight(line.mid(7).toInt());
    }
    return size;
}

void TestCleanExitEndToEnd::clickAt(const QPoint &point) const
{
    xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), m_window, QString::number(point.x()),
             QString::number(point.y()), QStringLiteral("click"), QStringLiteral("1")});
}

void TestCleanExitEndToEnd::saveScreenshot(const QString &name) const
{
    const QString dir = qEnvironmentVariable("CORVALEN_TEST_TMP");
    if (!dir.isEmpty())
        QProcess::execute(QStringLiteral("import"), {QStringLiteral("-window"), m_window, dir + u'/' + name + QStringLiteral(".png")});
}

double TestCleanExitEndToEnd::brightestRed(const QRect &area) const
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("window.png"));
    if (QProcess::execute(QStringLiteral("import"), {QStringLiteral("-window"), m_window, file}) != 0)
        return -1;
    bool ok = false;
    const double value = run(QStringLiteral("convert"),
                             {file, QStringLiteral("-crop"),
                              QStringLiteral("%1x%2+%3+%4").arg(area.width()).arg(area.height()).arg(area.x()).arg(area.y()),
                              QStringLiteral("-channel"), QStringLiteral("R"), QStringLiteral("-separate"),
                              QStringLiteral("-format"), QStringLiteral("%[fx:maxima]"), QStringLiteral("info:")})
                             .toDouble(&ok);
    return ok ? value : -1;
}

double TestCleanExitEndToEnd::brightness(const QRect &area, bool brightest) const
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("window.png"));
    if (QProcess::execute(QStringLiteral("import"), {QStringLiteral("-window"), m_window, file}) != 0)
        return -1;
    QStringList arguments{file};
    if (area.isValid())
        arguments << QStringLiteral("-crop")
                  << QStringLiteral("%1x%2+%3+%4").arg(area.width()).arg(area.height()).arg(area.x()).arg(area.y());
    arguments << QStringLiteral("-colorspace") << QStringLiteral("Gray") << QStringLiteral("-format")
              << (brightest ? QStringLiteral("%[fx:maxima]") : QStringLiteral("%[fx:mean]")) << QStringLiteral("info:");
    bool ok = false;
    const double value = run(QStringLiteral("convert"), arguments).toDouble(&ok);
    return ok ? value : -1;
}

bool TestCleanExitEndToEnd::waitForPixels(const char *what, const std::function<bool()> &drawn) const
{
    // Drawing takes seconds under a software renderer on a loaded machine.
    const QDeadlineTimer deadline(60000);
    while (!drawn()) {
        if (deadline.hasExpired()) {
            qWarning("The window never showed %s", what);
            saveScreenshot(QStringLiteral("not-shown"));
            return false;
        }
        QTest::qWait(200);
    }
    return true;
}

bool TestCleanExitEndToEnd::waitForDialogOver(double before) const
{
    // The entrance takes seconds under a software renderer on a loaded machine.
    const QDeadlineTimer deadline(60000);
    while (!deadline.hasExpired()) {
        const double now = brightness();
        if (now >= 0 && now < before * 0.75)
            return true;
        QTest::qWait(500);
    }
    qWarning("No dialog darkened the window");
    return false;
}

bool TestCleanExitEndToEnd::showScreen(Screen screen)
{
    LocalService &service = m_fixture.service();
    if (screen == Screen::SignIn)
        return true;
    const QString dashboardPath = QStringLiteral("/secure/servers/") + m_serverId + QStringLiteral("/dashboard");
    // The banner of the only server, first in the sidebar, clicked once: a second click on the
    // selected banner while the first one's request is on its way would leave no server selected.
    const QDeadlineTimer sidebar(60000);
    while (service.requestLog().count("GET", QStringLiteral("/secure/servers")) == 0 && !sidebar.hasExpired())
        QTest::qWait(100);
    // The banner takes taps once it is drawn: its name in white, where the loading shimmer is grey.
    if (!waitForPixels("the first banner's name", [&] { return brightness(kFirstBannerName, true) > 0.6; }))
        return false;
    clickAt(kFirstBanner);
    const QDeadlineTimer deadline(60000);
    while (service.requestLog().count("GET", dashboardPath) == 0 && !deadline.hasExpired())
        QTest::qWait(100);
    if (service.requestLog().count("GET", dashboardPath) == 0) {
        qWarning("Selecting the server sent no dashboard request");
        return false;
    }
    // Every card's thumbnail fetched: the grid is on screen with its pictures.
    const QDeadlineTimer thumbnails(60000);
    const auto thumbnailGets = [&] {
        int gets = 0;
        for (const LoggedRequest &request : service.requestLog().entries())
            gets += request.method == "GET" && request.path.endsWith(u"/thumbnail.jpg");
        return gets;
    };
    while (thumbnailGets() < 6 && !thumbnails.hasExpired())
        QTest::qWait(100);
    if (thumbnailGets() < 6) {
        qWarning("The grid fetched %d of 6 thumbnails", thumbnailGets());
        return false;
    }
    // The first row's pictures are drawn: their thumbnails are light colours, empty cards dark.
    const QRect pictures(0, kCardPicturesTop, windowSize().width(), kCardPicturesHeight);
    if (!waitForPixels("the cards' pictures", [&] { return brightness(pictures) > 0.16; }))
        return false;
    const double shown = brightness();
    if (screen == Screen::UserSettings) {
        const qsizetype before = service.requestLog().count("GET", QStringLiteral("/secure/users/me"));
        clickAt(QPoint(kGearX, windowSize().height() - kGearFromBottom));
        // The gear refetches the user as it opens the dialog.
        const QDeadlineTimer opened(30000);
        while (service.requestLog().count("GET", QStringLiteral("/secure/users/me")) == before && !opened.hasExpired())
            QTest::qWait(100);
        if (service.requestLog().count("GET", QStringLiteral("/secure/users/me")) == before) {
            qWarning("The gear did not open User Settings");
            return false;
        }
    } else if (screen == Screen::UploadDialog) {
        clickAt(kUploadButton);
    } else if (screen == Screen::ServerSettings || screen == Screen::ServerSettingsMembers || screen == Screen::ServerSettingsBans) {
        clickAt(QPoint(windowSize().width() - kServerSettingsFromRight, kServerSettingsY));
        if (screen != Screen::ServerSettings) {
            if (!waitForDialogOver(shown))
                return false;
            // The tab fetches its list as it opens.
            const bool members = screen == Screen::ServerSettingsMembers;
            const QString listPath = QStringLiteral("/secure/servers/") + m_serverId + (members ? QStringLiteral("/members") : QStringLiteral("/bans"));
            const QSize size = windowSize();
            const int dialogTop = (size.height() - std::min(900, size.height() - 160)) / 2;
            // The click again every few seconds: the dialog may still be on its way in.
            const QDeadlineTimer opened(60000);
            while (service.requestLog().count("GET", listPath) == 0 && !opened.hasExpired()) {
                clickAt(QPoint(size.width() / 2, dialogTop) + (members ? kMembersTabFromDialog : kBansTabFromDialog));
                const QDeadlineTimer answered(5000);
                while (service.requestLog().count("GET", listPath) == 0 && !answered.hasExpired())
                    QTest::qWait(100);
            }
            if (service.requestLog().count("GET", listPath) == 0) {
                qWarning("The %s tab did not fetch its list", members ? "Members" : "Bans");
                return false;
            }
            // Its first card drawn before the close.
            const QRect name = (members ? kFirstMemberNameFromDialog : kFirstBannedNameFromDialog).translated(size.width() / 2, dialogTop);
            return waitForPixels(members ? "the first member's card" : "the banned user's card",
                                 [&] { return brightness(name, true) > 0.6; });
        }
    } else if (screen == Screen::MaximizedView || screen == Screen::CommentsPage || screen == Screen::MetadataPage
               || screen == Screen::DownloadInProgress || screen == Screen::FullScreenPlayer) {
        // The view fetches its item as it opens.
        const QString mediaPath = QStringLiteral("/secure/servers/") + m_serverId + QStringLiteral("/media/");
        const auto itemGets = [&] {
            int gets = 0;
            for (const LoggedRequest &request : service.requestLog().entries())
                gets += request.method == "GET" && request.path.startsWith(mediaPath) && !request.path.mid(mediaPath.size()).contains(u'/');
            return gets;
        };
        clickAt(kFirstCard);
        const QDeadlineTimer opened(30000);
        while (itemGets() == 0 && !opened.hasExpired())
            QTest::qWait(100);
        if (itemGets() == 0) {
            qWarning("The card did not open its item");
            return false;
        }
        if (screen == Screen::FullScreenPlayer)
            return waitForDialogOver(shown) && enterPlayerFullScreen();
        if (screen == Screen::CommentsPage)
            return waitForDialogOver(shown) && openReplyCard();
        if (screen == Screen::MetadataPage)
            return waitForDialogOver(shown) && openMetadataPage();
        if (screen == Screen::DownloadInProgress)
            return waitForDialogOver(shown) && startDownload();
    }
    return screen == Screen::DashboardGrid || waitForDialogOver(shown);
}

QStringList TestCleanExitEndToEnd::clipGets()
{
    QStringList paths;
    for (const LoggedRequest &request : m_fixture.service().requestLog().entries()) {
        if (request.method == "GET" && request.path.endsWith(u"/clip.mp4"))
            paths.append(request.path);
    }
    return paths;
}

bool TestCleanExitEndToEnd::openReplyCard()
{
    LocalService &service = m_fixture.service();
    const auto replies = [&] {
        int posts = 0;
        for (const LoggedRequest &request : service.requestLog().entries())
            posts += request.method == "POST" && request.path.contains(u"/comments/");
        return posts;
    };
    const auto openCard = [&] {
        // The icons show while the pointer is over the card.
        xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), m_window, QString::number(kFirstCommentCard.x()),
                 QString::number(kFirstCommentCard.y())});
        if (!waitForPixels("the comment's icons", [&] { return brightness(kFirstCommentReplyIconArea, true) > 0.5; }))
            return false;
        clickAt(kFirstCommentReplyIcon);
        if (!waitForPixels("the reply card", [&] { return brightestRed(kReplyCardSendButton) > 0.3; }))
            return false;
        // No key of the player's among them, should the card not be open.
        xdotool({QStringLiteral("type"), QStringLiteral("--window"), m_window, QStringLiteral("ok")});
        return true;
    };
    const QString dashboardPath = QStringLiteral("/secure/servers/") + m_serverId + QStringLiteral("/dashboard");
    const qsizetype dashboardGets = service.requestLog().count("GET", dashboardPath);
    // Again every few seconds: the list may not be drawn yet.
    const QDeadlineTimer sent(60000);
    while (replies() == 0 && !sent.hasExpired()) {
        if (!openCard())
            return false;
        xdotool({QStringLiteral("key"), QStringLiteral("--window"), m_window, QStringLiteral("Return")});
        const QDeadlineTimer answered(5000);
        while (replies() == 0 && !answered.hasExpired())
            QTest::qWait(100);
    }
    if (replies() == 0) {
        qWarning("The first comment's reply card sent no reply");
        return false;
    }
    // The refetch that follows a reply, then the card open with a draft at the close.
    const QDeadlineTimer refetched(30000);
    while (service.requestLog().count("GET", dashboardPath) == dashboardGets && !refetched.hasExpired())
        QTest::qWait(100);
    // The draft drawn in its field: white text where the empty field shows its grey hint.
    return openCard() && waitForPixels("the draft in the reply card", [&] { return brightness(kReplyCardFieldStart, true) > 0.8; });
}

bool TestCleanExitEndToEnd::openMetadataPage()
{
    clickAt(kMetadataButton);
    // The Metadata icon turns from white to cyan while the page is open.
    return waitForPixels("the Metadata button's open tint", [&] {
        const double red = brightestRed(kMetadataIcon);
        return red >= 0 && red < 0.3;
    });
}

bool TestCleanExitEndToEnd::startDownload()
{
    // The player's fetch of the file first, so the slow answer below goes to the download.
    const QDeadlineTimer fetched(30000);
    while (clipGets().isEmpty() && !fetched.hasExpired())
        QTest::qWait(100);
    if (clipGets().isEmpty()) {
        qWarning("The player did not fetch its clip");
        return false;
    }
    QTest::qWait(2000);
    const QString path = clipGets().first();
    const qsizetype before = clipGets().size();
    // A body announced at 200 MB of which 2 MB come, 16 KB every 50 ms; the connection stays.
    const QByteArray head = "HTTP/1.1 200 OK\r\ncontent-type: video/mp4\r\ncontent-length: 209715200\r\n\r\n";
    m_fixture.service().faults().answerRaw(path, head + QByteArray(2 * 1024 * 1024, 'x'), 16 * 1024,
                                           std::chrono::milliseconds(50), false, 1);
    clickAt(kDownloadButton);
    if (!waitForPixels("the save dialog", [&] { return brightness(kSaveDialogFace) > 0.8; }))
        return false;
    clickAt(kSaveDialogAccept);
    const QDeadlineTimer started(30000);
    while (clipGets().size() == before && !started.hasExpired())
        QTest::qWait(100);
    if (clipGets().size() == before) {
        qWarning("The save dialog's accept started no download");
        saveScreenshot(QStringLiteral("no-download"));
        return false;
    }
    // Some of the body in the file. The save file has no name in the folder until it is
    // committed, so its size is read through the client's open file.
    const QString openFiles = QStringLiteral("/proc/%1/fd").arg(m_client->processId());
    const auto written = [&] {
        const QFileInfoList files = QDir(openFiles).entryInfoList(QDir::Files | QDir::System | QDir::NoDotAndDotDot);
        return std::any_of(files.cbegin(), files.cend(), [&](const QFileInfo &file) {
            return file.symLinkTarget().startsWith(m_downloads.path() + u'/') && file.size() > 0;
        });
    };
    const QDeadlineTimer writing(30000);
    while (!written() && !writing.hasExpired())
        QTest::qWait(100);
    if (!written()) {
        qWarning("The download wrote nothing to its file");
        return false;
    }
    return true;
}

bool TestCleanExitEndToEnd::enterPlayerFullScreen()
{
    // The player has its clip from the CDN once the video plays.
    const QDeadlineTimer fetched(30000);
    while (clipGets().isEmpty() && !fetched.hasExpired())
        QTest::qWait(100);
    if (clipGets().isEmpty()) {
        qWarning("The player did not fetch its clip");
        return false;
    }
    const QSize windowed = windowSize();
    xdotool({QStringLiteral("key"), QStringLiteral("--window"), m_window, QStringLiteral("f")});
    const QDeadlineTimer entered(30000);
    while (windowSize() == windowed && !entered.hasExpired())
        QTest::qWait(200);
    if (windowSize() == windowed) {
        qWarning("F did not make the window full screen");
        return false;
    }
    return true;
}

void TestCleanExitEndToEnd::windowManagerCloseExitsCleanly_data()
{
    QTest::addColumn<Screen>("screen");
    // In this order: the sign-in screen before the session exists, then the session is restored.
    QTest::newRow("sign-in") << Screen::SignIn;
    QTest::newRow("dashboard with grid") << Screen::DashboardGrid;
    QTest::newRow("User Settings open") << Screen::UserSettings;
    QTest::newRow("upload dialog open") << Screen::UploadDialog;
    QTest::newRow("maximized view open") << Screen::MaximizedView;
    QTest::newRow("comments page with a reply card open") << Screen::CommentsPage;
    QTest::newRow("metadata page open") << Screen::MetadataPage;
    QTest::newRow("download in progress") << Screen::DownloadInProgress;
    QTest::newRow("player in full screen") << Screen::FullScreenPlayer;
    QTest::newRow("Server Settings open") << Screen::ServerSettings;
    QTest::newRow("Server Settings Members tab open") << Screen::ServerSettingsMembers;
    QTest::newRow("Server Settings Bans tab open") << Screen::ServerSettingsBans;
}

void TestCleanExitEndToEnd::windowManagerCloseExitsCleanly()
{
    QFETCH(Screen, screen);
    if (screen != Screen::SignIn && !m_signedIn) {
        m_fixture.signIn(kEmail, kPassword);
        m_signedIn = true;
    }
    const QString tokenBefore = storedToken();
    const QString seenFile = FileSeenMediaStorage::filePath(m_userId);
    QFile::remove(seenFile);

    QVERIFY(startClient());
    LocalService &service = m_fixture.service();
    QCOMPARE(service.requestLog().count("POST", QStringLiteral("/user/refresh-access-token")), screen == Screen::SignIn ? 0 : 1);
    QVERIFY(showScreen(screen));
    saveScreenshot(QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'-'));

    // What the window manager sends for the title bar's close of a decorated window.
    QCOMPARE(QProcess::execute(QStringLiteral("wmctrl"), {QStringLiteral("-i"), QStringLiteral("-c"), m_window}), 0);
    QVERIFY2(m_client->waitForFinished(60000), "the client did not exit");
    const QString log = QString::fromLocal8Bit(m_client->readAll());
    std::fputs(qPrintable(log), stderr);
    QCOMPARE(m_client->exitStatus(), QProcess::NormalExit);
    QCOMPARE(m_client->exitCode(), 0);
    QCOMPARE(warningsIn(log), QStringList());

    if (screen == Screen::SignIn) {
        QVERIFY(storedToken().isEmpty());
        return;
    }
    // The download cut short by the close leaves nothing in the folder, not even its part.
    QCOMPARE(QDir(m_downloads.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
    // The renewed session is kept, and the marks of what the grid showed.
    const QString token = storedToken();
    QVERIFY(!token.isEmpty());
    QVERIFY(token != tokenBefore);
    QVERIFY2(QFileInfo::exists(seenFile), qPrintable(seenFile));
}

QTEST_MAIN(TestCleanExitEndToEnd)
#include "tst_clean_exit_end_to_end.moc"
