/*
 * Registers a handler with the shared EarlyKeyDispatcher for the object's lifetime and turns
 * Escape presses into a signal.
 */
#include "features/dashboard/widgets/server_content/right_sidebar/server_settings/options_menu_escape.h"

#include <QKeyEvent>

OptionsMenuEscape::OptionsMenuEscape(QObject *parent) : QObject(parent)
{
    m_id = EarlyKeyDispatcher::instance().add([this](QKeyEvent &event) { return handleKeyEvent(event); });
}

OptionsMenuEscape::~OptionsMenuEscape()
{
    // The handler captures this, so it must not stay registered after the object.
    EarlyKeyDispatcher::instance().remove(m_id);
}

bool OptionsMenuEscape::handleKeyEvent(const QKeyEvent &event)
{
    if (event.key() != Qt::Key_Escape)
        return false;
    if (event.type() == QEvent::KeyPress)
        emit escapePressed();
    return true;
}
