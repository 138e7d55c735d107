/*
 * Follows a text controller and works out, from the rules set on the field, whether a text is
 * valid, which mark it gets and what an edit becomes. A controller change reports validity first
 * and then updates the cached text, whose signal also refreshes the mark and the eye. Setting a
 * rule does not report validity; that waits for the next controller change or a recheck.
 */
#include "shared/widgets/form_text_field_state.h"

#include <QJSEngine>

FormTextFieldState::FormTextFieldState(QObject *parent) : QObject(parent) {}

FormTextFieldState::~FormTextFieldState()
{
    disconnect(m_listening);
}

void FormTextFieldState::setController(TextController *controller)
{
    if (m_controller == controller)
        return;
    disconnect(m_listening);
    m_controller = controller;
    if (controller)
        m_listening = connect(controller, &TextController::changed, this, &FormTextFieldState::onControllerChanged);
    // The cached text catches up with the new controller at once, without a validity report.
    const QString text = controller ? controller->text() : QString();
    if (m_text != text) {
        m_text = text;
        emit textChanged();
    }
    emit controllerChanged();
}

void FormTextFieldState::setPattern(const QString &pattern)
{
    if (m_pattern == pattern)
        return;
    m_pattern = pattern;
    // Undefined means not compiled yet; matchesPattern builds the expression on its next use.
    m_regExp = QJSValue();
    emit rulesChanged();
    emit textChanged();
}

void FormTextFieldState::setValidator(const QJSValue &validator)
{
    m_validator = validator;
    emit rulesChanged();
    emit textChanged();
}

void FormTextFieldState::setObscureText(bool obscure)
{
    if (m_obscureText == obscure)
        return;
    m_obscureText = obscure;
    // A new value overrides what the user toggled with the eye. The signal is left out when the
    // toggled state already agrees.
    if (m_obscured != obscure) {
        m_obscured = obscure;
        emit obscuredChanged();
    }
    emit obscureTextChanged();
    emit textChanged();
}

QQmlListProperty<TextInputFormatter> FormTextFieldState::inputFormatters()
{
    const auto append = [](QQmlListProperty<TextInputFormatter> *list, TextInputFormatter *formatter) {
        auto *self = static_cast<FormTextFieldState *>(list->object);
        self->m_formatters.append(formatter);
        emit self->formattersChanged();
    };
    const auto count = [](QQmlListProperty<TextInputFormatter> *list) {
        return static_cast<FormTextFieldState *>(list->object)->m_formatters.size();
    };
    const auto at = [](QQmlListProperty<TextInputFormatter> *list, qsizetype i) {
        return static_cast<FormTextFieldState *>(list->object)->m_formatters.at(i);
    };
    const auto clear = [](QQmlListProperty<TextInputFormatter> *list) {
        auto *self = static_cast<FormTextFieldState *>(list->object);
        self->m_formatters.clear();
        emit self->formattersChanged();
    };
    return QQmlListProperty<TextInputFormatter>(this, nullptr, append, count, at, clear);
}

void FormTextFieldState::setMaxLength(int maxLength)
{
    if (m_maxLength == maxLength)
        return;
    m_maxLength = maxLength;
    emit rulesChanged();
}

void FormTextFieldState::toggleObscured()
{
    m_obscured = !m_obscured;
    emit obscuredChanged();
}

bool FormTextFieldState::matchesPattern(const QString &text) const
{
    QJSEngine *engine = qjsEngine(this);
    if (!engine)
        return false;
    if (m_regExp.isUndefined()) {
        // The JavaScript engine's own RegExp: the dialect the patterns are written in.
        const QJSValue make = engine->evaluate(QStringLiteral("(function (p) { return new RegExp(p) })"));
        // A pattern that RegExp rejects gives an error value, which is kept: later texts then fail
        // at once, without another compile, until the pattern changes.
        m_regExp = make.call({m_pattern});
        if (m_regExp.isError())
            return false;
    }
    if (m_regExp.isError())
        return false;
    return m_regExp.property(QStringLiteral("test")).callWithInstance(m_regExp, {text}).toBool();
}

bool FormTextFieldState::isValid(const QString &text) const
{
    if (m_validator.isCallable())
        return m_validator.call({text}).toBool();
    if (!m_pattern.isEmpty())
        return matchesPattern(text);
    return !text.isEmpty();
}

FormTextFieldState::Mark FormTextFieldState::mark() const
{
    // Without a validator or pattern there is no mark, although isValid still judges the text by
    // whether it is empty.
    if (m_text.isEmpty() || (!m_validator.isCallable() && m_pattern.isEmpty()))
        return Mark::None;
    return isValid(m_text) ? Mark::Valid : Mark::Invalid;
}

QString FormTextFieldState::formatted(const QString &edited) const
{
    const QString old = m_controller ? m_controller->text() : QString();
    QString text = edited;
    // Each formatter gets the controller's text as the old one and the previous formatter's result
    // as the new one, so their order matters.
    for (const TextInputFormatter *formatter : m_formatters)
        if (formatter)
            text = formatter->format(old, text);
    // A negative cap, the default, means no limit. The size counts UTF-16 units, so an emoji can
    // take two or more.
    if (m_maxLength >= 0 && text.size() > m_maxLength)
        text.truncate(m_maxLength);
    return text;
}

void FormTextFieldState::recheck()
{
    emit validityChanged(isValid(m_controller ? m_controller->text() : QString()));
    // The mark follows the rules too.
    emit textChanged();
}

void FormTextFieldState::onControllerChanged()
{
    const QString text = m_controller ? m_controller->text() : QString();
    // Sent before m_text moves on, so a handler that reads the text property here still sees the
    // previous text.
    emit validityChanged(isValid(text));
    if (m_text != text) {
        m_text = text;
        emit textChanged();
    }
}
