/*
 * Counts holders and turns to the platform only when the count goes from 0 to 1 or back to 0. On
 * Windows a request object is set and cleared at once. Over D-Bus the answer comes later, so a
 * cookie and an in-flight flag carry the state between calls, and the reply handler looks at the
 * holder count again.
 */
#include "core/media/display_wake_lock.h"

#include "core/media/media_engine.h"
#include "shared/services/app_services.h"

#if defined(Q_OS_WIN)
#include "platform/windows/win32_error.h"
#elif defined(CORVALEN_HAS_DBUS)
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#endif

namespace {

#if defined(CORVALEN_HAS_DBUS)
const QString kService = QStringLiteral("org.freedesktop.ScreenSaver");
const QString kPath = QStringLiteral("/org/freedesktop/ScreenSaver");
const QString kInterface = QStringLiteral("org.freedesktop.ScreenSaver");
#endif

}  // namespace

DisplayWakeLock &DisplayWakeLock::instance()
{
    return AppServices::get<DisplayWakeLock>();
}

void DisplayWakeLock::acquire()
{
    if (++m_holders == 1)
        inhibit();
}

void DisplayWakeLock::release()
{
    // A surplus release is ignored, so the count never falls below zero.
    if (m_holders == 0)
        return;
    if (--m_holders == 0)
        uninhibit();
}

#if defined(Q_OS_WIN)

// Holders come and go on the UI thread, the one thread that sets and clears the request.
void DisplayWakeLock::inhibit()
{
    try {
        m_displayRequest.set();
    } catch (const platform::windows::Win32Error &error) {
        // The failure is only logged; the holder still counts, and the last release clears the
        // request as usual.
        qCDebug(lcMediaEngine) << "Failed to keep the display awake:" << error.what();
    }
}

void DisplayWakeLock::uninhibit()
{
    try {
        m_displayRequest.clear();
    } catch (const platform::windows::Win32Error &error) {
        qCDebug(lcMediaEngine) << "Failed to let the display sleep:" << error.what();
    }
}

#elif defined(CORVALEN_HAS_DBUS)

void DisplayWakeLock::inhibit()
{
    // A request still on its way settles itself against the holder count when it answers.
    if (m_cookie || m_requestInFlight)
        return;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Inhibit"));
    call << QStringLiteral("Corvalen") << QStringLiteral("Playing video");
    m_requestInFlight = true;
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher *finished) {
        finished->deleteLater();
        // Cleared before the reply is checked, so after a failure the next first holder can ask
        // again.
        m_requestInFlight = false;
        const QDBusPendingReply<uint> reply = *finished;
        if (reply.isError()) {
            qCDebug(lcMediaEngine) << "Failed to keep the display awake:" << reply.error().message();
            return;
        }
        m_cookie = reply.value();
        // The last holder may have left during the request, when uninhibit() found no cookie to
        // return. If the count went 1, 0, 1 meanwhile, the cookie is kept for the new holder.
        if (m_holders == 0)
            uninhibit();
    });
}

void DisplayWakeLock::uninhibit()
{
    if (!m_cookie)
        return;
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("UnInhibit"));
    call << *m_cookie;
    // Forgotten without waiting for an answer; otherwise the next inhibit() would take the display
    // as still held and return early.
    m_cookie.reset();
    QDBusConnection::sessionBus().asyncCall(call);
}

#else

void DisplayWakeLock::inhibit() {}
void DisplayWakeLock::uninhibit() {}

#endif
