/*
 * Checks that AppServices makes a service when it is first asked for, returns the same instance
 * while the owner object lives, and destroys services in reverse order of creation. First and
 * Second write to g_destroyed from their destructors, and the tests read that list once the
 * owner's scope has closed.
 */
#include <QObject>
#include <QStringList>
#include <QTest>

#include "shared/services/app_services.h"

namespace {
QStringList g_destroyed;

struct First
{
    ~First() { g_destroyed.append(QStringLiteral("first")); }
};

// Uses First while it is made, so it must go before First.
struct Second
{
    // First is complete before this constructor ends, which makes it the older service even though
    // the test asks only for Second.
    Second() { AppServices::get<First>(); }
    ~Second()
    {
        // Still there while Second goes; Second itself is no longer found.
        g_destroyed.append(AppServices::find<First>() ? QStringLiteral("second, first held") : QStringLiteral("second alone"));
        if (AppServices::find<Second>())
            g_destroyed.append(QStringLiteral("second still found"));
    }
};
} // namespace

class TestAppServices : public QObject
{
    Q_OBJECT
private slots:
    // The list is global: the second owner in the test below adds an entry as it goes, after the
    // last check.
    void init() { g_destroyed.clear(); }

    void oneInstancePerOwnerGoneWithIt()
    {
        QVERIFY(!AppServices::find<First>());
        {
            AppServices services;
            // An owner alone creates nothing, and find only looks; it takes get to make the
            // service.
            QVERIFY(!AppServices::find<First>());
            First &first = AppServices::get<First>();
            QCOMPARE(&AppServices::get<First>(), &first);
            QCOMPARE(AppServices::find<First>(), &first);
        }
        QCOMPARE(g_destroyed, QStringList{QStringLiteral("first")});
        QVERIFY(!AppServices::find<First>());

        // A later owner makes its own.
        AppServices again;
        AppServices::get<First>();
        QVERIFY(AppServices::find<First>());
    }

    void servicesGoNewestFirst()
    {
        {
            AppServices services;
            AppServices::get<Second>();
        }
        QCOMPARE(g_destroyed, (QStringList{QStringLiteral("second, first held"), QStringLiteral("first")}));
    }
};

QTEST_GUILESS_MAIN(TestAppServices)
#include "tst_app_services.moc"
