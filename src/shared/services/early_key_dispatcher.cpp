/*
 * Offers a window's key events to registered handlers before the window itself handles them. The
 * dispatcher sits on one window as an event filter and asks handlers in the order they were added
 * until one returns true, which stops the event there. EarlyKeyRegistration ties a handler to an
 * object's lifetime: it adds on construction and removes on destruction.
 */
#include "shared/services/early_key_dispatcher.h"

#include <QKeyEvent>

#include <utility>

#include "shared/services/app_services.h"

EarlyKeyDispatcher &EarlyKeyDispatcher::instance()
{
    return AppServices::get<EarlyKeyDispatcher>();
}

void EarlyKeyDispatcher::install(QWindow *window)
{
    // The previous window loses the filter first, so keys come from one window at a time; passing
    // null just detaches.
    if (m_window)
        m_window->removeEventFilter(this);
    m_window = window;
    if (window)
        window->installEventFilter(this);
}

EarlyKeyDispatcher::Id EarlyKeyDispatcher::add(Handler handler)
{
    const Id id = m_nextId++;
    // The handler is shared, so the copy that dispatch walks keeps it alive even if it removes
    // itself while running.
    m_entries.push_back({id, std::make_shared<Handler>(std::move(handler))});
    return id;
}

void EarlyKeyDispatcher::remove(Id id)
{
    std::erase_if(m_entries, [id](const Entry &entry) { return entry.id == id; });
}

bool EarlyKeyDispatcher::dispatch(QKeyEvent &event)
{
    // A handler may add or remove handlers (a dialog closing on Escape): walk a snapshot, but
    // skip the ones removed meanwhile.
    const std::vector<Entry> snapshot = m_entries;
    for (const Entry &entry : snapshot) {
        const bool stillThere = std::any_of(m_entries.begin(), m_entries.end(),
                                            [&](const Entry &current) { return current.id == entry.id; });
        if (stillThere && (*entry.handler)(event))
            return true;
    }
    return false;
}

bool EarlyKeyDispatcher::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_window)
        return false;
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease)
        return false;
    return dispatch(*static_cast<QKeyEvent *>(event));
}

EarlyKeyRegistration::EarlyKeyRegistration(EarlyKeyDispatcher &dispatcher, EarlyKeyDispatcher::Handler handler)
    : m_dispatcher(&dispatcher), m_id(dispatcher.add(std::move(handler)))
{
}

// The source is left with id 0, so its destructor does not remove the handler that now belongs
// here.
EarlyKeyRegistration::EarlyKeyRegistration(EarlyKeyRegistration &&other) noexcept
    : m_dispatcher(std::move(other.m_dispatcher)), m_id(std::exchange(other.m_id, 0))
{
}

EarlyKeyRegistration &EarlyKeyRegistration::operator=(EarlyKeyRegistration &&other) noexcept
{
    if (this != &other) {
        // The handler held so far is removed before the new one is taken over.
        reset();
        m_dispatcher = std::move(other.m_dispatcher);
        m_id = std::exchange(other.m_id, 0);
    }
    return *this;
}

EarlyKeyRegistration::~EarlyKeyRegistration() { reset(); }

// Id 0 means nothing is registered, so a repeated call removes nothing.
void EarlyKeyRegistration::reset()
{
    if (m_id != 0 && m_dispatcher)
        m_dispatcher->remove(m_id);
    m_id = 0;
    m_dispatcher.clear();
}
