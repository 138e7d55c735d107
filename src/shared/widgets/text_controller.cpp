/*
 * Stores the text and selection and signals only real changes, first the specific signal, then
 * `changed`.
 */
#include "shared/widgets/text_controller.h"

void TextController::setText(const QString &text)
{
    if (m_text == text)
        return;
    // Stored before the signals, so a handler reads the new text.
    m_text = text;
    emit textChanged();
    emit changed();
}

void TextController::setSelection(int start, int end)
{
    if (m_selectionStart == start && m_selectionEnd == end)
        return;
    m_selectionStart = start;
    m_selectionEnd = end;
    emit selectionChanged();
    emit changed();
}
