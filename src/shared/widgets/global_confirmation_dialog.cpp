/*
 * Runs one confirmation from opening to closing. The object is handed to the page stack as the
 * page's record, and the route that comes back is what close() acts on. Confirming starts a
 * coroutine that may outlive the record, so it works on its own copy of the action and a guarded
 * pointer.
 */
#include "shared/widgets/global_confirmation_dialog.h"

#include <QKeyEvent>

#include "shared/utils/unhandled_task.h"
#include "shared/widgets/frame_overlays.h"

GlobalConfirmationDialog::GlobalConfirmationDialog(ConfirmAction onConfirm, Texts texts)
    : m_onConfirm(std::move(onConfirm)), m_texts(std::move(texts))
{
    m_keyHandler = EarlyKeyRegistration(EarlyKeyDispatcher::instance(), [this](QKeyEvent &event) { return handleKeyEvent(event); });
}

GlobalConfirmationDialog::~GlobalConfirmationDialog()
{
    removeKeyHandler();
}

void GlobalConfirmationDialog::open(QObject *context, ConfirmAction onConfirm, Texts texts)
{
    auto *dialog = new GlobalConfirmationDialog(std::move(onConfirm), std::move(texts));
    QObject *route = FrameOverlays::pushRecordPage(
        context, QUrl(QStringLiteral("qrc:/qt/qml/Corvalen/shared/widgets/GlobalConfirmationDialogPage.qml")), dialog);
    // With no page host the record has already been deleted, so it must not be touched here.
    if (!route)
        return;
    dialog->m_route = route;
    // The key handler lives only until the route starts closing.
    connect(route, SIGNAL(closingChanged()), dialog, SLOT(removeKeyHandler()));
}

void GlobalConfirmationDialog::pageBuilt(QQuickItem *page)
{
    m_page = page;
}

void GlobalConfirmationDialog::cancel()
{
    close();
}

void GlobalConfirmationDialog::confirm()
{
    if (m_busy)
        return;
    // Nothing sets this back to false, so the action can start only once per dialog.
    m_busy = true;
    emit busyChanged();
    UnhandledTask::start(runConfirm(QPointer<GlobalConfirmationDialog>(this), m_onConfirm));
}

QCoro::Task<void> GlobalConfirmationDialog::runConfirm(QPointer<GlobalConfirmationDialog> self, ConfirmAction action)
{
    // The action is a copy in this frame: the record may go while it runs.
    std::exception_ptr failure;
    try {
        co_await action();
    } catch (...) {
        // Kept until the dialog has been told to close, then thrown on to UnhandledTask.
        failure = std::current_exception();
    }
    if (self && self->m_page)
        self->close();
    if (failure)
        std::rethrow_exception(failure);
}

bool GlobalConfirmationDialog::handleKeyEvent(const QKeyEvent &event)
{
    if (event.key() != Qt::Key_Escape)
        return false;
    // Releases, repeats of a held key and presses while busy are swallowed without closing.
    if (event.type() == QEvent::KeyPress && !event.isAutoRepeat() && !m_busy && m_page)
        close();
    return true;
}

void GlobalConfirmationDialog::removeKeyHandler()
{
    m_keyHandler.reset();
}

void GlobalConfirmationDialog::close()
{
    if (m_route)
        QMetaObject::invokeMethod(m_route, "close", Q_ARG(QVariant, QVariant()));
}
