/*
 * Loads libmpv at run time and defines the engine's functions under their own names, so the rest
 * of the program calls them as if it were linked to the library. One macro list produces the table
 * of pointers, the lookup that fills it and the forwarders that call through it. The first acquire
 * loads the library, further ones only count, and when the last is released a delayed timer
 * unloads it. A caller must have acquired successfully before it calls a forwarder, and releases
 * only after its handle is destroyed.
 */
#include "core/media/mpv_library.h"

#include "core/media/media_engine.h"

#include <QCoreApplication>
#include <QTimer>

#include <utility>
#include <mpv/client.h>
#include <mpv/render.h>
#include <mpv/stream_cb.h>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <dlfcn.h>
#endif

// Name, result, parameters and arguments of each engine function the client calls.
#define CORVALEN_MPV_FUNCTIONS(X)                                                                                      \
    X(mpv_client_api_version, unsigned long, (void), ())                                                               \
    X(mpv_error_string, const char *, (int error), (error))                                                            \
    X(mpv_create, mpv_handle *, (void), ())                                                                            \
    X(mpv_create_weak_client, mpv_handle *, (mpv_handle * ctx, const char *name), (ctx, name))                        \
    X(mpv_initialize, int, (mpv_handle * ctx), (ctx))                                                                  \
    X(mpv_destroy, void, (mpv_handle * ctx), (ctx))                                                                    \
    X(mpv_terminate_destroy, void, (mpv_handle * ctx), (ctx))                                                          \
    X(mpv_set_option_string, int, (mpv_handle * ctx, const char *name, const char *data), (ctx, name, data))         \
    X(mpv_request_log_messages, int, (mpv_handle * ctx, const char *min_level), (ctx, min_level))                     \
    X(mpv_set_wakeup_callback, void, (mpv_handle * ctx, void (*cb)(void *d), void *d), (ctx, cb, d))                 \
    X(mpv_wait_event, mpv_event *, (mpv_handle * ctx, double timeout), (ctx, timeout))                                 \
    X(mpv_observe_property, int, (mpv_handle * mpv, uint64_t reply_userdata, const char *name, mpv_format format),   \
      (mpv, reply_userdata, name, format))                                                                             \
    X(mpv_get_property, int, (mpv_handle * ctx, const char *name, mpv_format format, void *data),                    \
      (ctx, name, format, data))                                                                                       \
    X(mpv_set_property_async, int,                                                                                     \
      (mpv_handle * ctx, uint64_t reply_userdata, const char *name, mpv_format format, void *data),                   \
      (ctx, reply_userdata, name, format, data))                                                                       \
    X(mpv_command_ret, int, (mpv_handle * ctx, const char **args, mpv_node *result), (ctx, args, result))             \
    X(mpv_command_node_async, int, (mpv_handle * ctx, uint64_t reply_userdata, mpv_node *args),                      \
      (ctx, reply_userdata, args))                                                                                     \
    X(mpv_free_node_contents, void, (mpv_node * node), (node))                                                         \
    X(mpv_stream_cb_add_ro, int,                                                                                       \
      (mpv_handle * ctx, const char *protocol, void *user_data, mpv_stream_cb_open_ro_fn open_fn),                    \
      (ctx, protocol, user_data, open_fn))                                                                             \
    X(mpv_render_context_create, int, (mpv_render_context * *res, mpv_handle * mpv, mpv_render_param * params),      \
      (res, mpv, params))                                                                                              \
    X(mpv_render_context_set_update_callback, void,                                                                    \
      (mpv_render_context * ctx, mpv_render_update_fn callback, void *callback_ctx), (ctx, callback, callback_ctx))   \
    X(mpv_render_context_update, uint64_t, (mpv_render_context * ctx), (ctx))                                          \
    X(mpv_render_context_render, int, (mpv_render_context * ctx, mpv_render_param * params), (ctx, params))          \
    X(mpv_render_context_free, void, (mpv_render_context * ctx), (ctx))

namespace {

// The platform's loader, without a QObject: the state below is static data.
#ifdef Q_OS_WIN
using Module = HMODULE;
// The empty wide literal makes the joined literal wide, so the library name must be a string
// literal macro.
Module openLibrary() { return LoadLibraryW(L"" CORVALEN_MPV_LIBRARY); }
void *symbol(Module module, const char *name) { return reinterpret_cast<void *>(GetProcAddress(module, name)); }
void closeLibrary(Module module) { FreeLibrary(module); }
// Reads the thread's last error, so it has to follow the failed load with no other system call
// between them.
QString loadError() { return QStringLiteral("cannot load " CORVALEN_MPV_LIBRARY ": error %1").arg(GetLastError()); }
#else
using Module = void *;
// RTLD_NOW makes unresolved symbols fail here and not at a later call; RTLD_LOCAL keeps the
// library's names, which equal the forwarders' below, out of the global lookup.
Module openLibrary() { return dlopen(CORVALEN_MPV_LIBRARY, RTLD_NOW | RTLD_LOCAL); }
void *symbol(Module module, const char *name) { return dlsym(module, name); }
void closeLibrary(Module module) { dlclose(module); }
// dlerror clears the message as it returns it, so this gives the text once per failure.
QString loadError() { return QString::fromLocal8Bit(dlerror()); }
#endif

struct Functions
{
// For mpv_initialize this yields a member "int (*mpv_initialize)(mpv_handle *ctx) = nullptr".
// Assigning {} to the struct therefore clears the whole table.
#define CORVALEN_MPV_POINTER(name, result, parameters, arguments) result(*name) parameters = nullptr;
    CORVALEN_MPV_FUNCTIONS(CORVALEN_MPV_POINTER)
#undef CORVALEN_MPV_POINTER
};

// Plain data, written on the UI thread while no handle exists and read by the forwarders while
// one does; the library lives outside the services' owner, as handles can outlive it.
struct State
{
    Module library = nullptr;
    Functions functions;
    int handles = 0;
    // Counts the releases, so a delayed unload knows whether another acquire came since.
    quint64 generation = 0;
    int unloadDelayMs = MpvLibrary::kUnloadDelayMs;
};

// Built on first use. Its members need no destructor, so the table still works for a handle
// destroyed late in the program's exit.
State &state()
{
    static State instance;
    return instance;
}

// All or nothing: on true the library is open and the table is full, on false both are empty again
// and error says why. error must not be null; it is written only on failure.
bool load(State &self, QString *error)
{
    // Also the case of an acquire during the unload delay, which reuses the library still in
    // memory.
    if (self.library)
        return true;
    self.library = openLibrary();
    if (!self.library) {
        *error = loadError();
        return false;
    }
    // Stays true only if each lookup gives a pointer; one missing name rejects the whole library,
    // as the forwarders do not check for null.
    bool complete = true;
#define CORVALEN_MPV_RESOLVE(name, result, parameters, arguments)                                                     \
    self.functions.name = reinterpret_cast<result(*) parameters>(symbol(self.library, #name));                        \
    complete = complete && self.functions.name;
    CORVALEN_MPV_FUNCTIONS(CORVALEN_MPV_RESOLVE)
#undef CORVALEN_MPV_RESOLVE
    if (!complete) {
        *error = QStringLiteral("the media engine library lacks a function the client calls");
        self.functions = {};
        // The member is nulled as the module is closed, so the next acquire tries to load again.
        closeLibrary(std::exchange(self.library, nullptr));
        return false;
    }
    const unsigned long version = self.functions.mpv_client_api_version();
    // The major number is in the upper bits and the minor in the low 16: 131077 is 0x20005, logged
    // as 2 . 5.
    qCDebug(lcMediaEngine) << "libmpv client API" << (version >> 16) << "." << (version & 0xffff);
    return true;
}

} // namespace

// The count goes up only after a successful load, so a failed acquire must not be followed by a
// release.
bool MpvLibrary::acquire(QString *error)
{
    State &self = state();
    if (!load(self, error))
        return false;
    ++self.handles;
    return true;
}

// Pairs with one successful acquire. The handle has to be gone by now, since destroying it also
// goes through the table.
void MpvLibrary::release()
{
    State &self = state();
    if (--self.handles > 0)
        return;
    // Raised only when the count reaches zero; the timer keeps this value to recognise its own
    // release.
    const quint64 generation = ++self.generation;
    // Without an event loop (the application's end) the library stays: its unload would only
    // cost time there.
    if (!QCoreApplication::instance())
        return;
    // The application is the timer's context, so the unload runs on its thread and is dropped if
    // the application goes first.
    QTimer::singleShot(self.unloadDelayMs, QCoreApplication::instance(), [generation] {
        State &self = state();
        // Suppose a release starts a timer with generation 1, then an acquire and a release follow
        // and start one with 2. The first timer finds no handles but 1 against 2 and returns; the
        // second unloads. The delay thus runs from the latest release.
        if (self.handles > 0 || generation != self.generation || !self.library)
            return;
        // The pointers go before the code they point to.
        self.functions = {};
        closeLibrary(std::exchange(self.library, nullptr));
    });
}

// Stays true through the unload delay, so it does not tell whether a handle exists.
bool MpvLibrary::isLoaded()
{
    return state().library != nullptr;
}

void MpvLibrary::setUnloadDelayForTests(int milliseconds)
{
    // Applies to timers started from now on; one already running keeps its delay.
    state().unloadDelayMs = milliseconds;
}

// The engine's functions by their own names, reaching the loaded library.
extern "C" {
// For mpv_initialize the body is "return state().functions.mpv_initialize(ctx);". In the void
// functions the same return is valid, as it returns a void expression.
#define CORVALEN_MPV_FORWARDER(name, result, parameters, arguments)                                                   \
    result name parameters { return state().functions.name arguments; }
// With C linkage these are the very functions the engine's headers declare, so a parameter list
// that differs from the header fails to compile. A newly used engine function needs an entry in
// the list, or it has no definition here.
CORVALEN_MPV_FUNCTIONS(CORVALEN_MPV_FORWARDER)
#undef CORVALEN_MPV_FORWARDER
}
