/*
 * Polls a JSON manifest on the download host, offers a newer version through a shared observable
 * state and, on request, downloads, verifies and launches its installer. A check holds the
 * manifest's address and checksum before it publishes Available, and install() does nothing
 * without them. The state also serves as the lock: while it is Downloading or Installing, checks
 * and further installs return early. Errors in a check are dropped; errors during an install are
 * logged and end in Failed, from which install() may run again.
 */
#include "shared/services/update/update_service.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <QCoroNetworkReply>
#include <chrono>
#include <memory>
#include <optional>

#include "shared/services/app_hosts.h"
#include "shared/services/app_services.h"
#include "shared/services/http/http_client.h"
#include "shared/services/pending_writes.h"
#include "shared/services/update/app_window_closer.h"
#include "shared/services/update/installer_process.h"
#include "shared/services/volume_settings.h"

Q_LOGGING_CATEGORY(lcUpdate, "corvalen.update")

namespace {
using namespace std::chrono_literals;

constexpr auto kConnectTimeout = 10s;
// Also used for the installer download, where Qt applies it to time without any bytes moving, so a
// slow but steady download is not cut off.
constexpr auto kReceiveTimeout = 30s;

// The last accepted offer. The checksum is kept in lower case because install() compares it as
// text with the result of sha256Hex().
struct HeldManifest
{
    QString url;
    QString checksum;
};

// What the update service keeps for the run; the process-wide owner holds it.
struct UpdateServiceParts
{
    // A check still waiting for the manifest ends here; its task touches nothing after a failure.
    ~UpdateServiceParts() { client.cancelAll(); }

    UpdateStateNotifier state;
    HttpClient client{HttpClient::Options{QUrl(), kConnectTimeout, kReceiveTimeout, {}}};
    QNetworkAccessManager downloadNetwork;
    std::unique_ptr<QTimer> checkTimer;
    // Survives a failed install, which is what makes a retry possible.
    std::optional<HeldManifest> heldManifest;
};

UpdateServiceParts &parts()
{
    return AppServices::get<UpdateServiceParts>();
}

std::optional<HeldManifest> &heldManifest()
{
    return parts().heldManifest;
}

// "1.4.2+7" gives 1, 4, 2. "1..2" throws for its empty piece and "1.4.2-beta" for the piece
// "2-beta".
std::vector<int> versionPieces(const QString &version)
{
    const QString core = version.section(u'+', 0, 0);
    std::vector<int> pieces;
    for (const QString &piece : core.split(u'.')) {
        // The digit test comes first because toInt() alone would accept a sign or surrounding
        // blanks; toInt() then still refuses a number too large for int.
        bool ok = !piece.isEmpty() && std::all_of(piece.begin(), piece.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
        const int value = ok ? piece.toInt(&ok) : 0;
        if (!ok)
            throw UpdateError(QStringLiteral("Invalid version: ") + version);
        pieces.push_back(value);
    }
    return pieces;
}

// Hashes the file as it lies on disk, so errors in writing it show up too. toHex() gives
// lower-case digits.
QString sha256Hex(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw UpdateError(QStringLiteral("Cannot read installer: ") + file.errorString());
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!hash.addData(&file))
        throw UpdateError(QStringLiteral("Cannot read installer: ") + file.errorString());
    return QString::fromLatin1(hash.result().toHex());
}

void setState(UpdateStatus status, std::optional<QString> version, double progress)
{
    UpdateService::state().setValue({status, std::move(version), progress});
}
} // namespace

UpdateStateNotifier &UpdateService::state()
{
    return parts().state;
}

HttpClient &UpdateService::httpClient()
{
    return parts().client;
}

QNetworkAccessManager &UpdateService::downloadNetwork()
{
    return parts().downloadNetwork;
}

void UpdateService::start()
{
    std::unique_ptr<QTimer> &timer = parts().checkTimer;
    // The old timer goes first, so a repeated start() still leaves a single timer.
    timer.reset();
    check();
    timer = std::make_unique<QTimer>();
    timer->setInterval(std::chrono::seconds(kCheckIntervalSeconds));
    QObject::connect(timer.get(), &QTimer::timeout, [] { check(); });
    timer->start();
}

QCoro::Task<void> UpdateService::check()
{
    try {
        co_await runCheck();
    } catch (const std::exception &) {
        // Failed checks are silent: the next one tries again.
    }
}

// A manifest that lacks a key, points to another host or is not newer ends the check with the
// state untouched, so an earlier offer stays. A malformed version throws, and check() swallows it.
QCoro::Task<void> UpdateService::runCheck()
{
    if (state().value().isBusy())
        co_return;
    const QString manifestUrl = QStringLiteral("https://") + AppHosts::download() + QStringLiteral("/windows/latest.json");
    HttpRequest request;
    request.method = "GET";
    request.path = manifestUrl;
    const HttpResponse response = co_await httpClient().send(std::move(request));
    if (response.body.isEmpty() || !response.json)
        co_return;
    const auto manifest = response.json->toObject();
    if (!manifest)
        co_return;
    const auto text = [&](std::string_view key) -> std::optional<QString> {
        const auto value = manifest->value(key);
        return value ? value->toString() : std::nullopt;
    };
    const auto version = text("version");
    const auto url = text("url");
    const auto checksum = text("sha256");
    if (!version || !url || !checksum)
        co_return;
    // The slash after the host belongs to the prefix: without it, a longer host name that merely
    // begins the same way would match.
    if (!url->startsWith(QStringLiteral("https://") + AppHosts::download() + QStringLiteral("/")))
        co_return;
    if (!isNewer(*version, runningVersion()))
        co_return;
    // A download may have started while the manifest was on its way: leave it alone.
    if (state().value().isBusy())
        co_return;
    // Held before the state is published, since a slot on changed() may call install() at once.
    // Finding the same offer again gives an equal state and no second notification.
    heldManifest() = HeldManifest{*url, checksum->toLower()};
    setState(UpdateStatus::Available, *version, 0);
}

// "1.10.0" is newer than "1.9.5" because 10 exceeds 9 as a number; "2.0" and "2.0.0" are equal, so
// the result is false. Both versions are parsed whole first, so a bad fourth piece throws although
// it is not compared.
bool UpdateService::isNewer(const QString &remote, const QString &running)
{
    const std::vector<int> a = versionPieces(remote);
    const std::vector<int> b = versionPieces(running);
    for (size_t i = 0; i < 3; ++i) {
        const int left = i < a.size() ? a[i] : 0;
        const int right = i < b.size() ? b[i] : 0;
        if (left != right)
            return left > right;
    }
    return false;
}

QString UpdateService::runningVersion()
{
    const QString version = QCoreApplication::applicationVersion();
    return version.isEmpty() ? QStringLiteral(CORVALEN_VERSION) : version;
}

QString UpdateService::updateFolder()
{
    return QDir::tempPath() + QStringLiteral("/CorvalenUpdate");
}

QString UpdateService::installerPath(const QString &version)
{
    // "1.5.0+3" ends up as "Corvalen-install-1.5.0_3.exe".
    QString safe = version;
    for (QChar &c : safe) {
        const bool allowed = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9')
                          || c == u'.' || c == u'-' || c == u'_';
        if (!allowed)
            c = u'_';
    }
    return updateFolder() + QStringLiteral("/Corvalen-install-") + safe + QStringLiteral(".exe");
}

const QStringList &UpdateService::installerArguments()
{
    static const QStringList arguments{QStringLiteral("/SILENT"), QStringLiteral("/SUPPRESSMSGBOXES"),
                                       QStringLiteral("/NORESTART"), QStringLiteral("/CLOSEAPPLICATIONS"),
                                       QStringLiteral("/RELAUNCH=1")};
    return arguments;
}

// The window is held by reference across the suspensions, so it must outlive the task.
QCoro::Task<void> UpdateService::install(AppWindowCloser &window)
{
    const UpdateState current = state().value();
    if (current.status != UpdateStatus::Available && current.status != UpdateStatus::Failed)
        co_return;
    if (!heldManifest())
        co_return;
    // A copy, so this run keeps the address and checksum it began with even if the held manifest
    // is reset while the download is suspended.
    const HeldManifest manifest = *heldManifest();
    const QString version = current.version.value_or(QString());
    // Turns busy before the first suspension, so a second click or a timer check in the meantime
    // returns early.
    setState(UpdateStatus::Downloading, version, 0);
    try {
        const QString folder = updateFolder();
        QDir(folder).removeRecursively();
        if (!QDir().mkpath(folder))
            throw UpdateError(QStringLiteral("Cannot create ") + folder);
        const QString path = installerPath(version);
        co_await downloadInstaller(manifest.url, path);
        // The download has closed the file by now, so the hash covers all of it. Nothing is
        // launched before this comparison, and a mismatch removes the folder with the file.
        if (sha256Hex(path) != manifest.checksum) {
            QDir(folder).removeRecursively();
            throw UpdateError(QStringLiteral("Installer checksum does not match"));
        }
        setState(UpdateStatus::Installing, version, 1);
        if (!InstallerProcess::start(path, installerArguments()))
            throw UpdateError(QStringLiteral("Cannot start the installer"));
        // Pending settings and writes must be out before destroy(), which ends the application.
        // They are flushed only after the installer has started, so a failed launch leaves the
        // application running.
        VolumeSettings::instance().flush();
        co_await PendingWrites::flushAll();
        window.destroy();
    } catch (const std::exception &error) {
        qCWarning(lcUpdate) << "Update failed:" << error.what();
        // Failed keeps the version for the next attempt and is not busy, so the periodic checks go
        // on as well.
        setState(UpdateStatus::Failed, version, 0);
    }
}

// Writes the reply to disk as it arrives instead of collecting it in memory. The strings are taken
// by value so that the coroutine owns them while it is suspended.
QCoro::Task<void> UpdateService::downloadInstaller(QString url, QString path)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw UpdateError(QStringLiteral("Cannot write installer: ") + file.errorString());
    QNetworkRequest request{QUrl(url)};
    request.setTransferTimeout(int(std::chrono::duration_cast<std::chrono::milliseconds>(kReceiveTimeout).count()));
    // An https address may not be redirected to plain http.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    std::unique_ptr<QNetworkReply> reply(downloadNetwork().get(request));
    bool writeFailed = false;
    // A failed write is only noted here and thrown after the wait, since an exception must not
    // leave a slot.
    QObject::connect(reply.get(), &QNetworkReply::readyRead, [&] {
        if (file.write(reply->readAll()) < 0)
            writeFailed = true;
    });
    const QString version = state().value().version.value_or(QString());
    QObject::connect(reply.get(), &QNetworkReply::downloadProgress, [version](qint64 received, qint64 total) {
        // Qt reports a total of -1 when the size is unknown; progress then stays at 0. Otherwise
        // 25 of 100 bytes gives 0.25.
        if (total > 0)
            setState(UpdateStatus::Downloading, version, double(received) / double(total));
    });
    co_await qCoro(reply.get()).waitForFinished();
    // Picks up whatever is still buffered when the reply finishes.
    if (file.write(reply->readAll()) < 0)
        writeFailed = true;
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // Tested before the status, which is 0 when no HTTP answer came, so a network failure is
    // reported with its own reason.
    if (reply->error() != QNetworkReply::NoError)
        throw UpdateError(QStringLiteral("Download failed: ") + reply->errorString());
    if (status < 200 || status > 299)
        throw UpdateError(QStringLiteral("Download failed with status ") + QString::number(status));
    // QFile buffers writes, so a full disk may only show at this flush.
    if (writeFailed || !file.flush())
        throw UpdateError(QStringLiteral("Cannot write installer: ") + file.errorString());
    file.close();
}

void UpdateService::resetForTests()
{
    heldManifest().reset();
    state().setValue({});
}
