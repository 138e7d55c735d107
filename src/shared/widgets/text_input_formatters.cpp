/*
 * Filters the whole text an edit would give, without looking at the text before the edit.
 */
#include "shared/widgets/text_input_formatters.h"

void AllowedCharactersFormatter::setPattern(const QString &pattern)
{
    if (m_source == pattern)
        return;
    m_source = pattern;
    m_pattern.setPattern(QRegularExpression::anchoredPattern(pattern));
    emit patternChanged();
}

QString AllowedCharactersFormatter::format(const QString &, const QString &newText) const
{
    // A pattern that does not compile filters nothing, so the field stays usable.
    if (!m_pattern.isValid())
        return newText;
    QString kept;
    kept.reserve(newText.size());
    for (const QChar c : newText) {
        // Each character is tested alone: with "[0-9]", "a1b2" becomes "12".
        if (m_pattern.match(QString(c)).hasMatch())
            kept.append(c);
    }
    return kept;
}

QString UpperCaseFormatter::format(const QString &, const QString &newText) const { return newText.toUpper(); }
