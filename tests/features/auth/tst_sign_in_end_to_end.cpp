#include <QDeadlineTimer>
#include <QProcess>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

#include <cstdio>
#include <functional>
#include <memory>

#include "core/startup/app_fonts.h"
#include "features/auth/screens/auth_screen_state.h"
#include "shared/services/secure_storage.h"
#include "support/service_fixture.h"

Q_IMPORT_QML_PLUGIN(CorvalenPlugin)

namespace {
const QString kEmail = QStringLiteral("lin@corvalen.test");
const QString kPassword = QStringLiteral("Sunrise-42x");
constexpr int kTitleBarHeight = 32;
// How long a start of the client may take, up to its window taking input.
constexpr int kStartWaitMs = 120000;
// Each line of the client's log starts with its type, so its warnings can be told apart.
const QString kMessagePattern = QStringLiteral("%{type}: %{if-category}%{category}: %{endif}%{message}");

// Runs xdotool against the display of this test; returns its output.
QString xdotool(const QStringList &arguments)
{
    QProcess process;
    process.start(QStringLiteral("xdotool"), arguments);
    if (!process.waitForFinished(20000)) {
        process.kill();
        process.waitForFinished();
        return {};
    }
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

// The lines of a client log (written with kMessagePattern) that a warning or worse wrote.
QStringList warningsIn(const QString &log)
{
    QStringList warnings;
    for (const QString &line : log.split(u'\n', Qt::SkipEmptyParts)) {
        if (line.startsWith(u"warning: ") || line.startsWith(u"critical: ") || line.startsWith(u"fatal: "))
            warnings.append(line);
    }
    return warnings;
}

// The client, another process, writes the file; a store keeps what it first read, so each look
// gets a store of its own over the same folder.
QString storedToken()
{
    SecureStorage store(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
    return awaitTask(store.read(QStringLiteral("access_token"))).value_or(QString());
}
} // namespace

// The client as its own process against the local service, driven by synthetic input on the
// display: register and log in through the sign-in screen, quit, start again, and the sign-in
// is restored without a log-in.
class TestSignInEndToEnd : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void registerLogInQuitAndRestore();

private:
    // Where an item of a page lies in the window while that page is shown.
    QPoint pointOf(const QString &name) const;
    bool startClient();
    bool quitClient();
    void clickAt(const QPoint &point) const;
    void clickOn(const QString &name) const { clickAt(pointOf(name)); }
    void type(const QString &text) const;
    void key(const char *name) const;
    void saveScreenshot(const char *name) const;

    ServiceFixture m_fixture;
    QQmlEngine m_engine;
    std::unique_ptr<QQuickItem> m_layout;
    std::unique_ptr<QProcess> m_client;
    // What the last client that quit wrote as warnings, from its start to its end.
    QStringList m_clientWarnings;
    QTemporaryDir m_runtimeDir;
    QString m_window;
};

void TestSignInEndToEnd::initTestCase()
{
    if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
        QSKIP("xdotool is not installed (scripts/setup installs it)");
    m_fixture.start();
    // The same screen built here gives the places to click in the client's window.
    AppFonts::load();
    m_engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    QQmlComponent component(&m_engine, QUrl(QStringLiteral("qrc:/qt/qml/Corvalen/features/auth/screens/AuthScreen.qml")));
    m_layout.reset(qobject_cast<QQuickItem *>(component.create()));
    QVERIFY2(m_layout, qPrintable(component.errorString()));
    m_layout->setSize(QSizeF(1280, 720 - kTitleBarHeight));
    // The other pages are made by the first move to them; the copy makes them all at once.
    auto *screen = qobject_cast<AuthScreenState *>(m_layout.get());
    QVERIFY(screen);
    screen->switchView(AuthView::Register);
    screen->switchView(AuthView::ForgotPassword);
}

void TestSignInEndToEnd::cleanup()
{
    if (m_client && m_client->state() != QProcess::NotRunning) {
        m_client->kill();
        m_client->waitForFinished();
    }
}

QPoint TestSignInEndToEnd::pointOf(const QString &name) const
{
    auto *target = m_layout->findChild<QQuickItem *>(name);
    if (!target)
        return {};
    // Up to the page's part of the row, which fills the screen while the page is shown.
    QQuickItem *page = target;
    while (page->parentItem() && page->parentItem()->parentItem()
           && page->parentItem()->parentItem()->objectName() != u"authPages")
        page = page->parentItem();
    const QPointF centre = target->mapToItem(page, QPointF(target->width() / 2, target->height() / 2));
    return centre.toPoint() + QPoint(0, kTitleBarHeight);
}

bool TestSignInEndToEnd::startClient()
{
    m_fixture.service().requestLog().clear();
    m_client = std::make_unique<QProcess>();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_MESSAGE_PATTERN"), kMessagePattern);
    // A desktop session provides it; without it Qt warns at every start.
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_runtimeDir.path());
    m_client->setProcessEnvironment(environment);
    m_client->setProcessChannelMode(QProcess::ForwardedOutputChannel);
    m_client->start(QStringLiteral(CORVALEN_APP), {});
    if (!m_client->waitForStarted(kStartWaitMs)) {
        qWarning("The client did not start: %s", qPrintable(m_client->errorString()));
        return false;
    }
    // On a loaded machine start-up and the window manager take their time: each step waits
    // for its own sign within one generous deadline, and says which one did not come.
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
    // The window shows once the window manager has mapped it, which may come later.
    if (!waitFor("visible window", [&] {
            m_window = xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                                QString::number(m_client->processId())})
                           .section(u'\n', -1);
            return !m_window.isEmpty();
        }))
        return false;
    // Let the window manager settle on the new window before input goes to it.
    QTest::qWait(1500);
    if (!waitFor("active window", [&] {
            xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), m_window});
            return xdotool({QStringLiteral("getactivewindow")}) == m_window;
        }))
        return false;
    QTest::qWait(500);
    return true;
}

bool TestSignInEndToEnd::quitClient()
{
    const QString geometry = xdotool({QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), m_window});
    int width = 1280;
    for (const QString &line : geometry.split(u'\n'))
        if (line.startsWith(u"WIDTH="))
            width = line.mid(6).toInt();
    // The close button at the right end of the title bar.
    clickAt(QPoint(width - 23, kTitleBarHeight / 2));
    if (m_client->state() != QProcess::NotRunning && !m_client->waitForFinished(60000))
        return false;
    const QString log = QString::fromLocal8Bit(m_client->readAllStandardError());
    std::fputs(qPrintable(log), stderr);
    m_clientWarnings = warningsIn(log);
    return m_client->exitStatus() == QProcess::NormalExit && m_client->exitCode() == 0;
}

void TestSignInEndToEnd::clickAt(const QPoint &point) const
{
    xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), m_window, QString::number(point.x()),
             QString::number(point.y()), QStringLiteral("click"), QStringLiteral("1")});
    QTest::qWait(300);
}

void TestSignInEndToEnd::type(const QString &text) const
{
    xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), m_window});
    xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("40"), text});
}

void TestSignInEndToEnd::key(const char *name) const
{
    xdotool({QStringLiteral("key"), QString::fromLatin1(name)});
    QTest::qWait(200);
}

void TestSignInEndToEnd::saveScreenshot(const char *name) const
{
    const QString dir = qEnvironmentVariable("CORVALEN_TEST_TMP");
    if (!dir.isEmpty())
        QProcess::execute(QStringLiteral("import"), {QStringLiteral("-window"), m_window, dir + u'/' + QLatin1String(name)});
}

void TestSignInEndToEnd::registerLogInQuitAndRestore()
{
    QVERIFY(startClient());
    LocalService &service = m_fixture.service();
    QCOMPARE(service.requestLog().count("POST", QStringLiteral("/user/refresh-access-token")), 0);

    // Each link moves the row for 300 ms; a slow machine gets more time before the next click.
    clickOn(QStringLiteral("registerLink"));
    QTest::qWait(1500);
    clickOn(QStringLiteral("registerEmail"));
    type(kEmail);
    key("Return");
    type(QStringLiteral("lin"));
    key("Return");
    type(kPassword);
    key("Return");
    type(kPassword);
    key("Return");
    QTRY_COMPARE_WITH_TIMEOUT(service.requestLog().count("POST", QStringLiteral("/user/register")), 1, 30000);
    QCOMPARE(service.requestLog().matching("POST", QStringLiteral("/user/register")).first().body,
             QByteArray(R"({"email":"lin@corvalen.test","username":"lin","password":"Sunrise-42x"})"));

    clickOn(QStringLiteral("registerLogInLink"));
    QTest::qWait(1500);
    clickOn(QStringLiteral("logInEmail"));
    type(kEmail);
    key("Return");
    type(kPassword);
    key("Return");
    QTRY_COMPARE_WITH_TIMEOUT(service.requestLog().count("POST", QStringLiteral("/user/log-in")), 1, 30000);
    // The dashboard has replaced the sign-in screen once the fade has run.
    QTest::qWait(1000);
    saveScreenshot("e2e-signed-in.png");
    QVERIFY(quitClient());
    QCOMPARE(m_clientWarnings, QStringList());
    const QString signedInToken = storedToken();
    QVERIFY(!signedInToken.isEmpty());

    QVERIFY(startClient());
    QCOMPARE(service.requestLog().count("POST", QStringLiteral("/user/log-in")), 0);
    QCOMPARE(service.requestLog().count("POST", QStringLiteral("/user/refresh-access-token")), 1);
    saveScreenshot("e2e-restored.png");
    QVERIFY(quitClient());
    QCOMPARE(m_clientWarnings, QStringList());
    const QString restoredToken = storedToken();
    QVERIFY(!restoredToken.isEmpty());
    QVERIFY(restoredToken != signedInToken);
}

QTEST_MAIN(TestSignInEndToEnd)
#include "tst_sign_in_end_to_end.moc"
