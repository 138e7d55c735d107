#pragma once

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// What a save dialog is asked: its title, the proposed file name, the folder it opens in (none
// for the platform's choice), the name filters ("JSON (*.json)") and the suffix added to a name
// typed without one, so the dialog's own overwrite question names the file that will be written.
struct SaveDialogRequest
{
    QString title;
    QString suggestedName;
    QString folder;
    QStringList nameFilters;
    QString defaultSuffix;
    // The item the dialog belongs to: its window is the dialog's parent.
    QPointer<QObject> context;
};

// The one way the client asks where to save a file: the chosen path, or none when cancelled.
// The dialog writes nothing itself. Tests answer through setHandler.
class SaveDialog
{
public:
    using Handler = std::function<QCoro::Task<std::optional<QString>>(SaveDialogRequest)>;

    static QCoro::Task<std::optional<QString>> ask(SaveDialogRequest request);
    // Replaces the native dialog; an empty handler restores it.
    static void setHandler(Handler handler);

private:
    static QCoro::Task<std::optional<QString>> askNative(SaveDialogRequest request);
};

// Turns the QML dialog's outcome into one signal a coroutine awaits.
class SaveDialogAnswer : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    std::optional<QString> path;

public slots:
    void accepted();
    void rejected();

signals:
    void done();
};
