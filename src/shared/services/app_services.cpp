/*
 * Keeps the process-wide services as type-tagged pointers in the order in which their constructors
 * finished; get() in the header searches this list and appends what it had to make.
 */
#include "shared/services/app_services.h"

#include <QtGlobal>

AppServices *AppServices::s_current = nullptr;

AppServices::AppServices()
{
    if (s_current)
        qFatal("A second owner of the application's services was made while the first exists");
    s_current = this;
}

AppServices::~AppServices()
{
    // Newest first; a service being destroyed may still use the ones it was made after.
    m_destroying = true;
    while (!m_held.empty()) {
        // Taken off the list before it is destroyed, so a lookup of its type meanwhile finds
        // nothing instead of a half-destroyed object.
        const Held held = m_held.back();
        m_held.pop_back();
        held.destroy(held.object);
    }
    s_current = nullptr;
}

AppServices &AppServices::current()
{
    if (!s_current)
        qFatal("A process-wide service was used with no owner of the application's services");
    return *s_current;
}

void *AppServices::find(const std::type_index &type) const
{
    for (const Held &held : m_held) {
        if (held.type == type)
            return held.object;
    }
    return nullptr;
}

void AppServices::hold(const std::type_index &type, void *object, void (*destroy)(void *))
{
    if (m_destroying)
        qFatal("A process-wide service was made while the application's services are destroyed");
    // If A's constructor gets B, B is appended first and therefore destroyed after A.
    m_held.push_back({type, object, destroy});
}
