#pragma once

#include <QRegularExpression>
#include <QtQml/qqmlregistration.h>

#include "shared/widgets/text_controller.h"

// Lets through only the characters that `pattern` (one character's expression, such as
// "[a-zA-Z0-9]") matches whole; the rest are dropped where they stand.
class AllowedCharactersFormatter : public TextInputFormatter
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString pattern READ pattern WRITE setPattern NOTIFY patternChanged)

public:
    using TextInputFormatter::TextInputFormatter;

    QString pattern() const { return m_source; }
    void setPattern(const QString &pattern);
    QString format(const QString &oldText, const QString &newText) const override;

signals:
    void patternChanged();

private:
    QString m_source;
    QRegularExpression m_pattern;
};

// Turns the whole text into upper case.
class UpperCaseFormatter : public TextInputFormatter
{
    Q_OBJECT
    QML_ELEMENT

public:
    using TextInputFormatter::TextInputFormatter;

    QString format(const QString &oldText, const QString &newText) const override;
};
