/*
 * Opens the add-server dialog as a route and runs its actions until that route closes. open()
 * creates the record, pushes the page and ties the key handler and the closed callback to their
 * ends. create() and join() check the flags and pass the dialog to the dashboard's coroutines,
 * while Escape goes through handleKeyEvent to close().
 */
#include "features/dashboard/screens/add_server_dialog.h"

#include <QKeyEvent>

#include "core/frame/app_frame.h"
#include "shared/utils/unhandled_task.h"

AddServerDialog::AddServerDialog(DashboardScreenState *dashboard) : m_dashboard(dashboard)
{
    // The handler captures this, so the registration must not outlive the dialog; the destructor
    // drops it if the closing route has not done so already.
    m_keyHandler = EarlyKeyRegistration(EarlyKeyDispatcher::instance(), [this](QKeyEvent &event) { return handleKeyEvent(event); });
}

AddServerDialog::~AddServerDialog()
{
    removeKeyHandler();
}

AddServerDialog *AddServerDialog::open(DashboardScreenState *dashboard, std::function<void()> closed)
{
    auto *dialog = new AddServerDialog(dashboard);
    QObject *route = AppFrame::instance().pushRecordPage(
        dashboard, QUrl(QStringLiteral("qrc:/qt/qml/Corvalen/features/dashboard/screens/AddServerMenuPage.qml")), dialog);
    if (!route)
        return nullptr;
    dialog->m_route = route;
    // The key handler goes as soon as the route starts closing, the record with the route.
    connect(route, SIGNAL(closingChanged()), dialog, SLOT(removeKeyHandler()));
    // The dashboard is the connection's context, so the callback does not run once the dashboard
    // itself has been destroyed.
    QObject::connect(dialog, &QObject::destroyed, dashboard, [closed = std::move(closed)] { closed(); });
    return dialog;
}

void AddServerDialog::setFlag(bool &flag, bool value)
{
    if (flag == value)
        return;
    flag = value;
    // One signal serves all four flags, so a change to one makes bindings on the others evaluate
    // again too.
    emit changed();
}

void AddServerDialog::setCreateValid(bool valid) { setFlag(m_createValid, valid); }
void AddServerDialog::setJoinValid(bool valid) { setFlag(m_joinValid, valid); }
void AddServerDialog::setCreating(bool creating) { setFlag(m_creating, creating); }
void AddServerDialog::setJoining(bool joining) { setFlag(m_joining, joining); }

void AddServerDialog::pageBuilt(QQuickItem *page) { m_page = page; }

// m_route turns null when the route is destroyed, so a route that is gone and one that is closing
// both count as not open.
bool AddServerDialog::isOpen() const { return m_route && !m_route->property("closing").toBool(); }

void AddServerDialog::close()
{
    // The route is known only as a QObject, so its close method is called by name, with an empty
    // QVariant as the argument.
    if (isOpen())
        QMetaObject::invokeMethod(m_route, "close", Q_ARG(QVariant, QVariant()));
}

void AddServerDialog::create()
{
    // m_dashboard turns null if the dashboard is destroyed first, and the call then does nothing.
    if (!m_dashboard || !m_createValid || m_creating)
        return;
    UnhandledTask::start(m_dashboard->createServer(this));
}

void AddServerDialog::join()
{
    if (!m_dashboard || !m_joinValid || m_joining)
        return;
    UnhandledTask::start(m_dashboard->joinServer(this));
}

bool AddServerDialog::handleKeyEvent(const QKeyEvent &event)
{
    if (event.key() != Qt::Key_Escape)
        return false;
    // Only a fresh press closes, so holding the key down does not, and m_page must have been set
    // by pageBuilt. An Escape during a create closes nothing but still returns true.
    if (event.type() == QEvent::KeyPress && !event.isAutoRepeat() && !m_creating && !m_joining && m_page)
        close();
    return true;
}

void AddServerDialog::removeKeyHandler()
{
    m_keyHandler.reset();
}
