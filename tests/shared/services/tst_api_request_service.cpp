/*
 * Checks two helpers of ApiRequestService on hand-built HttpResponse values, with no network.
 * calculateClockSkew turns the Date header into local time minus server time, or into no value
 * when the header is missing or unreadable. bodyObject hands back the JSON object of a response
 * and throws JsonError when there is no JSON or it is an array.
 */
#include <QTest>

#include "shared/services/api_request_service.h"
#include "shared/services/http/http_date.h"

class TestApiRequestService : public QObject
{
    Q_OBJECT
private slots:
    void clockSkew_data();
    void clockSkew();
    void bodyMustBeAnObject();
};

void TestApiRequestService::clockSkew_data()
{
    QTest::addColumn<QByteArray>("date");
    QTest::addColumn<bool>("present");
    QTest::addColumn<qint64>("expectedSeconds");
    QTest::newRow("no header") << QByteArray() << false << qint64(0);
    QTest::newRow("not a date") << QByteArray("tomorrow") << false << qint64(0);
    const QDateTime hourAgo = QDateTime::currentDateTimeUtc().addSecs(-3600);
    // The sign is local minus server: a server clock 3600 s behind gives +3600, and one 120 s
    // ahead gives -120.
    QTest::newRow("server an hour behind") << HttpDate::format(hourAgo) << true << qint64(3600);
    const QDateTime ahead = QDateTime::currentDateTimeUtc().addSecs(120);
    QTest::newRow("server ahead") << HttpDate::format(ahead) << true << qint64(-120);
}

void TestApiRequestService::clockSkew()
{
    QFETCH(QByteArray, date);
    QFETCH(bool, present);
    QFETCH(qint64, expectedSeconds);
    HttpResponse response;
    response.statusCode = 200;
    if (!date.isEmpty())
        response.headers.append({"Date", date});
    const auto skew = ApiRequestService::calculateClockSkew(response);
    QCOMPARE(skew.has_value(), present);
    if (skew) {
        const qint64 seconds = std::chrono::duration_cast<std::chrono::seconds>(*skew).count();
        // An HTTP date carries whole seconds and time passes between building the row and checking
        // it, so up to 2 s of difference is accepted.
        QVERIFY2(qAbs(seconds - expectedSeconds) <= 2, qPrintable(QString::number(seconds)));
    }
}

void TestApiRequestService::bodyMustBeAnObject()
{
    HttpResponse response;
    response.statusCode = 200;
    // No JSON is set yet, so a status of 200 alone must not yield a body.
    QVERIFY_THROWS_EXCEPTION(JsonError, ApiRequestService::bodyObject(response));
    response.json = JsonDocument::parse(QByteArray("[1]"));
    QVERIFY_THROWS_EXCEPTION(JsonError, ApiRequestService::bodyObject(response));
    response.json = JsonDocument::parse(QByteArray("{\"a\":1}"));
    QCOMPARE(ApiRequestService::bodyObject(response).size(), 1);
}

QTEST_GUILESS_MAIN(TestApiRequestService)
#include "tst_api_request_service.moc"
