/*
 * Builds a pop-up from a QML component, places it in the frame's overlay and takes it down again,
 * and passes the log-out question to a central menu. m_entry alone marks the menu as open:
 * showMenu sets it only after creation has succeeded, and hideMenu clears it before the closing
 * animation starts. A closing entry is therefore no longer known here, and just its animation's
 * end or this object's destruction removes it.
 */
#include "user_tab_state.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLoggingCategory>
#include <QQmlContext>
#include <QQmlEngine>

#include "core/frame/app_frame.h"
#include "shared/utils/curves.h"
#include "shared/utils/open_menus.h"
#include "shared/widgets/animation_controller.h"

Q_LOGGING_CATEGORY(lcUserTab, "corvalen.dashboard.usertab")

UserTabState::UserTabState(QObject *parent) : QObject(parent) {}

UserTabState::~UserTabState()
{
    // The registered callback captures this, so it must be gone before the object is.
    OpenMenus::remove(this);
    // The entries, open or closing, are children of this and go with it.
}

void UserTabState::setMenuComponent(QQmlComponent *component)
{
    if (m_menuComponent == component)
        return;
    m_menuComponent = component;
    emit inputsChanged();
}

// showMenu hands the target over at creation, so a null one keeps the menu from opening.
void UserTabState::setTarget(QQuickItem *target)
{
    if (m_target == target)
        return;
    m_target = target;
    emit inputsChanged();
}

void UserTabState::setUsername(const QString &username)
{
    if (m_username == username)
        return;
    m_username = username;
    emit inputsChanged();
}

void UserTabState::setIdentifier(const QString &identifier)
{
    if (m_identifier == identifier)
        return;
    m_identifier = identifier;
    emit inputsChanged();
}

void UserTabState::setDashboard(DashboardScreenState *dashboard)
{
    if (m_dashboard == dashboard)
        return;
    m_dashboard = dashboard;
    emit inputsChanged();
}

namespace {

// The pointer is taken by value so that it lives in the coroutine's own frame, even after the
// calling lambda is gone. A dashboard destroyed before the answer makes this finish without doing
// anything.
QCoro::Task<void> logOutOf(QPointer<DashboardScreenState> dashboard)
{
    if (dashboard)
        co_await dashboard->handleLogOut();
}

} // namespace

void UserTabState::confirmLogOut(CentralMenuState *menu)
{
    if (!menu)
        return;
    // The callback holds this tracked pointer instead of this, because the question may outlast
    // the tab.
    QPointer<DashboardScreenState> dashboard = m_dashboard;
    // One row after the tabs: the pill stays on "Log Out" while the confirmation shows.
    menu->showConfirmation(QStringLiteral("Are you sure you want to log out of "), fullName(), QStringLiteral("?"),
                           [dashboard] { return logOutOf(dashboard); }, std::nullopt, menu->tabCount());
}

void UserTabState::showMenu()
{
    if (m_entry)
        return;
    QQuickItem *overlay = AppFrame::instance().overlayHost();
    QQmlEngine *engine = m_menuComponent ? qmlEngine(m_menuComponent) : nullptr;
    if (!overlay || !engine || !m_target)
        return;

    // It has no parent until the entry exists, so the failure path below has to delete it by hand.
    auto *controller = new AnimationController;
    controller->setDuration(300);
    controller->setCurve(Curves::easeOutCubic());
    controller->setReverseCurve(Curves::easeInCubic());

    // A bound component is made only in the context it was declared in.
    QQmlContext *context = m_menuComponent->creationContext() ? m_menuComponent->creationContext()
                                                               : engine->rootContext();
    QObject *made = m_menuComponent->createWithInitialProperties(
        {{QStringLiteral("tabState"), QVariant::fromValue(this)},
         {QStringLiteral("controller"), QVariant::fromValue(controller)},
         {QStringLiteral("target"), QVariant::fromValue(m_target.data())}},
        context);
    auto *entry = qobject_cast<QQuickItem *>(made);
    // Creation may give null or an object that is no item; deleting null does nothing.
    if (!entry) {
        qCWarning(lcUserTab).noquote() << "User menu did not open:" << m_menuComponent->errorString();
        delete made;
        delete controller;
        return;
    }
    // The C++ parent decides the entry's lifetime, not the JavaScript garbage collector.
    QQmlEngine::setObjectOwnership(entry, QQmlEngine::CppOwnership);
    // The controller goes with its entry, after the entry's bindings.
    entry->setParent(this);
    controller->setParent(entry);
    entry->setParentItem(overlay);
    // Set before menuOpenChanged, so that its receivers already read menuOpen as true.
    m_entry = entry;
    m_controller = controller;

    m_keyHandler = EarlyKeyRegistration(EarlyKeyDispatcher::instance(), [this](QKeyEvent &event) { return handleKeyEvent(event); });
    OpenMenus::add(this, [this] { hideMenu(); });
    emit menuOpenChanged();
    controller->forward();
}

void UserTabState::hideMenu()
{
    if (!m_entry || !m_controller)
        return;
    AnimationController *controller = m_controller;
    QQuickItem *entry = m_entry;
    // Cleared before any signal goes out: a nested hideMenu returns at the guard, and showMenu can
    // open a new entry while this one fades.
    m_entry.clear();
    m_controller.clear();
    removeKeyHandler();
    OpenMenus::remove(this);
    emit menuOpenChanged();
    // Connected before reverse, so an immediate end is not missed. Deletion is deferred because
    // the controller, a child of the entry, is still emitting.
    connect(controller, &AnimationController::dismissed, entry, &QObject::deleteLater);
    controller->reverse();
}

void UserTabState::copyUsername()
{
    hideMenu();
    if (QClipboard *clipboard = QGuiApplication::clipboard())
        clipboard->setText(fullName());
}

bool UserTabState::handleKeyEvent(const QKeyEvent &event)
{
    // Other keys return false. Escape returns true for repeats and releases too, but only a fresh
    // press hides the menu, so a key held since before opening does not close it.
    if (event.key() != Qt::Key_Escape)
        return false;
    if (event.type() == QEvent::KeyPress && !event.isAutoRepeat())
        hideMenu();
    return true;
}

void UserTabState::removeKeyHandler()
{
    m_keyHandler.reset();
}
