#pragma once

#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

#include <qcorotask.h>

#include "shared/services/early_key_dispatcher.h"

class QKeyEvent;

// One call of the modal Yes/No dialog above the whole window and what its handlers share: the
// texts, the confirm action, the busy flag, the dialog page once built and the early key
// handler. "No" and Escape close it (Escape not while busy; every Escape event is taken);
// "Yes" shows the spinner, awaits the action and closes the dialog when it ends, also when
// it fails, and then passes the failure on.
class GlobalConfirmationDialog : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Opened by showGlobalConfirmationDialog")
    Q_PROPERTY(QString message READ message CONSTANT)
    Q_PROPERTY(QString highlightedMessage READ highlightedMessage CONSTANT)
    Q_PROPERTY(QString endMessage READ endMessage CONSTANT)
    Q_PROPERTY(QString subMessage READ subMessage CONSTANT)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)

public:
    using ConfirmAction = std::function<QCoro::Task<void>()>;

    struct Texts
    {
        QString message;
        std::optional<QString> subMessage;
        QString highlightedMessage;
        QString endMessage;
    };

    // Opens the dialog on the page stack of the frame that shows `context` and returns at once.
    static void open(QObject *context, ConfirmAction onConfirm, Texts texts);

    ~GlobalConfirmationDialog() override;

    QString message() const { return m_texts.message; }
    QString highlightedMessage() const { return m_texts.highlightedMessage; }
    QString endMessage() const { return m_texts.endMessage; }
    QString subMessage() const { return m_texts.subMessage.value_or(QString()); }
    bool busy() const { return m_busy; }

    // The dialog page reports itself when it is built.
    Q_INVOKABLE void pageBuilt(QQuickItem *page);
    Q_INVOKABLE void cancel();
    Q_INVOKABLE void confirm();

signals:
    void busyChanged();

private:
    GlobalConfirmationDialog(ConfirmAction onConfirm, Texts texts);
    static QCoro::Task<void> runConfirm(QPointer<GlobalConfirmationDialog> self, ConfirmAction action);
    bool handleKeyEvent(const QKeyEvent &event);
    void close();

private slots:
    void removeKeyHandler();

private:

    ConfirmAction m_onConfirm;
    Texts m_texts;
    bool m_busy = false;
    QPointer<QQuickItem> m_page;
    QPointer<QObject> m_route;
    EarlyKeyRegistration m_keyHandler;
};

// The call the screens use: `context` is the caller's view (or its view state), `onConfirm`
// the asynchronous action that "Yes" runs.
inline void showGlobalConfirmationDialog(QObject *context, GlobalConfirmationDialog::ConfirmAction onConfirm,
                                         const QString &message, const std::optional<QString> &subMessage,
                                         const QString &highlightedMessage = {}, const QString &endMessage = {})
{
    GlobalConfirmationDialog::open(context, std::move(onConfirm),
                                   {message, subMessage, highlightedMessage, endMessage});
}
