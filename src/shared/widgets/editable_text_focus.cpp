/*
 * Matches the application's focus object by class name, which also accepts derived types; with
 * nothing focused the answer is false.
 */
#include "editable_text_focus.h"

#include <QGuiApplication>
#include <QObject>
#include <QVariant>

namespace editable_text_focus {

bool hasFocus()
{
    const QObject *focus = QGuiApplication::focusObject();
    if (!focus || !(focus->inherits("QQuickTextInput") || focus->inherits("QQuickTextEdit")))
        return false;
    return !focus->property("readOnly").toBool();
}

} // namespace editable_text_focus
