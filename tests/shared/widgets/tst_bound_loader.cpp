/*
 * Builds small scenes from QML text and checks how a BoundLoader in them makes, sizes, replaces
 * and drops its item. A test gets its root from scene(), finds the loader by objectName, changes
 * "active" or a property its component depends on, and then reads "item", the signal spies and the
 * children below the loader. No window is shown, and loading, unloading and bindings are expected
 * to take effect inside setProperty(), so most checks follow at once; deletion of a dropped item
 * is the exception and needs posted events to run. The engine is shared by the tests, while a root
 * lives no longer than the test that made it.
 */
#include <QPointer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QSignalSpy>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

#include <memory>

// Pulls the statically linked QML module into this executable, so that the scenes' `import
// Corvalen` finds its types.
Q_IMPORT_QML_PLUGIN(CorvalenPlugin)

// The loader of bound files: it makes components that read their file's ids, which Qt 6.4's
// Loader refuses, and otherwise keeps to the Loader's rules.
class TestBoundLoader : public QObject
{
    Q_OBJECT
private slots:
    void makesAComponentThatReadsItsFilesIds();
    void unloadedItemGoesAndItsBindingsStop();
    void sizes_data();
    void sizes();
    void newComponentReplacesTheItem();
    void goesWithItsItemLoaded();
    void inactiveLoaderLoadsOnItsFirstActivation();

private:
    // Returns the root item of the given QML body, owned by the caller, or null after printing the
    // QML errors; callers check it before they look for the loader.
    std::unique_ptr<QQuickItem> scene(const QByteArray &body);
    // Has to outlive the items made with it; they are locals of the test functions, so they are
    // gone before this member is.
    QQmlEngine m_engine;
};

std::unique_ptr<QQuickItem> TestBoundLoader::scene(const QByteArray &body)
{
    // Must come before setData(), which resolves the imports written at the top of the scene.
    m_engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    QQmlComponent component(&m_engine);
    component.setData("pragma ComponentBehavior: Bound\nimport QtQuick\nimport Corvalen\n" + body, QUrl(QStringLiteral("qrc:/test/Scene.qml")));
    std::unique_ptr<QQuickItem> root(qobject_cast<QQuickItem *>(component.create()));
    if (!root)
        qWarning().noquote() << component.errorString();
    return root;
}

void TestBoundLoader::makesAComponentThatReadsItsFilesIds()
{
    auto root = scene(R"(
        Item {
            id: root
            property string word: "first"
            BoundLoader {
                objectName: "loader"
                sourceComponent: Text { objectName: "made"; text: root.word }
            }
        })");
    QVERIFY(root);
    auto *loader = root->findChild<QQuickItem *>(QStringLiteral("loader"));
    // Read by property name, so the test needs no C++ type for the loader.
    auto *made = loader->property("item").value<QQuickItem *>();
    QVERIFY(made);
    // Found below the loader, as a Loader's item is.
    QCOMPARE(loader->findChild<QQuickItem *>(QStringLiteral("made")), made);
    QCOMPARE(made->parentItem(), loader);
    QCOMPARE(made->property("text").toString(), QStringLiteral("first"));
    // The binding inside the made item stays live: the new word reaches its text during this call,
    // so the next check does not wait.
    root->setProperty("word", QStringLiteral("second"));
    QCOMPARE(made->property("text").toString(), QStringLiteral("second"));
}

void TestBoundLoader::unloadedItemGoesAndItsBindingsStop()
{
    auto root = scene(R"(
        Item {
            id: root
            property string word: "first"
            property int evaluations: 0
            BoundLoader {
                objectName: "loader"
                sourceComponent: Item {
                    objectName: "made"
                    property string shown: "qrc:/" + root.word
                    onShownChanged: root.evaluations += 1
                }
            }
        })");
    QVERIFY(root);
    auto *loader = root->findChild<QQuickItem *>(QStringLiteral("loader"));
    // Turns null when the item is destroyed, which lets the test tell an item that is merely
    // unloaded from one that is deleted.
    QPointer<QQuickItem> made = loader->property("item").value<QQuickItem *>();
    QVERIFY(made);
    // Creating the item may already have run onShownChanged, so later counts are compared with
    // this value and not with zero.
    const int evaluations = root->property("evaluations").toInt();
    QSignalSpy itemChanged(loader, SIGNAL(itemChanged()));

    // Unloading is immediate as seen from outside: one itemChanged, a null "item" and nothing
    // named "made" below the loader, although the object itself may still exist.
    loader->setProperty("active", false);
    QCOMPARE(itemChanged.count(), 1);
    QVERIFY(!loader->property("item").value<QObject *>());
    QVERIFY(!loader->findChild<QQuickItem *>(QStringLiteral("made")));
    // Until it is deleted, what it read changes without it evaluating again.
    root->setProperty("word", QStringLiteral("second"));
    QCOMPARE(root->property("evaluations").toInt(), evaluations);
    // The deletion is deferred, so the event loop has to run before the pointer clears.
    QTRY_VERIFY(!made);

    loader->setProperty("active", true);
    // Activating again makes a new item, which reads the word as it is now: "qrc:/" and "second"
    // give "qrc:/second".
    QCOMPARE(itemChanged.count(), 2);
    QCOMPARE(loader->property("item").value<QQuickItem *>()->property("shown").toString(), QStringLiteral("qrc:/second"));
}

void TestBoundLoader::sizes_data()
{
    QTest::addColumn<QByteArray>("loaderSize");
    QTest::addColumn<QByteArray>("itemSize");
    QTest::addColumn<QSizeF>("expectedLoader");
    QTest::addColumn<QSizeF>("expectedItem");

    QTest::newRow("loader sized: the item takes its size") << QByteArray("width: 100; height: 60") << QByteArray("implicitWidth: 30; implicitHeight: 40")
                                                          << QSizeF(100, 60) << QSizeF(100, 60);
    QTest::newRow("loader unsized: it takes the item's implicit size") << QByteArray() << QByteArray("implicitWidth: 30; implicitHeight: 40")
                                                                       << QSizeF(30, 40) << QSizeF(30, 40);
    // A size set on the item wins over its implicit one, axis by axis: width 50 replaces the
    // implicit 30, while the height stays at the implicit 40.
    QTest::newRow("loader unsized: it takes the item's own size") << QByteArray() << QByteArray("implicitWidth: 30; implicitHeight: 40; width: 50")
                                                                  << QSizeF(50, 40) << QSizeF(50, 40);
    // The axes are settled separately: the loader's width of 100 is forced on the item, and the
    // height of 40 comes from the item.
    QTest::newRow("loader's width only") << QByteArray("width: 100") << QByteArray("implicitWidth: 30; implicitHeight: 40")
                                         << QSizeF(100, 40) << QSizeF(100, 40);
}

void TestBoundLoader::sizes()
{
    QFETCH(QByteArray, loaderSize);
    QFETCH(QByteArray, itemSize);
    QFETCH(QSizeF, expectedLoader);
    QFETCH(QSizeF, expectedItem);
    // The sizes are pasted in as QML text. The newline ends the loader's last size binding before
    // sourceComponent; with an empty loaderSize it is just blank space.
    auto root = scene("Item { BoundLoader { objectName: \"loader\"; " + loaderSize + "\n sourceComponent: Item { " + itemSize + " } } }");
    QVERIFY(root);
    auto *loader = root->findChild<QQuickItem *>(QStringLiteral("loader"));
    auto *made = loader->property("item").value<QQuickItem *>();
    QVERIFY(made);
    QCOMPARE(loader->size(), expectedLoader);
    QCOMPARE(made->size(), expectedItem);
}

void TestBoundLoader::newComponentReplacesTheItem()
{
    auto root = scene(R"(
        Item {
            id: root
            property bool second: false
            BoundLoader {
                objectName: "loader"
                sourceComponent: root.second ? two : one
            }
            Component { id: one; Text { text: "one" } }
            Component { id: two; Text { text: "two" } }
        })");
    QVERIFY(root);
    auto *loader = root->findChild<QQuickItem *>(QStringLiteral("loader"));
    // Created after the first load, so it counts just the load caused by the switch to the other
    // component.
    QSignalSpy loaded(loader, SIGNAL(loaded()));
    QCOMPARE(loader->property("item").value<QQuickItem *>()->property("text").toString(), QStringLiteral("one"));
    root->setProperty("second", true);
    QCOMPARE(loaded.count(), 1);
    QCOMPARE(loader->property("item").value<QQuickItem *>()->property("text").toString(), QStringLiteral("two"));
    // A null name matches children of any name. A third child here would mean that "one" was still
    // attached after its replacement.
    QCOMPARE(loader->findChildren<QQuickItem *>(QString(), Qt::FindDirectChildrenOnly).size(), 2); // the repeater and "two"
}

void TestBoundLoader::goesWithItsItemLoaded()
{
    // Its base's destructor makes the repeater drop the item while the loader is half gone;
    // the item goes once, with no answer from the loader.
    auto root = scene(R"(
        Item {
            id: root
            property string word: "w"
            BoundLoader { objectName: "loader"; width: 10; sourceComponent: Text { text: root.word } }
        })");
    QVERIFY(root);
    QPointer<QQuickItem> made = root->findChild<QQuickItem *>(QStringLiteral("loader"))->property("item").value<QQuickItem *>();
    QVERIFY(made);
    // Deletes the loader alone, while the root and the properties the item's binding reads are
    // still alive.
    delete root->findChild<QQuickItem *>(QStringLiteral("loader"));
    // Delivers pending deferred deletions without running an event loop, so an item passed to
    // deleteLater() is gone before the check.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!made);
}

void TestBoundLoader::inactiveLoaderLoadsOnItsFirstActivation()
{
    auto root = scene(R"(
        Item {
            id: root
            property string word: "w"
            BoundLoader { objectName: "loader"; active: false; sourceComponent: Text { objectName: "made"; text: root.word } }
        })");
    QVERIFY(root);
    auto *loader = root->findChild<QQuickItem *>(QStringLiteral("loader"));
    QVERIFY(!loader->property("item").value<QObject *>());
    // Nothing below it yet: the delegates of a long list hold many loaders that never load.
    QVERIFY(loader->childItems().isEmpty());
    QSignalSpy loaded(loader, SIGNAL(loaded()));
    // The component was set while the loader was inactive; turning it active is enough to make the
    // item, with a single loaded signal.
    loader->setProperty("active", true);
    QCOMPARE(loaded.count(), 1);
    auto *made = loader->property("item").value<QQuickItem *>();
    QVERIFY(made);
    QCOMPARE(made->parentItem(), loader);
    QCOMPARE(made->property("text").toString(), QStringLiteral("w"));
    loader->setProperty("active", false);
    QVERIFY(!loader->property("item").value<QObject *>());
}

// The scenes contain Text items, which need a GUI application although no window is opened.
QTEST_MAIN(TestBoundLoader)
#include "tst_bound_loader.moc"
