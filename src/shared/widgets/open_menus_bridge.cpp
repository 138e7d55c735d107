/*
 * Registers QML pop-ups with OpenMenus and holds one destroyed connection per owner, which
 * unregisters an owner that dies first.
 */
#include "shared/widgets/open_menus_bridge.h"

#include <QPointer>

#include "shared/utils/open_menus.h"

OpenMenusBridge::~OpenMenusBridge()
{
    // Calling remove() here would erase from m_watched during the iteration.
    for (auto it = m_watched.cbegin(); it != m_watched.cend(); ++it) {
        disconnect(it.value());
        OpenMenus::remove(it.key());
    }
}

void OpenMenusBridge::add(QObject *owner, const QJSValue &close)
{
    if (!owner || !close.isCallable())
        return;
    OpenMenus::add(owner, [guard = QPointer<QObject>(owner), close]() mutable {
        if (guard)
            close.call();
    });
    // Adding the same owner again must not connect a second time, since the hash keeps one
    // connection per owner.
    if (!m_watched.contains(owner))
        m_watched.insert(owner, connect(owner, &QObject::destroyed, this, [this, owner] { remove(owner); }));
}

void OpenMenusBridge::remove(QObject *owner)
{
    OpenMenus::remove(owner);
    if (const auto it = m_watched.constFind(owner); it != m_watched.cend()) {
        disconnect(it.value());
        m_watched.erase(it);
    }
}

void OpenMenusBridge::dismissAll()
{
    OpenMenus::dismissAll();
}
