#include "shared/widgets/global_confirmation_dialog.h"

#include <QKeyEvent>
#include <QLoggingCategory>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>

#include "core/frame/app_frame.h"
#include "shared/utils/unhandled_task.h"

Q_LOGGING_CATEGORY(lcConfirmation, "corvalen.widgets.confirmation")

GlobalConfirmationDialog::GlobalConfirmationDialog(ConfirmAction onConfirm, Texts texts)
    : m_onConfirm(std::move(onConfirm)), m_texts(std::move(texts))
{
    m_keyHandler = EarlyKeyDispatcher::instance().add([this](QKeyEvent &event) { return handleKeyEvent(event); });
}

GlobalConfirmationDialog::~GlobalConfirmationDialog()
{
    removeKeyHandler();
}

void GlobalConfirmationDialog::open(QObject *context, ConfirmAction onConfirm, Texts texts)
{
    QQuickItem *host = AppFrame::instance().overlayHost();
    const auto *item = qobject_cast<QQuickItem *>(context);
    QQmlEngine *engine = host ? qmlEngine(host) : nullptr;
    if (!engine || (item && item->window() && item->window() != host->window())) {
        qCWarning(lcConfirmation) << "No page stack to open the confirmation dialog on";
        return;
    }

    auto *dialog = new GlobalConfirmationDialog(std::move(onConfirm), std::move(texts));
    QQmlEngine::setObjectOwnership(dialog, QQmlEngine::CppOwnership);
    auto *page = new QQmlComponent(engine, QUrl(QStringLiteral("qrc:/qt/qml/Corvalen/shared/widgets/GlobalConfirmationDialogPage.qml")), dialog);
    const QVariantMap properties{{QStringLiteral("dialog"), QVariant::fromValue(dialog)}};
    const QVariantMap options{{QStringLiteral("barrierDismissible"), false}};
    QVariant route;
    QMetaObject::invokeMethod(host, "push", Q_RETURN_ARG(QVariant, route), Q_ARG(QVariant, QVariant::fromValue(page)),
                              Q_ARG(QVariant, properties), Q_ARG(QVariant, options));
    auto *routeObject = route.value<QObject *>();
    if (!routeObject) {
        qCWarning(lcConfirmation).noquote() << "Confirmation dialog did not open:" << page->errorString();
        delete dialog;
        return;
    }
    dialog->attachRoute(routeObject);
}

void GlobalConfirmationDialog::attachRoute(QObject *route)
{
    m_route = route;
    // The record lives as long as its route; the key handler only until the route starts closing.
    setParent(route);
    connect(route, SIGNAL(closingChanged()), this, SLOT(removeKeyHandler()));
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
    if (event.type() == QEvent::KeyPress && !event.isAutoRepeat() && !m_busy && m_page)
        close();
    return true;
}

void GlobalConfirmationDialog::removeKeyHandler()
{
    if (!m_keyHandler)
        return;
    EarlyKeyDispatcher::instance().remove(m_keyHandler);
    m_keyHandler = 0;
}

void GlobalConfirmationDialog::close()
{
    if (m_route)
        QMetaObject::invokeMethod(m_route, "close", Q_ARG(QVariant, QVariant()));
}
