#ifndef _WIN32

// GLib names a struct member "signals", which Qt defines as a macro: libsecret goes first.
#include <libsecret/secret.h>

#include "shared/services/secure_storage/secret_service_key.h"

#include <QCoroFuture>
#include <QFuture>
#include <QPromise>
#include <QTimer>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

namespace {

const SecretSchema &keySchema()
{
    static const SecretSchema schema = {
        "com.corvalen.SecureStorage",
        SECRET_SCHEMA_NONE,
        {{"application", SECRET_SCHEMA_ATTRIBUTE_STRING}, {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
        0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
    return schema;
}

constexpr const char *applicationName = "Corvalen";

// One libsecret call driven on a private main context of the calling thread, cancelled when
// the deadline passes.
class DeadlineContext
{
public:
    explicit DeadlineContext(std::chrono::milliseconds deadline)
        : m_context(g_main_context_new()), m_cancellable(g_cancellable_new()),
          m_timer(g_timeout_source_new(guint(deadline.count())))
    {
        g_main_context_push_thread_default(m_context);
        g_source_set_callback(m_timer, &DeadlineContext::cancel, m_cancellable, nullptr);
        g_source_attach(m_timer, m_context);
    }

    ~DeadlineContext()
    {
        g_source_destroy(m_timer);
        g_source_unref(m_timer);
        g_object_unref(m_cancellable);
        g_main_context_pop_thread_default(m_context);
        g_main_context_unref(m_context);
    }

    DeadlineContext(const DeadlineContext &) = delete;
    DeadlineContext &operator=(const DeadlineContext &) = delete;

    GCancellable *cancellable() const { return m_cancellable; }

    // Runs the context until the call that was given done() and this object has answered.
    GAsyncResult *wait()
    {
        while (!m_result)
            g_main_context_iteration(m_context, TRUE);
        GAsyncResult *result = m_result;
        m_result = nullptr;
        return result;
    }

    static void done(GObject *, GAsyncResult *result, gpointer self)
    {
        static_cast<DeadlineContext *>(self)->m_result = G_ASYNC_RESULT(g_object_ref(result));
    }

private:
    static gboolean cancel(gpointer cancellable)
    {
        g_cancellable_cancel(G_CANCELLABLE(cancellable));
        return G_SOURCE_REMOVE;
    }

    GMainContext *m_context;
    GCancellable *m_cancellable;
    GSource *m_timer;
    GAsyncResult *m_result = nullptr;
};

constexpr const char *secretServiceName = "org.freedesktop.secrets";

bool busCallGivesTrue(DeadlineContext &call, GDBusConnection *bus, const char *method, GVariant *arguments,
                      const GVariantType *replyType, const std::function<bool(GVariant *)> &check)
{
    g_dbus_connection_call(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", method,
                           arguments, replyType, G_DBUS_CALL_FLAGS_NONE, -1, call.cancellable(),
                           &DeadlineContext::done, &call);
    GAsyncResult *result = call.wait();
    GVariant *reply = g_dbus_connection_call_finish(bus, result, nullptr);
    g_object_unref(result);
    if (!reply)
        return false;
    const bool answer = check(reply);
    g_variant_unref(reply);
    return answer;
}

// Asked before libsecret, which would otherwise start a bus of its own through X11 autolaunch,
// or have the bus start a keyring daemon, and then wait out the deadline on nobody. Only a
// session bus on which someone serves, or can be started to serve, the Secret Service is
// worth the wait.
bool secretServiceOnSessionBus(DeadlineContext &call)
{
    const char *address = g_getenv("DBUS_SESSION_BUS_ADDRESS");
    if (!address || !*address)
        return false;
    g_bus_get(G_BUS_TYPE_SESSION, call.cancellable(), &DeadlineContext::done, &call);
    GAsyncResult *result = call.wait();
    GDBusConnection *bus = g_bus_get_finish(result, nullptr);
    g_object_unref(result);
    if (!bus)
        return false;
    const bool owned = busCallGivesTrue(call, bus, "NameHasOwner", g_variant_new("(s)", secretServiceName),
                                        G_VARIANT_TYPE("(b)"), [](GVariant *reply) {
                                            gboolean hasOwner = FALSE;
                                            g_variant_get(reply, "(b)", &hasOwner);
                                            return hasOwner == TRUE;
                                        });
    const bool available = owned
        || busCallGivesTrue(call, bus, "ListActivatableNames", nullptr, G_VARIANT_TYPE("(as)"), [](GVariant *reply) {
               GVariantIter *names = nullptr;
               g_variant_get(reply, "(as)", &names);
               const gchar *name = nullptr;
               bool found = false;
               while (!found && g_variant_iter_next(names, "&s", &name))
                   found = g_strcmp0(name, secretServiceName) == 0;
               g_variant_iter_free(names);
               return found;
           });
    g_object_unref(bus);
    return available;
}

std::optional<QByteArray> lookUpOrStore(const QByteArray &candidate,
                                        std::chrono::milliseconds deadline)
{
    DeadlineContext call(deadline);
    if (!secretServiceOnSessionBus(call))
        return std::nullopt;
    GError *error = nullptr;

    secret_password_lookup(&keySchema(), call.cancellable(), &DeadlineContext::done, &call,
                           "application", applicationName, nullptr);
    GAsyncResult *result = call.wait();
    gchar *stored = secret_password_lookup_finish(result, &error);
    g_object_unref(result);
    if (error) {
        g_error_free(error);
        return std::nullopt;
    }
    if (stored) {
        const QByteArray key = QByteArray::fromBase64(QByteArray(stored));
        secret_password_free(stored);
        if (key.size() == candidate.size())
            return key;
        // A damaged item is overwritten below, like a missing one.
    }

    const QByteArray encoded = candidate.toBase64();
    secret_password_store(&keySchema(), SECRET_COLLECTION_DEFAULT, "Corvalen secure storage key",
                          encoded.constData(), call.cancellable(), &DeadlineContext::done, &call,
                          "application", applicationName, nullptr);
    result = call.wait();
    const bool ok = secret_password_store_finish(result, &error);
    g_object_unref(result);
    if (error)
        g_error_free(error);
    if (!ok)
        return std::nullopt;
    return candidate;
}

// The first answer wins: the worker's, or nothing when the worker overruns its deadline.
class Answer
{
public:
    Answer() { m_promise.start(); }

    QFuture<std::optional<QByteArray>> future() { return m_promise.future(); }

    void give(const std::optional<QByteArray> &key)
    {
        if (m_given.test_and_set())
            return;
        m_promise.addResult(key);
        m_promise.finish();
    }

private:
    std::atomic_flag m_given;
    QPromise<std::optional<QByteArray>> m_promise;
};

// Time the worker gets beyond its deadline to report a cancelled call.
constexpr std::chrono::milliseconds cancelGrace{500};

} // namespace

QCoro::Task<std::optional<QByteArray>> secretServiceKey(QByteArray candidate,
                                                        std::chrono::milliseconds deadline)
{
    // The libsecret calls block their thread until they answer or are cancelled, so they run
    // beside the event loop; the timer covers a call that ignores its cancellation.
    auto answer = std::make_shared<Answer>();
    std::thread([answer, candidate, deadline] {
        answer->give(lookUpOrStore(candidate, deadline));
    }).detach();
    QTimer::singleShot(deadline + cancelGrace, [answer] { answer->give(std::nullopt); });
    auto future = answer->future();
    co_return co_await future;
}

#endif
