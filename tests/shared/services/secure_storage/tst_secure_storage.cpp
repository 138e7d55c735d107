// Runs with an unreachable D-Bus session (see CMakeLists.txt), so every store keeps its key in
// the key file beside the data file.

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>


#include "support/await_task.h"
#include "shared/services/cookies/secure_cookie_storage.h"
#include "shared/services/secure_storage.h"
#include "store_file.h"

#include <functional>
#include <random>
#include <sys/stat.h>

using Entries = std::vector<std::pair<QString, QString>>;

namespace {

const QRegularExpression fallbackWarning(QStringLiteral("No Secret Service answered"));

// Each store of a test logs the fallback once.
void expectFallbackWarnings(int count)
{
    // Each call consumes one warning, and a registered message that never comes fails the test.
    // With failOnWarning() in init() catching one too many, the count has to be exact: one for
    // each store that the test puts to use.
    for (int i = 0; i < count; ++i)
        QTest::ignoreMessage(QtWarningMsg, fallbackWarning);
}

// The entries in insertion order, with overwrites in place, as the store must keep them.
class Model
{
public:
    // Writing a, b and then a again leaves a in front with its new value. A key that was removed
    // in between has lost its place and goes to the end.
    void write(const QString &key, const QString &value)
    {
        for (auto &entry : m_entries) {
            if (entry.first == key) {
                entry.second = value;
                return;
            }
        }
        m_entries.emplace_back(key, value);
    }
    void remove(const QString &key)
    {
        std::erase_if(m_entries, [&](const auto &entry) { return entry.first == key; });
    }
    std::optional<QString> read(const QString &key) const
    {
        for (const auto &entry : m_entries) {
            if (entry.first == key)
                return entry.second;
        }
        return std::nullopt;
    }
    const Entries &entries() const { return m_entries; }

private:
    Entries m_entries;
};

// The mask drops the file type and leaves the permission bits, 0 to 0777, so the -1 of a failed
// stat cannot pass for a mode.
int modeOf(const QString &path)
{
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return -1;
    return int(info.st_mode & 0777);
}

} // namespace

class TestSecureStorage : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void missingFileIsEmptyAndStaysUnwritten();
    void roundTripKeepsTextAndOrder_data();
    void roundTripKeepsTextAndOrder();
    void keyFileFallback();
    void keyPreparedAheadServesTheLaterOperations();
    void withoutSessionBusFallsBackAtOnce();
    void damagedFileIsDeletedAndFails_data();
    void damagedFileIsDeletedAndFails();
    void overlappingOperationsApplyInOrder();
    void readsAreServedFromMemory_data();
    void readsAreServedFromMemory();
    void failedChangeLeavesMemoryAndFile_data();
    void failedChangeLeavesMemoryAndFile();
    void cookieDeleteAllEmptiesMemoryAndFile();

private:
    QString dataPath() const { return m_folder->filePath(QStringLiteral("secure_storage.dat")); }
    QString keyPath() const { return m_folder->filePath(QStringLiteral("secure_storage.key")); }
    // Read from disk at each call, so a test sees the key as it is at that moment; empty while no
    // key file exists.
    QByteArray key() const { return StoreFile::readAll(keyPath()); }
    // "none" is not JSON, so a file that is missing or does not open shows up as a plain mismatch
    // against the expected text.
    QByteArray storedText() const { return StoreFile::open(key(), StoreFile::readAll(dataPath())).value_or("none"); }

    std::unique_ptr<QTemporaryDir> m_folder;
};

// Each slot and each data row starts in a folder of its own, so no key or data carries over. A
// fallback warning that the test has not announced with expectFallbackWarnings() fails it.
void TestSecureStorage::init()
{
    m_folder = std::make_unique<QTemporaryDir>();
    QVERIFY(m_folder->isValid());
    QTest::failOnWarning(fallbackWarning);
}

void TestSecureStorage::cleanup()
{
    // Deletes the folder with the key and data files in it. The stores are locals of the test
    // functions and are gone by now.
    m_folder.reset();
}

void TestSecureStorage::missingFileIsEmptyAndStaysUnwritten()
{
    expectFallbackWarnings(1);
    SecureStorage storage(m_folder->path());
    // An absent key reads as nullopt, not as an empty string, which is a value that can be stored.
    QCOMPARE(awaitTask(storage.read(QStringLiteral("access_token"))), std::nullopt);
    QVERIFY(awaitTask(storage.readAll()).empty());
    // Removing a key that is not there changes nothing, so it must not bring a data file into
    // being.
    awaitTask(storage.remove(QStringLiteral("access_token")));
    QVERIFY(!QFile::exists(dataPath()));

    // Once a file exists, removing its last entry rewrites it as an empty object and does not
    // delete it.
    awaitTask(storage.write(QStringLiteral("window_x"), QStringLiteral("10.0")));
    awaitTask(storage.remove(QStringLiteral("window_x")));
    QCOMPARE(StoreFile::open(key(), StoreFile::readAll(dataPath())), QByteArray("{}"));
}

void TestSecureStorage::roundTripKeepsTextAndOrder_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::newRow("ascii") << "access_token" << "eyJhbGciOi.J9.x";
    QTest::newRow("empty value") << "window_maximized" << "";
    QTest::newRow("accents and CJK") << "cookie_api.example" << QStringLiteral(u"Zoë – 東京 – naïve");
    // These characters lie above U+FFFF and take two UTF-16 units each in a QString, so a
    // conversion that works unit by unit would break them. The key has one too, not only the
    // value.
    QTest::newRow("beyond the BMP") << QStringLiteral(u"clé 🔑") << QStringLiteral(u"🎞️🎵 𝄞 emoji");
    // Quotes, backslashes and a raw line break have to be escaped in the JSON text and come back
    // unchanged. The value looks like JSON itself but must stay text.
    QTest::newRow("JSON specials") << "cookie_.domains"
                                   << R"({"a":"b\"c","d":"\\"}	line
break)";
    // The length is given because a NUL would otherwise end the string: a, NUL, b, 0x01 and 0x1f
    // make 5 units.
    QTest::newRow("NUL and controls") << "window_y" << QString::fromUtf16(u"a\0b\x01\x1f", 5);
}

void TestSecureStorage::roundTripKeepsTextAndOrder()
{
    QFETCH(QString, key);
    QFETCH(QString, value);
    expectFallbackWarnings(2);
    {
        SecureStorage storage(m_folder->path());
        awaitTask(storage.write(QStringLiteral("first"), QStringLiteral("1")));
        // The key gets its place between "first" and "last" here. The real value is written after
        // "last", so a store that moved overwritten entries to the end would return first, last,
        // key and fail the comparison.
        awaitTask(storage.write(key, QStringLiteral("placeholder")));
        awaitTask(storage.write(QStringLiteral("last"), QStringLiteral("3")));
        awaitTask(storage.write(key, value));
    }
    // A second store starts from the file alone.
    SecureStorage storage(m_folder->path());
    QCOMPARE(awaitTask(storage.read(key)), value);
    const Entries expected{{QStringLiteral("first"), QStringLiteral("1")},
                           {key, value},
                           {QStringLiteral("last"), QStringLiteral("3")}};
    QCOMPARE(awaitTask(storage.readAll()), expected);
}

void TestSecureStorage::keyFileFallback()
{
    expectFallbackWarnings(1);
    SecureStorage storage(m_folder->path());
    awaitTask(storage.write(QStringLiteral("a"), QStringLiteral("1")));
    // Kept for its nonce, which is compared with that of the file after the second write.
    const QByteArray firstFile = StoreFile::readAll(dataPath());
    awaitTask(storage.write(QStringLiteral("b"), QStringLiteral("2")));
    QCOMPARE(awaitTask(storage.read(QStringLiteral("a"))), QStringLiteral("1"));

    QCOMPARE(key().size(), 32);
    // Only the owner may read or write the key, since it lies beside the data it opens.
    QCOMPARE(modeOf(keyPath()), 0600);
    const QByteArray file = StoreFile::readAll(dataPath());
    QCOMPARE(StoreFile::open(key(), file), QByteArray(R"({"a":"1","b":"2"})"));
    // GCM loses its protection when a nonce repeats under one key, so each rewrite of the file
    // needs a new one.
    QVERIFY(StoreFile::nonceOf(file) != StoreFile::nonceOf(firstFile));
    // Nothing but the data and the key: no temporary file is left behind.
    QCOMPARE(QDir(m_folder->path()).entryList(QDir::Files | QDir::Hidden),
             QStringList({QStringLiteral("secure_storage.dat"), QStringLiteral("secure_storage.key")}));
}

void TestSecureStorage::keyPreparedAheadServesTheLaterOperations()
{
    expectFallbackWarnings(1);
    SecureStorage storage(m_folder->path());
    // Issued before the key is resolved, the write waits for the preparation and does not
    // resolve a key of its own.
    QCoro::Task<void> preparation = storage.prepareKey();
    // A QCoro task starts running at the call, not when it is awaited, so both operations are
    // under way before the first wait.
    QCoro::Task<void> write = storage.write(QStringLiteral("a"), QStringLiteral("1"));
    awaitTask(std::move(preparation));
    // Taken after the preparation and before the write is awaited. Had the write resolved a key of
    // its own, the file would differ from this copy afterwards, or the data would not open with
    // it.
    const QByteArray preparedKey = key();
    QCOMPARE(preparedKey.size(), 32);
    awaitTask(std::move(write));
    QCOMPARE(key(), preparedKey);
    QCOMPARE(StoreFile::open(preparedKey, StoreFile::readAll(dataPath())), QByteArray(R"({"a":"1"})"));
}

// With a display but no session bus, D-Bus would start a bus of its own for the display and
// have it start a keyring daemon that waits on an unlock prompt: the store must not ask.
void TestSecureStorage::withoutSessionBusFallsBackAtOnce()
{
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        QSKIP("needs a display, as a desktop session without a session bus has");
    // The address belongs to the whole process, so it is kept here and put back for the slots that
    // follow.
    const QByteArray address = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    expectFallbackWarnings(1);
    SecureStorage storage(m_folder->path());
    QElapsedTimer clock;
    clock.start();
    awaitTask(storage.write(QStringLiteral("window_w"), QStringLiteral("1280.0")));
    const qint64 elapsedMs = clock.elapsed();
    // Restored before the checks: a failing check returns from the function at once and would
    // leave the later slots without the address.
    qputenv("DBUS_SESSION_BUS_ADDRESS", address);
    // A store that asks a service which does not answer waits about three seconds, as the
    // silent-service test measures. Staying below one second shows that nothing was waited for.
    QVERIFY2(elapsedMs < 1000, qPrintable(QString::number(elapsedMs)));
    QCOMPARE(key().size(), 32);
}

void TestSecureStorage::damagedFileIsDeletedAndFails_data()
{
    using Damage = std::function<QByteArray(const QByteArray &file, const QByteArray &key)>;
    // Each entry turns the intact file and its key into the bytes to plant. The first six break
    // the layout or the seal. From "not JSON" on, the file opens with the right key and only its
    // content is bad; in the last two, entry "a" is good, yet the whole file must be refused.
    const std::vector<std::pair<const char *, Damage>> damages{
        {"empty file", [](const QByteArray &, const QByteArray &) { return QByteArray(); }},
        {"bad magic", [](QByteArray file, const QByteArray &) { return file.replace(0, 4, "CVS2"); }},
        {"truncated header", [](const QByteArray &file, const QByteArray &) { return file.left(20); }},
        {"truncated tag", [](const QByteArray &file, const QByteArray &) { return file.chopped(1); }},
        {"flipped byte",
         [](QByteArray file, const QByteArray &) {
             // The ciphertext starts at offset 16, so this flips one bit in its fifth byte. Length
             // and magic stay right and only the tag can tell.
             file[20] = char(file[20] ^ 0x01);
             return file;
         }},
        {"wrong key",
         [](const QByteArray &, const QByteArray &) {
             // The layout and the JSON are in order, but the key is one the store does not have.
             return StoreFile::seal(StoreFile::randomBytes(32), R"({"a":"1"})");
         }},
        {"not JSON", [](const QByteArray &, const QByteArray &key) { return StoreFile::seal(key, R"({"a":)"); }},
        {"invalid UTF-8",
         [](const QByteArray &, const QByteArray &key) { return StoreFile::seal(key, "{\"a\":\"\xff\"}"); }},
        {"JSON array", [](const QByteArray &, const QByteArray &key) { return StoreFile::seal(key, R"(["a"])"); }},
        {"JSON text", [](const QByteArray &, const QByteArray &key) { return StoreFile::seal(key, R"("a")"); }},
        {"value not text",
         [](const QByteArray &, const QByteArray &key) { return StoreFile::seal(key, R"({"a":"1","b":2})"); }},
        {"number out of range",
         [](const QByteArray &, const QByteArray &key) { return StoreFile::seal(key, R"({"a":"1","b":1e400})"); }},
    };
    QTest::addColumn<Damage>("damage");
    QTest::addColumn<QString>("operation");
    // Twelve damages by four operations give 48 rows, because whichever operation comes first on a
    // new store is the one that meets the damaged file.
    for (const auto &[name, damage] : damages) {
        for (const char *operation : {"read", "write", "remove", "readAll"})
            QTest::addRow("%s, %s", name, operation) << damage << QString::fromLatin1(operation);
    }
}

void TestSecureStorage::damagedFileIsDeletedAndFails()
{
    using Damage = std::function<QByteArray(const QByteArray &file, const QByteArray &key)>;
    QFETCH(Damage, damage);
    QFETCH(QString, operation);
    expectFallbackWarnings(2);
    {
        SecureStorage storage(m_folder->path());
        awaitTask(storage.write(QStringLiteral("a"), QStringLiteral("1")));
    }
    // Planted between two stores: the first is gone and the second has nothing in memory yet, so
    // its first operation has to open this file.
    StoreFile::writeAll(dataPath(), damage(StoreFile::readAll(dataPath()), key()));

    SecureStorage storage(m_folder->path());
    const QString b = QStringLiteral("b");
    // Wraps the four operations, whose results differ in type, in one Task<void> for the single
    // check below. The lambda refers to locals, so it has to be awaited within this function.
    auto task = [&]() -> QCoro::Task<void> {
        if (operation == QLatin1String("read"))
            co_await storage.read(b);
        else if (operation == QLatin1String("write"))
            co_await storage.write(b, QStringLiteral("2"));
        else if (operation == QLatin1String("remove"))
            co_await storage.remove(QStringLiteral("a"));
        else
            co_await storage.readAll();
    };
    // A write fails as well and does not replace the damaged file unnoticed, so the caller learns
    // that the stored entries are lost.
    QVERIFY_THROWS_EXCEPTION(SecureStorageError, awaitTask(task()));
    QVERIFY(!QFile::exists(dataPath()));

    // The store starts again empty, with the same key.
    QVERIFY(awaitTask(storage.readAll()).empty());
    // The value differs from the "2" of the failed write, so the check can tell the two apart.
    awaitTask(storage.write(b, QStringLiteral("3")));
    QCOMPARE(awaitTask(storage.readAll()), Entries({{b, QStringLiteral("3")}}));
    QCOMPARE(key().size(), 32);
}

void TestSecureStorage::overlappingOperationsApplyInOrder()
{
    // One for the store under test and one for the fresh store that reads the file at the end of
    // each of the two rounds.
    expectFallbackWarnings(3);
    SecureStorage storage(m_folder->path());
    Model model;
    // The fixed seed gives the same sequence of operations on every run, so a failure can be
    // repeated.
    std::mt19937 random(7);
    const QStringList keys{"access_token", "cookie_.index", "cookie_.domains", "window_x", "window_y"};

    // Two rounds: the first is issued while the key is still being resolved, the second after.
    for (int round = 0; round < 2; ++round) {
        // Each read is kept with the model's answer at the moment it was issued. Changes issued
        // later must not show in it, even though it is awaited after them.
        std::vector<std::pair<QCoro::Task<std::optional<QString>>, std::optional<QString>>> reads;
        std::vector<QCoro::Task<void>> changes;
        for (int i = 0; i < 300; ++i) {
            // With 300 operations on five keys, reads and changes of one key follow each other
            // closely, which is where a wrong order would show.
            const QString key = keys[int(random() % keys.size())];
            switch (random() % 4) {
            case 0:
                reads.emplace_back(storage.read(key), model.read(key));
                break;
            case 1:
                model.remove(key);
                changes.push_back(storage.remove(key));
                break;
            case 2: {
                // Left to finish by itself, as fire-and-forget writes are.
                const QString value = QStringLiteral("dropped %1.%2").arg(round).arg(i);
                model.write(key, value);
                storage.write(key, value);
                break;
            }
            default: {
                const QString value = QStringLiteral("value %1.%2").arg(round).arg(i);
                model.write(key, value);
                changes.push_back(storage.write(key, value));
            }
            }
        }
        // Issued after the round's operations, so it must see them all. The dropped writes leave
        // no task to wait for; the test relies on this one finishing after them before it looks at
        // the file.
        auto entries = storage.readAll();
        for (auto &[task, expected] : reads)
            QCOMPARE(awaitTask(std::move(task)), expected);
        for (auto &task : changes)
            awaitTask(std::move(task));
        QCOMPARE(awaitTask(std::move(entries)), model.entries());
        // The file holds every change too, not only the memory.
        SecureStorage fromFile(m_folder->path());
        QCOMPARE(awaitTask(fromFile.readAll()), model.entries());
    }
}

void TestSecureStorage::readsAreServedFromMemory_data()
{
    using Change = std::function<void(const QString &path, const QByteArray &key)>;
    QTest::addColumn<Change>("change");
    QTest::newRow("removed") << Change([](const QString &path, const QByteArray &) { QFile::remove(path); });
    QTest::newRow("garbage") << Change([](const QString &path, const QByteArray &) {
        StoreFile::writeAll(path, "not a store");
    });
    // The nastiest row: the file opens and parses, so a store that went back to it would return
    // "changed" without an error.
    QTest::newRow("other entries sealed with its key") << Change([](const QString &path, const QByteArray &key) {
        StoreFile::writeAll(path, StoreFile::seal(key, R"({"a":"changed"})"));
    });
    // Here something exists at the path but cannot be opened as a file, unlike the row where it is
    // missing.
    QTest::newRow("a folder in its place") << Change([](const QString &path, const QByteArray &) {
        QFile::remove(path);
        QDir().mkdir(path);
    });
}

void TestSecureStorage::readsAreServedFromMemory()
{
    using Change = std::function<void(const QString &path, const QByteArray &key)>;
    QFETCH(Change, change);
    expectFallbackWarnings(2);
    const QString a = QStringLiteral("a");
    const QString b = QStringLiteral("b");
    {
        SecureStorage writer(m_folder->path());
        awaitTask(writer.write(a, QStringLiteral("1")));
        awaitTask(writer.write(b, QStringLiteral("2")));
    }
    SecureStorage storage(m_folder->path());
    // This first read loads the whole file. Entry b is asked for only after the file has changed,
    // so it can come from nowhere but memory.
    QCOMPARE(awaitTask(storage.read(a)), QStringLiteral("1"));

    change(dataPath(), key());
    // What the change left differs by row, nothing in one and a folder in another, so it is
    // recorded here to compare with after the reads.
    const bool leftThere = QFileInfo::exists(dataPath());
    const QByteArray leftBytes = StoreFile::readAll(dataPath());
    Entries served;
    QVERIFY_THROWS_NO_EXCEPTION(served = awaitTask(storage.readAll()));
    QCOMPARE(served, Entries({{a, QStringLiteral("1")}, {b, QStringLiteral("2")}}));
    QCOMPARE(awaitTask(storage.read(b)), QStringLiteral("2"));
    // Not opened, so not taken for damage and deleted either.
    QCOMPARE(QFileInfo::exists(dataPath()), leftThere);
    QCOMPARE(StoreFile::readAll(dataPath()), leftBytes);

    // A change writes out what the memory holds.
    QFile::remove(dataPath());
    QDir().rmdir(dataPath());
    awaitTask(storage.write(QStringLiteral("c"), QStringLiteral("3")));
    // The file is built from the entries in memory plus the new one; nothing planted at the path
    // is merged in.
    QCOMPARE(storedText(), QByteArray(R"({"a":"1","b":"2","c":"3"})"));
}

void TestSecureStorage::failedChangeLeavesMemoryAndFile_data()
{
    // The three ways a change can touch the memory: replace a value, add an entry or take one out.
    // Each needs a different undoing if the file cannot be written.
    QTest::addColumn<QString>("operation");
    QTest::newRow("overwrite") << "overwrite";
    QTest::newRow("new key") << "new key";
    QTest::newRow("remove") << "remove";
}

void TestSecureStorage::failedChangeLeavesMemoryAndFile()
{
    QFETCH(QString, operation);
    expectFallbackWarnings(1);
    SecureStorage storage(m_folder->path());
    const QString a = QStringLiteral("a");
    const QString b = QStringLiteral("b");
    awaitTask(storage.write(a, QStringLiteral("1")));
    awaitTask(storage.write(b, QStringLiteral("2")));
    const Entries before{{a, QStringLiteral("1")}, {b, QStringLiteral("2")}};

    // A folder where the temporary file goes makes the atomic write fail.
    const QString blocker = dataPath() + QStringLiteral(".tmp");
    // The name has to match the temporary file that the store uses. If the store changed it, the
    // write would go through and the check for an exception would fail.
    QVERIFY(QDir().mkdir(blocker));
    auto change = [&]() -> QCoro::Task<void> {
        if (operation == QLatin1String("overwrite"))
            co_await storage.write(a, QStringLiteral("changed"));
        else if (operation == QLatin1String("new key"))
            co_await storage.write(QStringLiteral("c"), QStringLiteral("3"));
        else
            co_await storage.remove(a);
    };
    QVERIFY_THROWS_EXCEPTION(SecureStorageError, awaitTask(change()));
    QCOMPARE(awaitTask(storage.read(a)), QStringLiteral("1"));
    QCOMPARE(awaitTask(storage.read(QStringLiteral("c"))), std::nullopt);
    // The order counts too: a removal undone by appending the entry again would give b, a in place
    // of a, b.
    QCOMPARE(awaitTask(storage.readAll()), before);
    QCOMPARE(storedText(), QByteArray(R"({"a":"1","b":"2"})"));

    // Nor does the failed change come back with the next write.
    QVERIFY(QDir().rmdir(blocker));
    // The file is written from the whole memory, so a "changed" value, a "c" or a missing "a" left
    // over from the failure would surface here.
    awaitTask(storage.write(QStringLiteral("d"), QStringLiteral("4")));
    QCOMPARE(storedText(), QByteArray(R"({"a":"1","b":"2","d":"4"})"));
}

void TestSecureStorage::cookieDeleteAllEmptiesMemoryAndFile()
{
    expectFallbackWarnings(2);
    SecureStorage storage(m_folder->path());
    // The cookie entries stand between the others, so deleteAll() has to pick them by their prefix
    // and leave the rest in order.
    for (const char *name : {"window_x", "cookie_.index", "access_token", "cookie_api.example", "cookie_.domains"})
        awaitTask(storage.write(QString::fromLatin1(name), QStringLiteral("v")));
    SecureCookieStorage cookies(&storage);
    // The cookie storage adds the "cookie_" prefix itself: ".index" here finds the entry written
    // above as "cookie_.index".
    QCOMPARE(awaitTask(cookies.read(QStringLiteral(".index"))), QStringLiteral("v"));

    awaitTask(cookies.deleteAll());
    QCOMPARE(awaitTask(cookies.read(QStringLiteral(".index"))), std::nullopt);
    QCOMPARE(awaitTask(storage.read(QStringLiteral("cookie_api.example"))), std::nullopt);
    const Entries kept{{QStringLiteral("window_x"), QStringLiteral("v")}, {QStringLiteral("access_token"), QStringLiteral("v")}};
    QCOMPARE(awaitTask(storage.readAll()), kept);
    // A fresh store has only the file to go by, so this shows that the deletion reached the disk.
    SecureStorage fromFile(m_folder->path());
    QCOMPARE(awaitTask(fromFile.readAll()), kept);
}

// The test runs with a QCoreApplication and no window system. The .moc include has to follow
// because the Q_OBJECT class is declared in a source file.
QTEST_GUILESS_MAIN(TestSecureStorage)
#include "tst_secure_storage.moc"
