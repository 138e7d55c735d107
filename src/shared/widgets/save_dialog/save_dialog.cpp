/*
 * Asks for a save path as a coroutine, through an installed handler or else a QML FileDialog. For
 * the native route, askNative() builds the dialog, attaches a SaveDialogAnswer as its child and
 * suspends until done() fires. An empty result stands for a cancelled dialog and also for one that
 * could not be created.
 */
#include "shared/widgets/save_dialog/save_dialog.h"

#include <QCoroSignal>
#include <QDir>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QUrl>

namespace {

SaveDialog::Handler &handler()
{
    static SaveDialog::Handler installed;
    return installed;
}

} // namespace

QCoro::Task<std::optional<QString>> SaveDialog::ask(SaveDialogRequest request)
{
    // The handler is copied into the coroutine, so replacing it during the wait does not destroy
    // the one being awaited.
    if (const Handler answer = handler())
        co_return co_await answer(std::move(request));
    co_return co_await askNative(std::move(request));
}

void SaveDialog::setHandler(Handler replacement)
{
    handler() = std::move(replacement);
}

void SaveDialogAnswer::accepted()
{
    // The parent is the dialog itself. A URL that is not a local file leaves path empty, which the
    // caller sees as a cancellation.
    const QUrl chosen = parent() ? parent()->property("selectedFile").toUrl() : QUrl();
    if (chosen.isLocalFile())
        path = chosen.toLocalFile();
    emit done();
}

void SaveDialogAnswer::rejected()
{
    emit done();
}

QCoro::Task<std::optional<QString>> SaveDialog::askNative(SaveDialogRequest request)
{
    QQmlEngine *engine = request.context ? qmlEngine(request.context) : nullptr;
    if (!engine)
        co_return std::nullopt;
    QQmlComponent component(engine);
    component.setData("import QtQuick.Dialogs\nFileDialog { fileMode: FileDialog.SaveFile }", QUrl());
    QObject *dialog = component.create();
    if (!dialog)
        co_return std::nullopt;
    QPointer<QObject> guard(dialog);
    dialog->setProperty("title", request.title);
    if (!request.folder.isEmpty()) {
        dialog->setProperty("currentFolder", QUrl::fromLocalFile(request.folder));
        // The proposed name is joined to the folder, so "/data" and "a.json" preselect
        // "/data/a.json".
        dialog->setProperty("selectedFile", QUrl::fromLocalFile(QDir(request.folder).filePath(request.suggestedName)));
    } else {
        dialog->setProperty("selectedFile", QUrl::fromLocalFile(request.suggestedName));
    }
    dialog->setProperty("nameFilters", request.nameFilters);
    dialog->setProperty("defaultSuffix", request.defaultSuffix);
    if (auto *item = qobject_cast<QQuickItem *>(request.context.data()); item && item->window())
        dialog->setProperty("parentWindow", QVariant::fromValue(static_cast<QWindow *>(item->window())));
    auto *answer = new SaveDialogAnswer(dialog);
    // The dialog's type comes from QML and is held as a plain QObject, so its signals are
    // connected by name.
    QObject::connect(dialog, SIGNAL(accepted()), answer, SLOT(accepted()));
    QObject::connect(dialog, SIGNAL(rejected()), answer, SLOT(rejected()));
    QMetaObject::invokeMethod(dialog, "open");
    co_await qCoro(answer, &SaveDialogAnswer::done);
    // The answer is the dialog's child and dies with it, so the guard is checked first and the
    // path copied out before deletion is scheduled.
    std::optional<QString> path = guard ? answer->path : std::nullopt;
    if (guard)
        guard->deleteLater();
    co_return path;
}
