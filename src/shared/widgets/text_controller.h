#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// The text of a form field with its selection, created and owned by the form; the field edits
// it and listens to it. `changed` fires on every change of the text or of the selection alone.
class TextController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    Q_PROPERTY(int selectionStart READ selectionStart NOTIFY selectionChanged)
    Q_PROPERTY(int selectionEnd READ selectionEnd NOTIFY selectionChanged)

public:
    using QObject::QObject;

    QString text() const { return m_text; }
    void setText(const QString &text);
    int selectionStart() const { return m_selectionStart; }
    int selectionEnd() const { return m_selectionEnd; }
    Q_INVOKABLE void setSelection(int start, int end);

signals:
    void textChanged();
    void selectionChanged();
    void changed();

private:
    QString m_text;
    int m_selectionStart = 0;
    int m_selectionEnd = 0;
};

// An input filter of a form field: turns the text the user's edit would give into the text the
// field takes.
class TextInputFormatter : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("A base for the concrete formatters")

public:
    using QObject::QObject;
    virtual QString format(const QString &oldText, const QString &newText) const = 0;
};
