#pragma once

#include <QList>
#include <QStringList>
#include <QTest>

#include "faults/request_log.h"
#include "uploads/multipart.h"

// Reads the storage POST the client sent into `parts`, and fails the running test unless it
// carries none of the service's credentials and holds the signed fields in the order the
// reservation gave them, then Content-Type with `contentType`, then the file. Callers check
// QTest::currentTestFailed() before they read `parts`.
inline void verifyStorageForm(const LoggedRequest &storage, const QByteArray &contentType, QList<FormPart> &parts)
{
    QVERIFY(!storage.hasHeader("authorization"));
    QVERIFY(!storage.hasHeader("cookie"));
    const auto parsed = parseMultipart(storage.header("content-type"), storage.body);
    QVERIFY(parsed);
    QStringList names;
    for (const FormPart &part : *parsed)
        names.append(part.name);
    QCOMPARE(names, (QStringList{QStringLiteral("key"), QStringLiteral("x-storage-algorithm"), QStringLiteral("x-storage-credential"),
                                 QStringLiteral("x-storage-date"), QStringLiteral("policy"), QStringLiteral("x-storage-signature"),
                                 QStringLiteral("Content-Type"), QStringLiteral("file")}));
    QCOMPARE(parsed->at(6).data, contentType);
    parts = *parsed;
}

// The storage POST in the service's log; fails the running test when there is none.
inline const LoggedRequest *findStoragePost(const QList<LoggedRequest> &log)
{
    for (const LoggedRequest &entry : log) {
        if (entry.method == "POST" && entry.path == QLatin1String("/upload"))
            return &entry;
    }
    [] { QFAIL("no storage POST was sent"); }();
    return nullptr;
}

// An upload's storage refresh after its reservation runs beside the transfer, so the two reach
// the service in either order; this lists them refresh first, as every other step waits for the
// one before it. `wire` holds "METHOD path" lines, the reservation first.
inline void listRefreshBeforeTransfer(QStringList &wire)
{
    if (wire.size() >= 3 && wire.at(1) == QLatin1String("POST /upload") && wire.at(2).startsWith(QLatin1String("GET /storage")))
        wire.swapItemsAt(1, 2);
}
