/*
 * Runs a dbus-daemon in a temporary folder and, on request, a keyring daemon on that bus. Call
 * start() first, since it finds the address that the other methods use. After that a test either
 * calls startKeyring() for a real Secret Service, or takes connection() and own() to answer under
 * a name itself. The destructor drops the connection and stops both processes.
 */
#pragma once

// A D-Bus session bus of the test's own, without service activation, so a test decides who
// answers as the Secret Service. Include this before any Qt header (GLib names a member
// "signals").

#include <gio/gio.h>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

class PrivateBus
{
public:
    PrivateBus() = default;
    // Not copyable, as the object owns two child processes and a connection reference that its
    // destructor releases.
    PrivateBus(const PrivateBus &) = delete;
    PrivateBus &operator=(const PrivateBus &) = delete;

    ~PrivateBus()
    {
        if (m_connection)
            g_object_unref(m_connection);
        // The keyring goes first, while its bus is still running. A process that was never started
        // is passed over without waiting.
        for (QProcess *process : {&m_service, &m_daemon}) {
            process->terminate();
            process->waitForFinished(3000);
        }
    }

    // Starts the bus and points this process's session bus at it; call it before anything
    // talks to D-Bus.
    bool start()
    {
        const QString config = m_folder.filePath(QStringLiteral("bus.conf"));
        QFile file(config);
        if (!file.open(QIODevice::WriteOnly))
            return false;
        // The folder replaces %1, so the daemon creates its socket there, away from the user's own
        // session bus.
        file.write(QStringLiteral(R"(<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir=%1</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
)")
                       .arg(m_folder.path())
                       .toUtf8());
        // Closing flushes the text to disk before the daemon reads it.
        file.close();
        // Without --nofork the daemon would detach, and the destructor could no longer stop it
        // through QProcess. The address is printed to standard output, from where it is read
        // below.
        m_daemon.start(QStringLiteral("dbus-daemon"),
                       {QStringLiteral("--config-file=") + config, QStringLiteral("--nofork"),
                        QStringLiteral("--print-address=1")});
        if (!m_daemon.waitForStarted() || !m_daemon.waitForReadyRead(5000))
            return false;
        m_address = QString::fromUtf8(m_daemon.readLine().trimmed());
        qputenv("DBUS_SESSION_BUS_ADDRESS", m_address.toUtf8());
        return !m_address.isEmpty();
    }

    // Starts an unlocked keyring daemon with its keyrings in a fresh folder, and waits until
    // it serves the Secret Service.
    bool startKeyring()
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_address);
        // Keeps the test's keyrings apart from those of the user running it.
        environment.insert(QStringLiteral("XDG_DATA_HOME"), m_folder.filePath(QStringLiteral("data")));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_folder.path());
        m_service.setProcessEnvironment(environment);
        m_service.start(QStringLiteral("gnome-keyring-daemon"),
                        {QStringLiteral("--foreground"), QStringLiteral("--unlock"),
                         QStringLiteral("--components=secrets")});
        if (!m_service.waitForStarted())
            return false;
        // The password for --unlock is read from standard input; closing the channel afterwards
        // marks its end.
        m_service.write("corvalen-test");
        m_service.waitForBytesWritten();
        m_service.closeWriteChannel();
        // A started process may not have claimed its name yet, so success means the name has an
        // owner.
        return waitForOwner("org.freedesktop.secrets");
    }

    // A connection of its own to the bus, for a stand-in service.
    GDBusConnection *connection()
    {
        // Opened on first use and kept. A failed attempt leaves null, so the next call tries
        // again. The pointer stays owned by this object, and callers must not release it.
        if (!m_connection) {
            m_connection = g_dbus_connection_new_for_address_sync(
                m_address.toUtf8().constData(),
                GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT
                                     | G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
                nullptr, nullptr, nullptr);
        }
        return m_connection;
    }

    bool own(const char *name)
    {
        GVariant *reply = g_dbus_connection_call_sync(
            connection(), "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
            "RequestName", g_variant_new("(su)", name, 4u), G_VARIANT_TYPE("(u)"),
            G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr);
        if (!reply)
            return false;
        guint32 result = 0;
        g_variant_get(reply, "(u)", &result);
        g_variant_unref(reply);
        // In D-Bus, 1 means the connection has just become the primary owner. Asking again for a
        // name it already holds gives another code, and so false.
        return result == 1;
    }

private:
    bool waitForOwner(const char *name)
    {
        // Keeps processing events between checks, for up to ten seconds.
        return QTest::qWaitFor([&] { return hasOwner(name); }, 10000);
    }

    bool hasOwner(const char *name)
    {
        GVariant *reply = g_dbus_connection_call_sync(
            connection(), "org.freedesktop.DBus", "/org/freedesktop/DBus",
            "org.freedesktop.DBus", "NameHasOwner", g_variant_new("(s)", name),
            G_VARIANT_TYPE("(b)"), G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr);
        // A gboolean, not a bool: g_variant_get writes a whole int through the pointer. No reply
        // leaves it FALSE, so waiting goes on.
        gboolean owned = FALSE;
        if (reply) {
            g_variant_get(reply, "(b)", &owned);
            g_variant_unref(reply);
        }
        return owned;
    }

    // Declared first and so destroyed last, after the processes that keep files in it.
    QTemporaryDir m_folder;
    QProcess m_daemon;
    QProcess m_service;
    QString m_address;
    GDBusConnection *m_connection = nullptr;
};
