/*
 * Joins three plain strings into one HTML string, escaping each separately.
 */
#include "shared/widgets/confirmation_text.h"

QString ConfirmationText::question(const QString &message, const QString &highlighted, const QString &end)
{
    QString html = message.toHtmlEscaped();
    // When empty, no span is added and `end` directly follows `message`.
    if (!highlighted.isEmpty())
        html += QStringLiteral("<span style=\"font-weight:325\">") + highlighted.toHtmlEscaped() + QStringLiteral("</span>");
    html += end.toHtmlEscaped();
    return html;
}
