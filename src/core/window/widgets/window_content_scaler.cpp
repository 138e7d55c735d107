/*
 * Holds the zoom factor, decides when it applies and hands a factor down the item tree.
 * WindowContentScalerState turns Ctrl keys into a clamped, stored scale and offers appliedScale. A
 * WindowContentScaleScope carries a factor, and attached objects find the nearest scope through
 * their owner's parents. Scope and reader point at each other through m_readers and m_scope;
 * setScope and the two destructors keep both sides in step.
 */
#include "core/window/widgets/window_content_scaler.h"

#include <QLoggingCategory>
#include <algorithm>

#include "core/frame/dashboard_visibility.h"
#include "shared/services/decimal_text.h"
#include "shared/services/secure_storage.h"
#include "shared/utils/open_menus.h"

Q_LOGGING_CATEGORY(lcZoom, "corvalen.zoom")

namespace {
// A failed write is logged here because setScale does not wait for the task, so no caller could
// catch the exception.
QCoro::Task<void> writeZoom(SecureStorage *store, double value)
{
    try {
        co_await store->write(QStringLiteral("window_zoom_scale"), toDecimalText(value));
    } catch (const std::exception &error) {
        qCWarning(lcZoom) << "Failed to save zoom:" << error.what();
    }
}
} // namespace

qreal WindowContentScaler::scaleOf(const QQuickItem *item)
{
    const WindowContentScaleScope *scope = WindowContentScaleScope::nearest(item);
    return scope ? scope->factor() : 1.0;
}

WindowContentScaleAttached::WindowContentScaleAttached(QObject *owner)
    : QObject(owner), m_item(qobject_cast<QQuickItem *>(owner))
{
    // A new parent can put the owner under another scope, or under its first one if it had no
    // parent when this object was made.
    if (m_item)
        connect(m_item, &QQuickItem::parentChanged, this, &WindowContentScaleAttached::resolve);
    resolve();
}

WindowContentScaleAttached::~WindowContentScaleAttached()
{
    // Otherwise the scope would keep a dangling pointer and call through it in its own destructor.
    if (m_scope)
        m_scope->m_readers.removeOne(this);
}

qreal WindowContentScaleAttached::scale() const
{
    return m_scope ? m_scope->factor() : 1.0;
}

void WindowContentScaleAttached::resolve()
{
    // The search starts at the parent, so a scope's own attached object reads the scope outside
    // it, not itself. An owner that is no item has no scope and reads 1.0.
    setScope(m_item ? WindowContentScaleScope::nearest(m_item->parentItem()) : nullptr);
}

void WindowContentScaleAttached::setScope(WindowContentScaleScope *scope)
{
    if (scope == m_scope)
        return;
    // Taken before the switch, so moving between two scopes that both hold 1.2 emits nothing.
    const qreal before = scale();
    disconnect(m_scopeConnection);
    if (m_scope)
        m_scope->m_readers.removeOne(this);
    m_scope = scope;
    if (scope) {
        scope->m_readers.append(this);
        m_scopeConnection = connect(scope, &WindowContentScaleScope::factorChanged, this, &WindowContentScaleAttached::scaleChanged);
    }
    if (scale() != before)
        emit scaleChanged();
}

WindowContentScaleScope::WindowContentScaleScope(QQuickItem *parent) : QQuickItem(parent) {}

// setScope(nullptr) removes the reader from m_readers, which is what ends the loop.
WindowContentScaleScope::~WindowContentScaleScope()
{
    // The item's own destructor unparents the children, whose readers would then ask this scope,
    // no longer whole, for its factor; readers further down would not hear of it at all. Every
    // reader ends up outside any scope, so each lets go of this one now.
    while (!m_readers.isEmpty())
        m_readers.constLast()->setScope(nullptr);
}

void WindowContentScaleScope::setFactor(qreal factor)
{
    if (m_factor == factor)
        return;
    m_factor = factor;
    emit factorChanged();
}

WindowContentScaleScope *WindowContentScaleScope::nearest(const QQuickItem *item)
{
    for (const QQuickItem *current = item; current; current = current->parentItem())
        if (auto *scope = qobject_cast<WindowContentScaleScope *>(const_cast<QQuickItem *>(current)))
            return scope;
    return nullptr;
}

WindowContentScaleAttached *WindowContentScaleScope::qmlAttachedProperties(QObject *owner)
{
    return new WindowContentScaleAttached(owner);
}

WindowContentScalerState::WindowContentScalerState(QObject *parent) : QObject(parent)
{
    // The applied scale depends on the dashboard's visibility, so it can change while the held
    // scale does not.
    connect(&DashboardVisibility::notifier(), &BoolNotifier::valueChanged, this,
            &WindowContentScalerState::appliedScaleChanged);
}

// The value also replaces the held scale and is not written to the store. Setting the same initial
// value again returns early, so a zoom made since then is kept.
void WindowContentScalerState::setInitialScale(qreal scale)
{
    if (m_initialScale == scale)
        return;
    m_initialScale = scale;
    emit initialScaleChanged();
    if (m_scale != scale) {
        m_scale = scale;
        emit scaleChanged();
        emit appliedScaleChanged();
    }
}

void WindowContentScalerState::setEnabled(bool enabled)
{
    if (m_enabled == enabled)
        return;
    m_enabled = enabled;
    emit enabledChanged();
    emit appliedScaleChanged();
}

bool WindowContentScalerState::zoomApplies() const
{
    return m_enabled && DashboardVisibility::notifier().value();
}

qreal WindowContentScalerState::appliedScale() const
{
    return zoomApplies() ? m_scale : 1.0;
}

bool WindowContentScalerState::handleKeyEvent(int key, const QString &text, int modifiers, bool isAutoRepeat)
{
    // A held key counts once, as its repeats are refused. Returning false tells the caller that
    // the key was not used.
    if (!zoomApplies() || isAutoRepeat || !(modifiers & Qt::ControlModifier))
        return false;
    // Key code and text are both tested because layouts place plus differently; the equals key
    // zooms in without Shift.
    if (key == Qt::Key_Equal || key == Qt::Key_Plus || text == u"+" || text == u"=") {
        updateScale(WindowContentScaler::kStep);
        return true;
    }
    if (key == Qt::Key_Minus || text == u"-") {
        updateScale(-WindowContentScaler::kStep);
        return true;
    }
    // The keypad check covers the key code alone; a keypad zero that arrives with the text "0"
    // still resets.
    if ((key == Qt::Key_0 && !(modifiers & Qt::KeypadModifier)) || text == u"0") {
        setScale(WindowContentScaler::kReset);
        return true;
    }
    return false;
}

void WindowContentScalerState::updateScale(double step)
{
    setScale(m_scale + step);
}

void WindowContentScalerState::setScale(double value)
{
    // Five steps up from 1.0 reach 1.5. A sixth asks for 1.6, is clamped back to 1.5 and returns
    // below, so open menus stay and nothing is written.
    const double clamped = std::clamp(value, WindowContentScaler::kMinimum, WindowContentScaler::kMaximum);
    if (clamped == m_scale)
        return;
    // Menus close before the scale changes, while the layout they were opened on still holds.
    OpenMenus::dismissAll();
    m_scale = clamped;
    emit scaleChanged();
    emit appliedScaleChanged();
    writeZoom(m_store ? m_store : &SecureStorage::instance(), clamped);
}
