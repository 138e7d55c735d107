#include <QQuickItem>
#include <QQuickView>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

#include <memory>

#include "shared/services/app_services.h"
#include "shared/widgets/shown_text.h"
#include "support/qml_view.h"
#include "support/visual_tree.h"

Q_IMPORT_QML_PLUGIN(CorvalenPlugin)

namespace {

// A media card and a server banner showing texts the service sent, set from the test.
const char *const kScene = R"(Item {
    id: root
    width: 800; height: 400
    property string text
    ServerMediaCard {
        mediaId: "m1"
        title: root.text
        isNew: true
        uploaderName: root.text
        uploaderAvatarUrl: ""
        footer: "1 view"
        commentsText: "0"
        likesText: "0"
        liked: false
    }
    ServerBanner {
        x: 400
        width: 219; height: 97
        availableWidth: 219
        serverName: root.text
        accentColour: "red"
        cookieHeader: ""
    }
})";

} // namespace

// Texts from the service as the cards show them: elided, and laid out only as far as shown,
// so ten megabytes of title cost what a long title does.
class TestServiceTextInViews : public QObject
{
    Q_OBJECT
private slots:
    void longTextsAreLaidOutOnlyAsFarAsShown_data();
    void longTextsAreLaidOutOnlyAsFarAsShown();
    void aCutNeverSplitsASurrogatePair();

private:
    AppServices m_services;
};

void TestServiceTextInViews::longTextsAreLaidOutOnlyAsFarAsShown_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<int>("lines");
    QTest::newRow("card title") << QStringLiteral("titleText") << 1;
    QTest::newRow("card uploader") << QStringLiteral("uploaderText") << 1;
    QTest::newRow("banner name") << QStringLiteral("bannerName") << 2;
}

void TestServiceTextInViews::longTextsAreLaidOutOnlyAsFarAsShown()
{
    QFETCH(QString, item);
    QFETCH(int, lines);
    auto view = createQmlView(kScene);
    QVERIFY(view);
    view->show();
    QVERIFY(QTest::qWaitForWindowExposed(view.get()));
    QString huge(10 * 1024 * 1024, QLatin1Char('w'));
    huge.replace(0, 5, QStringLiteral("Hello"));
    view->rootObject()->setProperty("text", huge);
    QQuickItem *text = findItemBelow(view->rootObject(), item);
    QVERIFY(text);
    const QString shown = text->property("text").toString();
    QVERIFY2(shown.size() <= ShownText::lineCharacters * lines, qPrintable(QString::number(shown.size())));
    QVERIFY(huge.startsWith(shown));
    QVERIFY(text->property("truncated").toBool());
    QVERIFY(text->width() <= 400);

    // A short text shows whole.
    view->rootObject()->setProperty("text", QStringLiteral("Spring walk"));
    QCOMPARE(text->property("text").toString(), QStringLiteral("Spring walk"));
    QVERIFY(!text->property("truncated").toBool());
}

void TestServiceTextInViews::aCutNeverSplitsASurrogatePair()
{
    // Emoji are two UTF-16 units: a cut at an odd place would leave half of one.
    QString emoji;
    while (emoji.size() < 3 * ShownText::lineCharacters)
        emoji += QString::fromUcs4(U"x\U0001F600");
    for (const int lines : {1, 2}) {
        const QString shown = ShownText::lines(emoji, lines);
        QVERIFY(shown.size() <= ShownText::lineCharacters * lines);
        QVERIFY(!shown.back().isHighSurrogate());
        QVERIFY(emoji.startsWith(shown));
    }
    QCOMPARE(ShownText::lines(QStringLiteral("short")), QStringLiteral("short"));
}

QTEST_MAIN(TestServiceTextInViews)
#include "tst_service_text_in_views.moc"
