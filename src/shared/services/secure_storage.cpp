/*
 * Serves reads and changes of the entries through coroutines built on one sequence: take a turn,
 * resolve the cipher, then load or reuse the decrypted entries. The turn is a local of the
 * coroutine, so it is passed on when the operation ends, by return or by exception. Changes are
 * made on a copy that save() seals and writes before it replaces the entries in memory.
 */
#include "shared/services/secure_storage.h"
#include "shared/services/app_services.h"

#include "shared/services/secure_storage/aes_gcm_cipher.h"
#include "shared/services/secure_storage/dpapi_cipher.h"
#include "shared/services/secure_storage/key_file.h"
#include "shared/services/secure_storage/secret_service_key.h"
#include "shared/services/secure_storage/secure_storage_cipher.h"
#include "shared/services/secure_storage/store_contents.h"
#include "shared/utils/atomic_file.h"

#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QStandardPaths>

#include <openssl/rand.h>

#include <coroutine>
#include <deque>

Q_LOGGING_CATEGORY(lcSecureStorage, "corvalen.securestorage")

namespace {

using Entries = StoreContents::Entries;

const QString dataFileName = QStringLiteral("secure_storage.dat");

#ifndef Q_OS_WIN
const QString keyFileName = QStringLiteral("secure_storage.key");
// With the 500 ms of grace in secretServiceKey(), an operation waits about 3.5 seconds at most
// before the key file is used.
constexpr std::chrono::milliseconds secretServiceDeadline{3000};
#endif

// Hands out turns in the order they were asked for; one turn at a time. The next waiter is
// resumed from the event loop, so a long queue does not nest on the stack.
class TurnQueue
{
public:
    class Turn
    {
    public:
        explicit Turn(TurnQueue *queue) : m_queue(queue) {}
        // The moved-from turn loses its queue, so its destructor does not pass the same turn on
        // twice.
        Turn(Turn &&other) noexcept : m_queue(std::exchange(other.m_queue, nullptr)) {}
        Turn &operator=(Turn &&) = delete;
        ~Turn()
        {
            if (m_queue)
                m_queue->passOn();
        }

    private:
        TurnQueue *m_queue;
    };

    struct Awaiter
    {
        TurnQueue &queue;
        // A free queue gives the turn without suspending. If A, B and C ask in that order, A goes
        // on at once while B and C are queued; the end of A's turn posts B, the end of B's posts
        // C, and the end of C's finds nobody waiting and clears m_busy.
        bool await_ready()
        {
            if (queue.m_busy)
                return false;
            queue.m_busy = true;
            return true;
        }
        void await_suspend(std::coroutine_handle<> waiter) { queue.m_waiting.push_back(waiter); }
        Turn await_resume() { return Turn(&queue); }
    };

    Awaiter next() { return Awaiter{*this}; }

private:
    void passOn()
    {
        if (m_waiting.empty()) {
            m_busy = false;
            return;
        }
        // m_busy stays true during the hand-over, so an operation that starts before the posted
        // resume runs joins the queue and cannot overtake this waiter.
        const std::coroutine_handle<> waiter = m_waiting.front();
        m_waiting.pop_front();
        QMetaObject::invokeMethod(&m_context, [waiter] { waiter.resume(); }, Qt::QueuedConnection);
    }

    bool m_busy = false;
    std::deque<std::coroutine_handle<>> m_waiting;
    QObject m_context;
};

} // namespace

SecureStorageError::SecureStorageError(const QString &message)
    : std::runtime_error(message.toStdString())
{
}

class SecureStorage::Impl
{
public:
    explicit Impl(const QString &directory)
        : m_directory(directory), m_dataPath(QDir(directory).filePath(dataFileName))
    {
    }

    // Every operation holds a turn while it reads, changes and writes the entries.
    TurnQueue::Awaiter turn() { return m_turns.next(); }

    // Resolves the key once; until that succeeds every operation tries again.
    QCoro::Task<void> prepare()
    {
        // The caller's turn spans the co_await, so no other operation of this store can start a
        // second cipher meanwhile.
        if (!m_cipher)
            m_cipher = co_await createCipher();
    }

    // Read and decrypted at the first operation that gets this far, then kept: later reads do
    // no file work. A file that fails to load is not kept, so the next operation tries again.
    const Entries &entries()
    {
        if (!m_entries)
            m_entries = load();
        // The reference stays good until the next save(), which the caller's turn holds off.
        return *m_entries;
    }

    // The memory takes the change only once the file holds it.
    void save(Entries entries)
    {
        const QByteArray sealed = m_cipher->seal(StoreContents::write(entries));
        if (const auto error = AtomicFile::write(m_dataPath, sealed))
            throw SecureStorageError(QStringLiteral("cannot write the secure storage: %1").arg(*error));
        m_entries = std::move(entries);
    }

private:
    Entries load() const
    {
        QFile file(m_dataPath);
        // A missing file is an empty store. It has to be an explicit object: a default Entries is
        // JSON null, on which the erase in remove() would throw.
        if (!file.exists())
            return Entries::object();
        if (!file.open(QIODevice::ReadOnly))
            throw SecureStorageError(
                QStringLiteral("cannot read the secure storage: %1").arg(file.errorString()));
        const QByteArray sealed = file.readAll();
        // Closed before the removal below, since Windows does not delete a file that is still open
        // here.
        file.close();
        // Covers decrypting and parsing; a file that could not be opened has already thrown above
        // and stays in place.
        try {
            return StoreContents::read(m_cipher->open(sealed));
        } catch (const SecureStorageError &error) {
            QFile::remove(m_dataPath);
            throw SecureStorageError(
                QStringLiteral("damaged secure storage was deleted: %1").arg(error.message()));
        }
    }

    QCoro::Task<std::unique_ptr<SecureStorageCipher>> createCipher()
    {
#ifdef Q_OS_WIN
        co_return std::make_unique<DpapiCipher>();
#else
        // A key file left from a run without a Secret Service seeds its key, so the data
        // written then stays readable; while the Secret Service answers no key file is kept.
        const KeyFile keyFile(QDir(m_directory).filePath(keyFileName));
        QByteArray candidate = keyFile.read().value_or(randomKey());
        // A key of the right size already in the Secret Service wins over candidate, so the cipher
        // takes the returned key.
        if (auto key = co_await secretServiceKey(candidate, secretServiceDeadline)) {
            // Removed only after the Secret Service has answered with a key; any earlier, and a
            // service that fails would leave no copy of the old key.
            keyFile.remove();
            co_return std::make_unique<AesGcmCipher>(*key);
        }
        qCWarning(lcSecureStorage).noquote()
            << "No Secret Service answered; the secure storage key is kept in" << keyFile.path();
        // Reads the file again and returns its key, or writes a fresh one; a random candidate is
        // not used here.
        co_return std::make_unique<AesGcmCipher>(keyFile.readOrCreate());
#endif
    }

#ifndef Q_OS_WIN
    static QByteArray randomKey()
    {
        QByteArray key(AesGcmCipher::keySize, Qt::Uninitialized);
        if (RAND_bytes(reinterpret_cast<unsigned char *>(key.data()), int(key.size())) != 1)
            throw SecureStorageError(QStringLiteral("no random bytes for the key"));
        return key;
    }
#endif

    QString m_directory;
    QString m_dataPath;
    TurnQueue m_turns;
    // Null until prepare() has succeeded; save() and load() use it unchecked, so each operation
    // awaits prepare() first.
    std::unique_ptr<SecureStorageCipher> m_cipher;
    // Unset until the first successful load. An empty store is kept as an empty object, which
    // counts as loaded.
    std::optional<Entries> m_entries;
};

namespace {
// Gives the store a default constructor that finds its own folder, as instance() names only the
// type and passes no directory.
struct UserSecureStorage : SecureStorage
{
    UserSecureStorage() : SecureStorage([] {
        const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
        QDir().mkpath(folder);
        return folder;
    }())
    {
    }
};
} // namespace

SecureStorage &SecureStorage::instance()
{
    return AppServices::get<UserSecureStorage>();
}

SecureStorage::SecureStorage(const QString &directory) : m_impl(std::make_unique<Impl>(directory)) {}

// Defined here because unique_ptr needs the complete Impl to delete it.
SecureStorage::~SecureStorage() = default;

// The key is taken by value: the coroutine may wait for its turn long after the caller's string is
// gone.
QCoro::Task<std::optional<QString>> SecureStorage::read(QString key)
{
    // The turn needs a name; an unnamed temporary would end with this statement and let the next
    // operation in.
    const auto turn = co_await m_impl->turn();
    co_await m_impl->prepare();
    const Entries &entries = m_impl->entries();
    const auto found = entries.find(key.toStdString());
    // A missing key gives nothing, while a key stored with empty text gives an empty string.
    if (found == entries.end())
        co_return std::nullopt;
    // The conversion to text cannot meet another type: StoreContents::read() rejects other values
    // and write() stores only strings.
    co_return QString::fromStdString(found->get<std::string>());
}

QCoro::Task<void> SecureStorage::write(QString key, QString value)
{
    const auto turn = co_await m_impl->turn();
    co_await m_impl->prepare();
    Entries entries = m_impl->entries();
    // A known key keeps its place and a new one goes to the end: with a and b stored, writing a
    // leaves the order a, b, and writing c makes it a, b, c.
    entries[key.toStdString()] = value.toStdString();
    m_impl->save(std::move(entries));
}

QCoro::Task<void> SecureStorage::remove(QString key)
{
    const auto turn = co_await m_impl->turn();
    co_await m_impl->prepare();
    Entries entries = m_impl->entries();
    // Removing a key that is not there leaves the file untouched.
    if (entries.erase(key.toStdString()) > 0)
        m_impl->save(std::move(entries));
}

QCoro::Task<void> SecureStorage::prepareKey()
{
    // Takes a turn like the others, so an operation issued meanwhile waits for this key. The
    // entries are not loaded, so a damaged file shows up only at a later operation.
    const auto turn = co_await m_impl->turn();
    co_await m_impl->prepare();
}

QCoro::Task<std::vector<std::pair<QString, QString>>> SecureStorage::readAll()
{
    const auto turn = co_await m_impl->turn();
    co_await m_impl->prepare();
    const Entries &entries = m_impl->entries();
    // Holds copies, so the result stays valid after the turn has passed on and the entries change.
    std::vector<std::pair<QString, QString>> all;
    all.reserve(entries.size());
    for (const auto &item : entries.items())
        all.emplace_back(QString::fromStdString(item.key()),
                         QString::fromStdString(item.value().get<std::string>()));
    co_return all;
}
