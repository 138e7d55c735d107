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
