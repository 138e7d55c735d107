/*
 * Checks version comparison, installer paths, update checks and installs against an HTTPS service
 * run by the test itself. The service hands out a JSON manifest and a shell script that stands in
 * for the installer and writes its arguments to a file. Most install and state tests begin with
 * offerUpdate, which serves a manifest for 9.1.0 and runs a check until the state is Available.
 * The update state is reached through static calls and so outlives a single test, which is why
 * init resets it, the service's faults and the argument file each time.
 */
#include <QtTest>
#include <QCryptographicHash>
#include <QTemporaryDir>

#include "core/window/services/window_manager.h"
#include "local_service.h"
#include "shared/services/app_hosts.h"
#include "shared/services/app_services.h"
#include "shared/services/update/update_service.h"
#include "support/service_ca.h"

Q_DECLARE_METATYPE(UpdateStatus)

namespace {
// The three values go in with one arg call, so a percent sign inside a URL is not taken for
// another placeholder. Nothing is escaped for JSON, so the values must hold no quotes or
// backslashes.
QByteArray manifest(const QString &version, const QString &url, const QString &sha256)
{
    return QStringLiteral(R"({"version":"%1","url":"%2","sha256":"%3"})").arg(version, url, sha256).toUtf8();
}
} // namespace

class TestUpdateService : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // The manifests are measured against this running version: 1.4.1 itself must count as not
        // newer, while the 9.x versions are newer.
        QCoreApplication::setApplicationVersion(QStringLiteral("1.4.1"));
        QVERIFY2(m_service.start(), qPrintable(m_service.errorString()));
        QVERIFY(m_temp.isValid());
        qputenv("CORVALEN_DOWNLOAD_HOST", m_service.downloadHost().toUtf8());
        // On Unix Qt takes its temporary path from TMPDIR, so what is written there lands in
        // m_temp and is deleted with it.
        qputenv("TMPDIR", m_temp.path().toUtf8());
        QVERIFY(trustServiceCa(m_service, m_temp.filePath(QStringLiteral("ca.pem"))));

        // This path is written into the script between single quotes, so it must not contain one.
        // The file exists only once the script has run, which lets tests tell whether the
        // installer was started.
        m_record = m_temp.filePath(QStringLiteral("installer-arguments.txt"));
        // A recording "installer", padded so the download reports progress more than once.
        m_installer = QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$@\" > '%1'\nexit 0\n").arg(m_record).toUtf8();
        // The shell leaves at "exit 0" before it gets to these two megabytes, so the padding
        // changes the download size and not what the script does.
        m_installer += QByteArray(2 * 1024 * 1024, '#');
        // The digest has to be taken after the padding, since it must cover the whole served body.
        // toHex gives lower case, which the install test turns into upper case.
        m_installerSha = QString::fromLatin1(QCryptographicHash::hash(m_installer, QCryptographicHash::Sha256).toHex());
        m_service.serveFile(QStringLiteral("/files/setup.exe"), m_installer, "application/octet-stream");
    }

    // Runs before each test function and each data row. A leftover 503 or held answer would
    // disturb the next check, and a leftover record would look like an installer that had run.
    void init()
    {
        UpdateService::resetForTests();
        m_service.faults().clear();
        QFile::remove(m_record);
    }

    void isNewer_data()
    {
        QTest::addColumn<QString>("remote");
        QTest::addColumn<QString>("running");
        QTest::addColumn<bool>("newer");
        QTest::newRow("patch above a build") << "1.4.2" << "1.4.1+20" << true;
        QTest::newRow("build part ignored") << "1.4.2+30" << "1.4.2+20" << false;
        // A version with fewer pieces is accepted: 1.4 is compared with 1.3.9 and wins at the
        // second piece, 4 against 3.
        QTest::newRow("missing piece counts 0") << "1.4" << "1.3.9" << true;
        QTest::newRow("fourth piece ignored") << "1.4.0.1" << "1.4.0" << false;
        QTest::newRow("older") << "1.3.10" << "1.4.0" << false;
        // Compared as text, "1.10.0" would sort below "1.9.0" because '1' comes before '9'.
        QTest::newRow("numbers, not text") << "1.10.0" << "1.9.0" << true;
        QTest::newRow("same") << "2.0.0" << "2.0.0" << false;
    }

    void isNewer()
    {
        QFETCH(QString, remote);
        QFETCH(QString, running);
        // QTEST compares with the "newer" column of the current row, so that column needs no
        // QFETCH.
        QTEST(UpdateService::isNewer(remote, running), "newer");
    }

    void isNewerRejectsPiecesThatAreNotNumbers()
    {
        // The last piece here is "0-beta", and "1..2" below has an empty middle piece. Both must
        // throw; only a piece missing at the end is accepted.
        QVERIFY_THROWS_EXCEPTION(UpdateError, UpdateService::isNewer("2.0.0-beta", "1.0.0"));
        QVERIFY_THROWS_EXCEPTION(UpdateError, UpdateService::isNewer("1..2", "1.0.0"));
    }

    void versionCannotLeaveTheUpdateFolder()
    {
        // The slashes, the backslash and the space each become an underscore while dots stay. The
        // ".." parts are then plain characters in one file name, and the file's directory is still
        // the update folder.
        const QString path = UpdateService::installerPath(QStringLiteral("1.5/../../evil\\x y"));
        QCOMPARE(QFileInfo(path).absolutePath(), QFileInfo(UpdateService::updateFolder()).absoluteFilePath());
        QCOMPARE(QFileInfo(path).fileName(), QStringLiteral("Corvalen-install-1.5_.._.._evil_x_y.exe"));
    }

    void manifestsThatOfferNothing_data()
    {
        QTest::addColumn<QByteArray>("body");
        // An acceptable URL, used by the rows that must be refused for their version alone.
        const QString good = "https://" + m_service.downloadHost() + "/files/setup.exe";
        QTest::newRow("plain http") << manifest("9.0.0", "http://" + m_service.downloadHost() + "/files/setup.exe", m_installerSha);
        QTest::newRow("other host") << manifest("9.0.0", "https://elsewhere.example/files/setup.exe", m_installerSha);
        // The allowed host is only the beginning of this host name, so a check that compared
        // prefixes would let it through.
        QTest::newRow("host as a prefix") << manifest("9.0.0", "https://" + m_service.downloadHost() + ".example/x", m_installerSha);
        QTest::newRow("not newer") << manifest("1.4.1", good, m_installerSha);
        QTest::newRow("not numeric") << manifest("2.0.0-beta", good, m_installerSha);
        QTest::newRow("version not text") << QByteArray(R"({"version":9,"url":"x","sha256":"y"})");
        QTest::newRow("not an object") << QByteArray("[1]");
    }

    void manifestsThatOfferNothing()
    {
        QFETCH(QByteArray, body);
        m_service.serveFile(QStringLiteral("/windows/latest.json"), body, "application/json");
        QCoro::waitFor(UpdateService::check());
        // A refused manifest must leave the default state, with no version and no error status to
        // show.
        QCOMPARE(UpdateService::state().value(), UpdateState{});
    }

    void failedCheckLeavesTheStateAlone()
    {
        offerUpdate(m_installerSha);
        // The fault is set after offerUpdate, whose own check needs a proper answer from the same
        // path.
        m_service.faults().failWith(QStringLiteral("/windows/latest.json"), 503);
        QCoro::waitFor(UpdateService::check());
        QCOMPARE(UpdateService::state().value().status, UpdateStatus::Available);
    }

    void installRunsTheVerifiedInstallerWithTheFiveArguments()
    {
        // The checksum is given in upper case.
        offerUpdate(m_installerSha.toUpper());
        // Each change is copied as it happens, because the state read after the install shows only
        // the last step.
        QList<UpdateState> states;
        connect(&UpdateService::state(), &UpdateStateNotifier::changed, this,
                [&] { states.append(UpdateService::state().value()); });
        QSignalSpy destroyed(&WindowManager::instance(), &WindowManager::windowDestroyed);

        QCoro::waitFor(UpdateService::install(WindowManager::instance()));

        // The least possible sequence is Downloading at 0, Downloading with some progress, then
        // Installing at 1.
        QVERIFY(states.size() >= 3);
        QCOMPARE(states.first(), (UpdateState{UpdateStatus::Downloading, QStringLiteral("9.1.0"), 0}));
        const auto withProgress = std::count_if(states.begin(), states.end(), [](const UpdateState &s) {
            return s.status == UpdateStatus::Downloading && s.progress > 0;
        });
        QVERIFY(withProgress >= 1);
        QCOMPARE(states.last(), (UpdateState{UpdateStatus::Installing, QStringLiteral("9.1.0"), 1}));
        QCOMPARE(destroyed.count(), 1);
        QVERIFY(QFile::exists(UpdateService::installerPath(QStringLiteral("9.1.0"))));

        // The installer is a process of its own and may still be writing when install() has ended,
        // so the file is polled until all five lines are there.
        QTRY_COMPARE(recordedArguments(),
                     QStringList({"/SILENT", "/SUPPRESSMSGBOXES", "/NORESTART", "/CLOSEAPPLICATIONS", "/RELAUNCH=1"}));
        // The connected lambda refers to the local list, so it must not stay connected once this
        // function returns.
        disconnect(&UpdateService::state(), nullptr, this, nullptr);
    }

    void wrongChecksumFailsAndRemovesTheFolder()
    {
        // Has the 64 digits of a SHA-256 value but does not match the served file, so the failure
        // comes after the download and before anything is started or any window is closed.
        offerUpdate(QString(64, u'0'));
        QSignalSpy destroyed(&WindowManager::instance(), &WindowManager::windowDestroyed);
        QCoro::waitFor(UpdateService::install(WindowManager::instance()));
        QCOMPARE(UpdateService::state().value(), (UpdateState{UpdateStatus::Failed, QStringLiteral("9.1.0"), 0}));
        QVERIFY(!QFileInfo::exists(UpdateService::updateFolder()));
        QCOMPARE(destroyed.count(), 0);
        QVERIFY(!QFile::exists(m_record));

        // "Retry" runs the installation again with the same URL and checksum.
        QCoro::waitFor(UpdateService::install(WindowManager::instance()));
        QCOMPARE(UpdateService::state().value().status, UpdateStatus::Failed);
    }

    void checkDuringDownloadChangesNothing()
    {
        offerUpdate(m_installerSha);
        m_service.faults().hold(QStringLiteral("/files/setup.exe"), 1);
        auto installing = UpdateService::install(WindowManager::instance());
        // The coroutine runs up to its first suspension when called, so the state is Downloading
        // before any event loop has turned.
        QCOMPARE(UpdateService::state().value().status, UpdateStatus::Downloading);
        // A newer manifest with another checksum arrives while the installer downloads.
        m_service.serveFile(QStringLiteral("/windows/latest.json"),
                            manifest("9.2.0", "https://" + m_service.downloadHost() + "/files/setup.exe", QString(64, u'1')),
                            "application/json");
        QCoro::waitFor(UpdateService::check());
        QCOMPARE(UpdateService::state().value().version, std::optional<QString>("9.1.0"));
        // Releasing before the request has arrived would free nothing, so the test first waits
        // until the service really holds one answer.
        QTRY_COMPARE(m_service.heldAnswers(), 1);
        m_service.releaseHeldAnswers();
        QCoro::waitFor(installing);
        QCOMPARE(UpdateService::state().value().status, UpdateStatus::Installing);
        QTRY_VERIFY(QFile::exists(m_record));
    }

    // The reverse order of the test above: the check starts first, and its answer arrives only
    // after the installation has gone through. The late 9.2.0 manifest must not replace the state.
    void checkThatEndsDuringDownloadChangesNothing()
    {
        offerUpdate(m_installerSha);
        m_service.serveFile(QStringLiteral("/windows/latest.json"),
                            manifest("9.2.0", "https://" + m_service.downloadHost() + "/files/setup.exe", QString(64, u'1')),
                            "application/json");
        // Must follow offerUpdate: its check asks for the same path and would otherwise wait for
        // an answer that nobody releases.
        m_service.faults().hold(QStringLiteral("/windows/latest.json"), 1);
        auto checking = UpdateService::check();
        QTRY_COMPARE(m_service.heldAnswers(), 1);
        QCoro::waitFor(UpdateService::install(WindowManager::instance()));
        m_service.releaseHeldAnswers();
        QCoro::waitFor(checking);
        QCOMPARE(UpdateService::state().value().status, UpdateStatus::Installing);
        QCOMPARE(UpdateService::state().value().version, std::optional<QString>("9.1.0"));
    }

private:
    // Gives an empty list while the file does not exist, so callers can poll it. The script ends
    // each argument with a newline, and skipping empty parts drops the piece after the last one.
    QStringList recordedArguments() const
    {
        QFile record(m_record);
        if (!record.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(record.readAll()).split(u'\n', Qt::SkipEmptyParts);
    }

    // Brings the service to Available for version 9.1.0 with the given checksum, right or wrong.
    // The reset comes first so that an earlier install's state cannot influence the check.
    void offerUpdate(const QString &sha256)
    {
        UpdateService::resetForTests();
        m_service.serveFile(QStringLiteral("/windows/latest.json"),
                            manifest("9.1.0", "https://" + m_service.downloadHost() + "/files/setup.exe", sha256),
                            "application/json");
        QCoro::waitFor(UpdateService::check());
        QCOMPARE(UpdateService::state().value(), (UpdateState{UpdateStatus::Available, QStringLiteral("9.1.0"), 0}));
    }

    AppServices m_services;
    LocalService m_service;
    QTemporaryDir m_temp;
    QString m_record;
    QByteArray m_installer;
    QString m_installerSha;
};

QTEST_GUILESS_MAIN(TestUpdateService)
#include "tst_update_service.moc"
