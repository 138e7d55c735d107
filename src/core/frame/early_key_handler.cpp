/*
 * Bridges the key dispatcher to QML: an active handler wraps a key event in an object, emits it,
 * and returns the object's accepted flag to the dispatcher.
 */
#include "core/frame/early_key_handler.h"

#include <QKeyEvent>

EarlyKeyEvent::EarlyKeyEvent(const QKeyEvent &event, QObject *parent)
    : QObject(parent), m_key(event.key()), m_text(event.text()), m_modifiers(int(event.modifiers())),
      m_autoRepeat(event.isAutoRepeat()), m_press(event.type() == QEvent::KeyPress)
{
}

EarlyKeyHandler::EarlyKeyHandler(QObject *parent) : QObject(parent) {}

EarlyKeyHandler::~EarlyKeyHandler()
{
    // The dispatcher's callback captures this object, so it must be removed first.
    setActive(false);
}

void EarlyKeyHandler::setActive(bool active)
{
    if (active == this->active())
        return;
    if (active) {
        m_id = EarlyKeyDispatcher::instance().add([this](QKeyEvent &event) {
            // Lives on the stack, so a receiver must not keep it after the signal returns.
            EarlyKeyEvent wrapped(event);
            emit keyEvent(&wrapped);
            return wrapped.accepted();
        });
    } else {
        EarlyKeyDispatcher::instance().remove(m_id);
        m_id = 0;
    }
    emit activeChanged();
}
