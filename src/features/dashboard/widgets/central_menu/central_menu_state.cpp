/*
 * Keeps the state of a menu dialog: its size, its tabs and action rows, the row its highlight pill
 * sits on, and an optional confirmation. QML fills the two row lists, and changes to them or to a
 * row are announced again as signals of the state. `showConfirmation` stores an action and takes
 * over the Escape key; `confirm` runs the action once and closes the confirmation, even on
 * failure. Script actions are wrapped in a coroutine that also waits for a returned promise.
 */
#include "central_menu_state.h"

#include "core/frame/app_frame.h"

#include <QKeyEvent>
#include <QQmlEngine>

#include <algorithm>
#include <stdexcept>

#include <qcorosignal.h>

#include "shared/utils/app_colours.h"
#include "shared/utils/unhandled_task.h"

namespace {

// The end of a promise that a QML confirm action returned. A promise settles when the script
// that settles it returns, which may be before anyone awaits `settled`.
class PromiseSettlement : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    Q_INVOKABLE void resolve(const QJSValue &) { settle(QString()); }
    Q_INVOKABLE void reject(const QJSValue &reason)
    {
        // An empty failure text means success, so a rejection without a reason gets a text of its
        // own.
        settle(reason.toString().isEmpty() ? QStringLiteral("rejected") : reason.toString());
    }
    bool done() const { return m_done; }
    // An empty text when the promise was fulfilled.
    QString failure() const { return m_failure; }

signals:
    void settled();

private:
    void settle(const QString &failure)
    {
        // Only the first outcome counts; later calls change nothing and emit nothing.
        if (m_done)
            return;
        m_done = true;
        m_failure = failure;
        emit settled();
    }

    bool m_done = false;
    QString m_failure;
};

// Runs a QML function and, if it returns an object with a callable `then`, waits for that to
// settle. A script error or a rejection leaves as an exception, so `confirm` treats script and C++
// actions alike.
QCoro::Task<void> runScriptAction(QPointer<QQmlEngine> engine, QJSValue action)
{
    const QJSValue result = action.call();
    if (result.isError())
        throw std::runtime_error(result.toString().toStdString());
    const QJSValue then = result.isObject() ? result.property(QStringLiteral("then")) : QJSValue();
    // Any other result means the action is already finished. The engine is checked because the
    // script may have run code that destroyed it.
    if (!engine || !then.isCallable())
        co_return;
    // Parented to the engine, so it cannot outlive it; the QPointer turns null when the engine
    // takes it along.
    QPointer<PromiseSettlement> settlement = new PromiseSettlement(engine);
    // Keeps the script engine's garbage collector from deleting the object during the wait;
    // `deleteLater` below ends its life instead.
    QQmlEngine::setObjectOwnership(settlement, QQmlEngine::CppOwnership);
    const QJSValue handle = engine->newQObject(settlement);
    then.callWithInstance(result, {handle.property(QStringLiteral("resolve")), handle.property(QStringLiteral("reject"))});
    // Waiting for a signal that was already emitted would never end, so a settled promise skips
    // the wait.
    if (!settlement->done())
        co_await qCoro(settlement.data(), &PromiseSettlement::settled);
    if (!settlement)
        throw std::runtime_error("The confirm action's engine has gone");
    const QString failure = settlement->failure();
    settlement->deleteLater();
    if (!failure.isEmpty())
        throw std::runtime_error(failure.toStdString());
}

} // namespace

CentralMenuState::CentralMenuState(QQuickItem *parent) : QQuickItem(parent)
{
    updateSize();
}

CentralMenuState::~CentralMenuState() = default;

// The search starts with the item itself, then climbs its visual parents; null when no menu state
// encloses it.
CentralMenuState *CentralMenuState::enclosing(const QQuickItem *item)
{
    for (QQuickItem *current = const_cast<QQuickItem *>(item); current; current = current->parentItem()) {
        if (auto *state = qobject_cast<CentralMenuState *>(current))
            return state;
    }
    return nullptr;
}

qreal CentralMenuState::availableHeightFor(qreal screenHeight)
{
    // A screen height of 800 gives 640, and 1200 gives the cap of 900. Below 160 the difference is
    // negative and becomes 0.
    return std::max(0.0, std::min({900.0, screenHeight - 40, screenHeight - 2 * 80}));
}

void CentralMenuState::setTitle(const QString &title)
{
    if (m_title == title)
        return;
    m_title = title;
    emit titleChanged();
}

void CentralMenuState::setFixedHeight(bool fixed)
{
    if (m_fixedHeight == fixed)
        return;
    m_fixedHeight = fixed;
    updateSize();
}

void CentralMenuState::setScreenHeight(qreal height)
{
    if (m_screenHeight == height)
        return;
    m_screenHeight = height;
    updateSize();
}

void CentralMenuState::setNaturalHeight(qreal height)
{
    if (m_naturalHeight == height)
        return;
    m_naturalHeight = height;
    updateSize();
}

qreal CentralMenuState::frameHeight() const
{
    // A fixed menu takes the available height whatever it holds; otherwise it follows its content
    // up to that height.
    return m_fixedHeight ? availableHeight() : qMin(availableHeight(), m_naturalHeight);
}

void CentralMenuState::updateSize()
{
    // Set before the signal, so listeners already read the new size.
    setImplicitSize(frameWidth, frameHeight());
    emit heightRuleChanged();
}

CentralMenuTab *CentralMenuState::selectedTab() const
{
    // Null when there are no tabs or the tab object has been destroyed, as `value` gives an empty
    // pointer for an index out of range.
    return m_tabs.value(m_selectedTabIndex).data();
}

// Rows are numbered through the tabs and then the action rows. The row being confirmed wins over
// the hovered one, so the pill stays put while the pointer moves; with neither, it marks the
// selected tab.
int CentralMenuState::pillRow() const
{
    if (m_showingConfirmation && m_confirmButtonIndex)
        return *m_confirmButtonIndex;
    if (m_hoveredButtonIndex)
        return *m_hoveredButtonIndex;
    return m_selectedTabIndex;
}

qreal CentralMenuState::getPillTop(int row) const
{
    const int tabs = int(m_tabs.size());
    // With 3 tabs, row 2 starts at 2 row heights and row 3, the first action row, at 3 row heights
    // plus 21.
    if (row < tabs)
        return row * rowHeight;
    // The 10 gap, the 1-high space and the 10 gap between the tabs and the action rows.
    return tabs * rowHeight + 21 + (row - tabs) * rowHeight;
}

QColor CentralMenuState::getPillColor(int row) const
{
    const int button = row - int(m_tabs.size());
    // Tabs, rows out of range and destroyed buttons fall through to the outline colour.
    if (row >= 0 && button >= 0 && button < m_tabButtons.size() && m_tabButtons[button])
        return m_tabButtons[button]->pillColour();
    return AppColours::outline();
}

void CentralMenuState::setNotificationOverlay(QQuickItem *overlay)
{
    if (m_notificationOverlay == overlay)
        return;
    m_notificationOverlay = overlay;
    emit notificationOverlayChanged();
}

void CentralMenuState::showConfirmation(const QString &message, const QString &highlightedMessage, const QString &endMessage,
                                        ConfirmAction onConfirm, const std::optional<QString> &subMessage,
                                        std::optional<int> tabButtonIndex)
{
    // Drops the handler of a confirmation that is already showing before a new one is registered.
    unregisterKeyHandler();
    registerKeyHandler();
    m_showingConfirmation = true;
    m_confirmMessage = message;
    m_confirmHighlightedMessage = highlightedMessage;
    m_confirmEndMessage = endMessage;
    m_confirmSubMessage = subMessage;
    m_onConfirm = std::move(onConfirm);
    m_confirmButtonIndex = tabButtonIndex;
    // Lets the new confirmation be confirmed even if the action of the one it replaces is still
    // running.
    m_isConfirming = false;
    emit confirmationChanged();
    emit pillChanged();
}

// The form for QML, where an empty `subMessage` and a negative `tabButtonIndex` stand for none.
void CentralMenuState::showConfirmation(const QString &message, const QString &highlightedMessage, const QString &endMessage,
                                        const QJSValue &onConfirm, const QString &subMessage, int tabButtonIndex)
{
    // Held weakly, because the stored action may be run after the engine has gone.
    QPointer<QQmlEngine> engine = qmlEngine(this);
    showConfirmation(message, highlightedMessage, endMessage, [engine, onConfirm] { return runScriptAction(engine, onConfirm); },
                     subMessage.isEmpty() ? std::nullopt : std::optional<QString>(subMessage),
                     tabButtonIndex >= 0 ? std::optional<int>(tabButtonIndex) : std::nullopt);
}

QCoro::Task<void> CentralMenuState::confirm()
{
    // A second press while the action runs is ignored.
    if (!m_showingConfirmation || m_isConfirming || !m_onConfirm)
        co_return;
    QPointer<CentralMenuState> self(this);
    m_isConfirming = true;
    emit confirmationChanged();
    // A copy: a new confirmation may replace the action while this one runs.
    const ConfirmAction action = m_onConfirm;
    std::exception_ptr failure;
    // The exception is kept, not handled here, because the confirmation has to be closed first.
    try {
        co_await action();
    } catch (...) {
        failure = std::current_exception();
    }
    // The action may have destroyed the menu, for example by closing its dialog.
    if (self) {
        self->m_isConfirming = false;
        self->closeConfirmation();
    }
    if (failure)
        std::rethrow_exception(failure);
}

void CentralMenuState::pressConfirm()
{
    // `confirm` rethrows a failed action's exception, and nobody awaits it here, so the task is
    // handed to `UnhandledTask`.
    UnhandledTask::start(confirm());
}

void CentralMenuState::closeConfirmation()
{
    unregisterKeyHandler();
    // The texts and `m_onConfirm` stay set, which is why `confirm` checks this flag and not just
    // the action.
    m_showingConfirmation = false;
    m_confirmButtonIndex.reset();
    m_isConfirming = false;
    emit confirmationChanged();
    emit pillChanged();
}

bool CentralMenuState::handleConfirmationKeyEvent(const QKeyEvent &event)
{
    if (event.key() != Qt::Key_Escape)
        return false;
    // Only a fresh press closes. Releases, repeats of a held key and presses during a running
    // action change nothing, yet still return true like any other Escape event.
    if (event.type() == QEvent::KeyPress && !event.isAutoRepeat() && !m_isConfirming)
        closeConfirmation();
    return true;
}

void CentralMenuState::registerKeyHandler()
{
    // The handler captures `this`, so the registration is kept as a member and does not outlast
    // the menu's own state.
    m_keyHandler = EarlyKeyRegistration(EarlyKeyDispatcher::instance(),
                                        [this](QKeyEvent &event) { return handleConfirmationKeyEvent(event); });
}

void CentralMenuState::unregisterKeyHandler()
{
    m_keyHandler.reset();
}

void CentralMenuState::selectTab(int index)
{
    if (index < 0 || index >= m_tabs.size())
        return;
    const bool moved = m_selectedTabIndex != index;
    m_selectedTabIndex = index;
    if (moved) {
        emit selectionChanged();
        emit pillChanged();
    }
}

// `row` counts from the first tab: with 3 tabs, row 4 is the second action button. Rows that are
// tabs are ignored.
void CentralMenuState::tapTabButton(int row)
{
    const int button = row - int(m_tabs.size());
    if (button < 0 || button >= m_tabButtons.size() || !m_tabButtons[button])
        return;
    // `pillRow` heeds this only while a confirmation shows. If the tap opens one, the index passed
    // to `showConfirmation` replaces it.
    m_confirmButtonIndex = row;
    emit pillChanged();
    emit m_tabButtons[button]->tap();
}

void CentralMenuState::enterTabButton(int row)
{
    if (m_hoveredButtonIndex == row)
        return;
    m_hoveredButtonIndex = row;
    emit pillChanged();
}

void CentralMenuState::leaveTabButton(int row)
{
    // Moving between rows may report the next row's entry before this row's exit.
    if (m_hoveredButtonIndex != row)
        return;
    m_hoveredButtonIndex.reset();
    emit pillChanged();
}

void CentralMenuState::closeDialog()
{
    AppFrame::requestRouteClose(AppFrame::enclosingRoute(this));
}

void CentralMenuState::onRowsChanged()
{
    // Falls back to the first tab when the list shrinks below the selection, so clearing the tabs
    // with tab 2 selected resets it to 0.
    if (m_selectedTabIndex >= m_tabs.size() && m_selectedTabIndex != 0) {
        m_selectedTabIndex = 0;
        emit selectionChanged();
    }
    emit rowsChanged();
    emit pillChanged();
}

// The callbacks through which QML edits a row list. The member pointer selects the list, so tabs
// and action buttons share one implementation.
template<typename Row, QList<QPointer<Row>> CentralMenuState::*rows>
struct CentralMenuState::RowList
{
    static CentralMenuState *owner(QQmlListProperty<Row> *list) { return static_cast<CentralMenuState *>(list->object); }

    static QQmlListProperty<Row> of(CentralMenuState *state)
    {
        // The state travels as the property's `object`, from which `owner` gets it back in each
        // callback.
        return {state, nullptr, &append, &count, &at, &clear};
    }

    static void append(QQmlListProperty<Row> *list, Row *row)
    {
        CentralMenuState *self = owner(list);
        (self->*rows).append(row);
        // A null row still takes a place in the list, but has no changes to listen to.
        if (row)
            connect(row, &MenuRow::changed, self, &CentralMenuState::onRowChanged);
        self->onRowsChanged();
    }

    static qsizetype count(QQmlListProperty<Row> *list) { return (owner(list)->*rows).size(); }
    static Row *at(QQmlListProperty<Row> *list, qsizetype index) { return (owner(list)->*rows).value(index).data(); }

    static void clear(QQmlListProperty<Row> *list)
    {
        CentralMenuState *self = owner(list);
        for (const QPointer<Row> &row : std::as_const(self->*rows)) {
            // The list does not own its rows, so a removed row may live on; its later changes must
            // not reach this state.
            if (row)
                disconnect(row, nullptr, self, nullptr);
        }
        (self->*rows).clear();
        self->onRowsChanged();
    }
};

QQmlListProperty<CentralMenuTab> CentralMenuState::tabs()
{
    return RowList<CentralMenuTab, &CentralMenuState::m_tabs>::of(this);
}

QQmlListProperty<CentralMenuTabButton> CentralMenuState::tabButtons()
{
    return RowList<CentralMenuTabButton, &CentralMenuState::m_tabButtons>::of(this);
}

void CentralMenuState::onRowChanged()
{
    // The sender is not looked at, so both signals go out whether a tab or an action button
    // changed.
    emit selectionChanged();
    emit pillChanged();
}

#include "central_menu_state.moc"
