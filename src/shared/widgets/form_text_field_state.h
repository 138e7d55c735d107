#pragma once

#include <QJSValue>
#include <QObject>
#include <QPointer>
#include <QQmlListProperty>
#include <QtQml/qqmlregistration.h>

#include "shared/widgets/text_controller.h"

// The rules of a form field: validity after every change of its controller, the mark beside
// the text and the password eye.
//
// Validity: the validator's result when one is given, else whether the pattern (an ECMAScript
// regular expression, case-sensitive, searched, not matched whole) finds a match, else whether
// the text is not empty. It is reported on every change notification, also when it did not
// change; never at creation.
class FormTextFieldState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(TextController *controller READ controller WRITE setController NOTIFY controllerChanged)
    Q_PROPERTY(QString pattern READ pattern WRITE setPattern NOTIFY rulesChanged)
    Q_PROPERTY(QJSValue validator READ validator WRITE setValidator NOTIFY rulesChanged)
    Q_PROPERTY(bool obscureText READ obscureText WRITE setObscureText NOTIFY obscureTextChanged)
    Q_PROPERTY(QQmlListProperty<TextInputFormatter> inputFormatters READ inputFormatters)
    // Applied after the formatters, so text they drop does not count towards it.
    Q_PROPERTY(int maxLength READ maxLength WRITE setMaxLength NOTIFY rulesChanged)
    Q_PROPERTY(bool hasFormatters READ hasFormatters NOTIFY formattersChanged)
    Q_PROPERTY(bool obscured READ obscured NOTIFY obscuredChanged)
    // The text as last seen on the controller.
    Q_PROPERTY(QString text READ text NOTIFY textChanged)
    Q_PROPERTY(Mark mark READ mark NOTIFY textChanged)
    Q_PROPERTY(bool showsEye READ showsEye NOTIFY textChanged)

public:
    enum class Mark { None, Valid, Invalid };
    Q_ENUM(Mark)

    explicit FormTextFieldState(QObject *parent = nullptr);
    ~FormTextFieldState() override;

    TextController *controller() const { return m_controller; }
    void setController(TextController *controller);
    QString pattern() const { return m_pattern; }
    void setPattern(const QString &pattern);
    QJSValue validator() const { return m_validator; }
    void setValidator(const QJSValue &validator);
    bool obscureText() const { return m_obscureText; }
    void setObscureText(bool obscure);
    QQmlListProperty<TextInputFormatter> inputFormatters();
    int maxLength() const { return m_maxLength; }
    void setMaxLength(int maxLength);
    bool hasFormatters() const { return !m_formatters.isEmpty(); }
    bool obscured() const { return m_obscured; }
    QString text() const { return m_text; }
    Mark mark() const;
    bool showsEye() const { return m_obscureText && !m_text.isEmpty(); }

    Q_INVOKABLE bool isValid(const QString &text) const;
    // The text an edit from the controller's text to `edited` gives after the input formatters
    // and the length cap.
    Q_INVOKABLE QString formatted(const QString &edited) const;
    Q_INVOKABLE void toggleObscured();
    // Works the rules out again for the current text, as after a change of it: for a validator
    // that reads another field, when that field changes.
    Q_INVOKABLE void recheck();

signals:
    void controllerChanged();
    void rulesChanged();
    void obscureTextChanged();
    void formattersChanged();
    void obscuredChanged();
    void textChanged();
    void validityChanged(bool valid);

private:
    void onControllerChanged();
    bool matchesPattern(const QString &text) const;

    QPointer<TextController> m_controller;
    QMetaObject::Connection m_listening;
    QString m_pattern;
    QJSValue m_validator;
    mutable QJSValue m_regExp;
    bool m_obscureText = false;
    bool m_obscured = false;
    QString m_text;
    QList<TextInputFormatter *> m_formatters;
    int m_maxLength = -1;
};
