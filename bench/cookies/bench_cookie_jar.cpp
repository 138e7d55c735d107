// Cookie lookup for one request with 200 stored cookies, and one secure-store write of that
// jar's entry, each per operation and as a ratio to a bare baseline measured in the same run:
// a plain scan over the same cookie texts, and a plain unencrypted file write of the same bytes.
#include <QCoreApplication>
#include <QCoroTask>
#include <QElapsedTimer>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QTextStream>
#include <functional>

#include "shared/services/cookies/persistent_cookie_jar.h"
#include "shared/services/secure_storage.h"

namespace {

// Mean wall time of one call in nanoseconds, the loop's total divided by `iterations`, which must
// be above zero. Both sides of each ratio go through the same std::function call, so its cost is
// in both.
double nanosPerOperation(int iterations, const std::function<void()> &operation)
{
    operation(); // warm up
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < iterations; ++i)
        operation();
    return double(timer.nsecsElapsed()) / iterations;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    // Declared before the jar that gets its address, so it is destroyed after the jar.
    SecureStorage store(dir.path());
    PersistentCookieJar jar{SecureCookieStorage(&store)};

    const QUrl replyUrl(QStringLiteral("https://api.corvalen.com/secure/servers"));
    QList<Cookie> cookies;
    QStringList texts;
    for (int i = 0; i < 200; ++i) {
        // The names differ, so no cookie replaces another, and `i % 20` spreads them over 20
        // server folders, ten in each: server 7 gets i = 7, 27, up to 187.
        const QString text = QStringLiteral("cookie%1=%2; Path=/media/server/%3/; Secure; HttpOnly")
                                 .arg(i)
                                 .arg(QString(64, QLatin1Char('v')))
                                 .arg(i % 20);
        cookies << *Cookie::parseSetCookie(text);
        texts << text;
    }
    QCoro::waitFor(jar.saveFromResponse(replyUrl, cookies));

    // Of the 20 folders only /media/server/7/ covers this path, so 10 of the 200 cookies are due.
    const QUrl requestUrl(QStringLiteral("https://api.corvalen.com/media/server/7/photo.jpg"));
    int found = 0;
    const double lookup = nanosPerOperation(2000, [&] { found = QCoro::waitFor(jar.cookiesFor(requestUrl)).size(); });
    int scanned = 0;
    const double scanBaseline = nanosPerOperation(2000, [&] {
        // Reset on each pass, so the count left at the end is that of one scan and can be compared
        // with `found`.
        scanned = 0;
        for (const QString &text : texts)
            scanned += text.contains(QLatin1String("Path=/media/server/7/")) ? 1 : 0;
    });

    // Reads back the entry the jar saved, so both writes below carry a real jar's text. The
    // dereference needs the save above to have finished.
    const QString entry = *QCoro::waitFor(store.read(QStringLiteral("cookie_api.corvalen.com")));
    const double write = nanosPerOperation(
        200, [&] { QCoro::waitFor(store.write(QStringLiteral("cookie_api.corvalen.com"), entry)); });
    const QByteArray plain = entry.toUtf8();
    // QSaveFile writes a temporary file and renames it on commit, so the baseline pays for an
    // atomic replacement too.
    const double writeBaseline = nanosPerOperation(200, [&] {
        QSaveFile file(dir.filePath(QStringLiteral("plain.json")));
        file.open(QIODevice::WriteOnly);
        file.write(plain);
        file.commit();
    });

    QTextStream out(stdout);
    out << "cookie lookup (200 stored, " << found << " sent): " << lookup / 1000.0 << " us/op; plain scan "
        << scanBaseline / 1000.0 << " us/op; ratio " << lookup / scanBaseline << "\n";
    out << "secure-store write (" << plain.size() << " bytes of cookies): " << write / 1000.0
        << " us/op; plain file write " << writeBaseline / 1000.0 << " us/op; ratio " << write / writeBaseline << "\n";
    // The exit code tells only whether jar and scan agree on the number of cookies; the timings do
    // not affect it.
    return found == scanned ? 0 : 1;
}
