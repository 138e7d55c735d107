/*
 * Keeps a saved and a shown accent colour plus the saved server name, and carries them through
 * loading, preview, revert and save. Setting a dialog seeds them from the dashboard, then a new
 * server id starts two parallel loads. The picker changes only the shown colour: closing with a
 * revert copies the saved one back, and a successful save writes both before closing. The menu
 * entry lives from opening until its fade ends, so "open" and "closing" are true together during
 * the fade. The coroutines hold a QPointer to this object and test it after waiting, before
 * touching members again.
 */
#include "server_settings_general_tab_content_state.h"

#include <QKeyEvent>
#include <QLoggingCategory>
#include <QQmlContext>
#include <QQmlEngine>

#include <cmath>

#include "core/frame/app_frame.h"
#include "features/dashboard/screens/dashboard_requests.h"
#include "features/dashboard/screens/dashboard_screen_state.h"
#include "shared/services/http/http_error.h"
#include "shared/utils/app_colours.h"
#include "shared/utils/curves.h"
#include "shared/utils/open_menus.h"
#include "shared/utils/unhandled_task.h"
#include "shared/widgets/animation_controller.h"
#include "shared/widgets/eyedropper/eyedropper_overlay.h"

Q_LOGGING_CATEGORY(lcGeneralTab, "corvalen.servers.general")

ServerSettingsGeneralTabContentState::ServerSettingsGeneralTabContentState(QObject *parent) : QObject(parent)
{
    m_glideTimer.setSingleShot(true);
    m_glideTimer.setInterval(swatchGlideMs);
    // The flag stays on for the length of one glide, then goes off so that later colour changes
    // show at once.
    connect(&m_glideTimer, &ClockTimer::timeout, this, [this] {
        m_animateAccentSwatch = false;
        emit accentChanged();
    });
    // After a deletion the hidden badge reads "Cancel" again once it has faded out.
    m_cancelLabelTimer.setSingleShot(true);
    m_cancelLabelTimer.setInterval(cancelLabelDelayMs);
    // If a banner has appeared before the timer fires, the phase is no longer NoBanner and the
    // label is left as it is.
    connect(&m_cancelLabelTimer, &ClockTimer::timeout, this, [this] {
        if (m_bannerPhase != ServerBannerPhase::NoBanner)
            return;
        m_showCancelLabel = true;
        emit bannerChanged();
    });
}

ServerSettingsGeneralTabContentState::~ServerSettingsGeneralTabContentState()
{
    // The running upload then withdraws its reservation, silently.
    if (m_uploadCancelToken)
        m_uploadCancelToken->cancel();
    // The key handler and the OpenMenus entry capture a bare `this`, so both must go before the
    // object does.
    removeMenuHandlers();
    if (m_dialog)
        m_dialog->clearCloseGuard(this);
    // The overlay is only the visual parent of these items, so they are deleted here. Both are
    // QPointers and read null if the item has already gone.
    delete m_entry;
    delete m_fadedEntry;
}

// The order matters: the old dialog's guard is cleared first, then the new dialog's values are
// taken, and only then does loading start, since the loads read the dialog and the server id.
void ServerSettingsGeneralTabContentState::setDialog(ServerSettingsDialogState *dialog)
{
    if (m_dialog == dialog)
        return;
    if (m_dialog)
        m_dialog->clearCloseGuard(this);
    m_dialog = dialog;
    emit dialogChanged();
    if (!dialog)
        return;
    // Once this object is gone the guard answers true, so a vanished tab cannot hold the dialog
    // open.
    dialog->setCloseGuard(this, [self = QPointer(this)] { return !self || self->mayCloseDialog(); });
    m_currentAccentColour = m_displayedAccentColour = dialog->accentColour();
    m_originalServerName = dialog->serverName();
    emit accentChanged();
    emit nameChanged();
    // The save button compares the field's text with the saved name.
    if (TextController *field = dialog->serverNameController())
        connect(field, &TextController::textChanged, this, &ServerSettingsGeneralTabContentState::nameChanged);
    connect(dialog, &ServerSettingsDialogState::accentColourChanged, this, [this] {
        // The dashboard's colour: the saved one, and the shown one unless a save or the menu runs.
        m_currentAccentColour = m_dialog->accentColour();
        // While the menu exists, even fading, or a save runs, a dashboard change updates only the
        // saved colour. The preview on screen is not overwritten, and a later revert lands on the
        // new saved colour.
        if (!m_isSavingAccentColour && !m_entry)
            m_displayedAccentColour = m_currentAccentColour;
        emit accentChanged();
    });
    // Only a new server loads again.
    if (dialog->serverId() != m_serverId) {
        m_serverId = dialog->serverId();
        UnhandledTask::start(prefetch());
    }
}

void ServerSettingsGeneralTabContentState::setMenuComponent(QQmlComponent *component)
{
    if (m_menuComponent == component)
        return;
    m_menuComponent = component;
    emit menuComponentChanged();
}

void ServerSettingsGeneralTabContentState::setSwatch(QQuickItem *swatch)
{
    if (m_swatch == swatch)
        return;
    m_swatch = swatch;
    emit swatchChanged();
}

void ServerSettingsGeneralTabContentState::setNameValid(bool valid)
{
    if (valid == m_isNameValid)
        return;
    m_isNameValid = valid;
    emit nameChanged();
}

void ServerSettingsGeneralTabContentState::setSavingName(bool saving)
{
    if (saving == m_isSavingName)
        return;
    m_isSavingName = saving;
    emit nameChanged();
}

// False without a dialog or a field. The comparison is exact, so a change of case or a trailing
// space counts as a new name.
bool ServerSettingsGeneralTabContentState::canSaveName() const
{
    TextController *field = m_dialog ? m_dialog->serverNameController() : nullptr;
    return m_isNameValid && field && field->text() != m_originalServerName;
}

QColor ServerSettingsGeneralTabContentState::displayedColour() const
{
    return AppColours::fromHex(m_displayedAccentColour, AppColours::panel());
}

// Undoes the sRGB curve for each channel, then weights the results by how bright the eye sees
// them. White gives 1 and pure green 0.7152, but mid grey (128, 128, 128) only about 0.216, so
// swatchIsLight counts it as dark.
double ServerSettingsGeneralTabContentState::relativeLuminance(const QColor &colour)
{
    const auto linear = [](int channel) {
        const double c = channel / 255.0;
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(colour.red()) + 0.7152 * linear(colour.green()) + 0.0722 * linear(colour.blue());
}

bool ServerSettingsGeneralTabContentState::swatchIsLight() const { return relativeLuminance(displayedColour()) > 0.5; }

qreal ServerSettingsGeneralTabContentState::menuShift(qreal swatchTop, qreal menuHeight, qreal overlayHeight)
{
    if (overlayHeight <= 0)
        return 0;
    // Zero or negative: the menu only moves up. Before layout the height is 0 and 245 stands in:
    // with an overlay of 800 and a swatch top at 600, 790 - 845 gives -55. With the top at 300,
    // 790 - 545 is positive and is cut to 0.
    return std::min<qreal>(0, (overlayHeight - 10) - (swatchTop + (menuHeight > 0 ? menuHeight : menuHeightBeforeLayout)));
}

// The second argument is unused here, but a QML binding that passes it runs again whenever that
// value changes.
bool ServerSettingsGeneralTabContentState::swatchOnScreen(QQuickItem *swatch, qreal) const
{
    if (!swatch)
        return false;
    for (QQuickItem *clip = swatch->parentItem(); clip; clip = clip->parentItem()) {
        if (!clip->clip())
            continue;
        // The swatch is mapped into each clipping ancestor's own coordinates and must overlap
        // every one of them. A swatch of zero width or height overlaps nothing, so it counts as
        // hidden under a clip.
        const QRectF shown = swatch->mapRectToItem(clip, QRectF(0, 0, swatch->width(), swatch->height()));
        if (!shown.intersects(QRectF(0, 0, clip->width(), clip->height())))
            return false;
    }
    return true;
}

QCoro::Task<void> ServerSettingsGeneralTabContentState::prefetch()
{
    // Each run takes its own number. If run 2 starts while run 1 waits, run 1 finds 2 in the
    // counter and leaves the loading flags for run 2 to clear.
    const quint64 counter = ++m_prefetchCounter;
    QPointer<ServerSettingsGeneralTabContentState> self(this);
    m_isLoadingServerInfo = true;
    m_isLoadingBanner = true;
    emit loadingChanged();
    emit bannerChanged();
    // Both requests go out before either answers.
    QCoro::Task<void> info = loadServerInfo();
    QCoro::Task<std::optional<ServerBannerData>> banner = loadBanner();
    // QCoro tasks start when called, so awaiting them in turn costs only as long as the slower
    // request.
    co_await info;
    co_await banner;
    if (!self || counter != m_prefetchCounter)
        co_return;
    m_isLoadingServerInfo = false;
    m_isLoadingBanner = false;
    emit loadingChanged();
    emit bannerChanged();
}

QCoro::Task<void> ServerSettingsGeneralTabContentState::loadServerInfo()
{
    QPointer<ServerSettingsGeneralTabContentState> self(this);
    const std::shared_ptr<const DashboardRequests> requests = m_dialog ? m_dialog->requests() : nullptr;
    if (!requests)
        co_return;
    const QString serverId = m_serverId;
    // The values as the dashboard knew them before the request. They are compared at the end to
    // decide whether it needs telling.
    const QString givenName = m_dialog->serverName();
    const QString givenColour = m_dialog->accentColour();
    QString name = givenName;
    QString colour = m_currentAccentColour;
    try {
        const auto reply = co_await requests->getServerInfoService.request(serverId);
        if (reply.statusCode == 200 && reply.data.data) {
            name = reply.data.data->serverName;
            colour = reply.data.data->accentColour;
        }
    } catch (...) {
        // The dashboard's values stay, silently.
    }
    // A reply for a server that has since been replaced is dropped. After a failed request the
    // code still goes on, with the values it started from.
    if (!self || !m_dialog || serverId != m_serverId)
        co_return;
    // The saved name is set before the field's text, so canSaveName, read when the text changes,
    // already compares with the new name.
    m_originalServerName = name;
    m_currentAccentColour = m_displayedAccentColour = colour;
    if (TextController *field = m_dialog->serverNameController())
        field->setText(name);
    emit nameChanged();
    emit accentChanged();
    if (DashboardScreenState *dashboard = m_dialog->dashboard()) {
        // The dashboard hears only of differences: given "Alpha" and a reply of "Beta", the name
        // is synced, while a failed request leaves the name equal and sends nothing.
        if (name != givenName)
            dashboard->syncServerName(serverId, name);
        if (colour != givenColour)
            dashboard->updateServerAccentColour(serverId, colour);
    }
}

void ServerSettingsGeneralTabContentState::saveName()
{
    if (!canSaveName() || m_isSavingName || !m_dialog || !m_dialog->dashboard())
        return;
    // canSaveName has already shown that the dialog and its field exist. The text is copied now
    // because the user may go on typing during the request.
    const QString newName = m_dialog->serverNameController()->text();
    QPointer<ServerSettingsGeneralTabContentState> self(this);
    QPointer<ServerSettingsDialogState> dialog = m_dialog;
    // There is no widget state to rebuild here, so the action simply runs at once.
    DashboardScreenState::Rebuild rebuild = [](const std::function<void()> &action) { action(); };
    std::function<void(bool)> setSaving = [self](bool saving) {
        if (self)
            self->setSavingName(saving);
    };
    DashboardScreenState::Notify notify = [self, dialog, newName](const QString &message, NotificationType::Value type) {
        if (!self)
            return;
        if (type == NotificationType::Success) {
            // The name as it was at the press becomes the saved one. If "Beta" was sent and the
            // field now reads "Betas", canSaveName is true again.
            self->m_originalServerName = newName;
            emit self->nameChanged();
        }
        if (dialog)
            dialog->showDialogNotification(message, type);
    };
    UnhandledTask::start(m_dialog->dashboard()->updateServerName(m_serverId, rebuild, setSaving, notify, QPointer<QObject>(this)));
}

// --- the accent colour menu ---

void ServerSettingsGeneralTabContentState::toggleAccentColourMenu()
{
    // Until the load ends the saved colour may still be replaced, so the menu stays shut. Taps
    // during the fade also do nothing.
    if (m_isLoadingServerInfo)
        return;
    if (!m_entry)
        openAccentColourMenu();
    else if (!m_isClosingAccentMenu)
        closeAccentColourMenu(true);
}

void ServerSettingsGeneralTabContentState::openAccentColourMenu()
{
    if (m_entry || m_isClosingAccentMenu)
        return;
    QQuickItem *overlay = AppFrame::instance().overlayHost();
    QQmlEngine *engine = m_menuComponent ? qmlEngine(m_menuComponent) : nullptr;
    if (!overlay || !engine || !m_swatch)
        return;
    // The controller is made first because the component needs it as an initial property. It has
    // no parent until the entry exists, so the failure path must delete it by hand.
    auto *controller = new AnimationController;
    controller->setDuration(300);
    controller->setCurve(Curves::easeOutCubic());
    controller->setReverseCurve(Curves::easeInCubic());
    // The component's own context is preferred so that names in its file resolve; the root context
    // is the fallback.
    QQmlContext *context = qmlContext(m_menuComponent) ? qmlContext(m_menuComponent) : engine->rootContext();
    QObject *made = m_menuComponent->createWithInitialProperties(
        {{QStringLiteral("tabState"), QVariant::fromValue(this)},
         {QStringLiteral("controller"), QVariant::fromValue(controller)},
         {QStringLiteral("swatch"), QVariant::fromValue(m_swatch.data())}},
        context);
    auto *entry = qobject_cast<QQuickItem *>(made);
    if (!entry) {
        qCWarning(lcGeneralTab).noquote() << "Accent colour menu did not open:" << m_menuComponent->errorString();
        // `made` may be null, or an object that is not an item; delete covers both.
        delete made;
        delete controller;
        return;
    }
    // C++ ownership keeps the QML garbage collector from destroying an entry that this class still
    // points to.
    QQmlEngine::setObjectOwnership(entry, QQmlEngine::CppOwnership);
    // From here the controller is destroyed together with the entry.
    controller->setParent(entry);
    entry->setParentItem(overlay);
    m_entry = entry;
    m_controller = controller;
    m_keyHandler = EarlyKeyDispatcher::instance().add([this](QKeyEvent &event) { return handleAccentMenuKeyEvent(event); });
    OpenMenus::add(this, [this] { closeAccentColourMenu(true); });
    emit menuChanged();
    controller->forward(0);
}

// Starts the fade and returns; the entry is released only when the controller reports dismissed. A
// second call during the fade does nothing.
void ServerSettingsGeneralTabContentState::closeAccentColourMenu(bool revert)
{
    if (!m_entry || m_isClosingAccentMenu)
        return;
    // Set before any handler or signal runs, so a call that comes back in here returns at the top.
    m_isClosingAccentMenu = true;
    removeMenuHandlers();
    if (revert && m_displayedAccentColour != m_currentAccentColour) {
        m_displayedAccentColour = m_currentAccentColour;
        glideSwatch();
    }
    emit accentChanged();
    emit menuChanged();
    QPointer<ServerSettingsGeneralTabContentState> self(this);
    QPointer<QQuickItem> entry = m_entry;
    AnimationController *controller = m_controller;
    // Without a controller no dismissed signal would come, so the entry goes at once. Deleting it
    // also nulls m_entry.
    if (!controller) {
        delete entry;
        m_isClosingAccentMenu = false;
        emit menuChanged();
        return;
    }
    connect(controller, &AnimationController::dismissed, this, [self, entry] {
        if (!self)
            return;
        // Not deleted inside its own controller's signal.
        if (entry)
            entry->deleteLater();
        // Remembered so that the destructor can still delete the entry if this object goes before
        // the deferred delete runs.
        self->m_fadedEntry = entry;
        self->m_entry.clear();
        self->m_isClosingAccentMenu = false;
        emit self->menuChanged();
    }, Qt::SingleShotConnection);
    // Started after the connection is made, so that even an immediate dismissed is caught.
    controller->reverse();
}

void ServerSettingsGeneralTabContentState::glideSwatch()
{
    // Callers set the new colour first, so this one signal delivers the colour and the animation
    // flag together. A further glide restarts the full 300 ms.
    m_animateAccentSwatch = true;
    emit accentChanged();
    m_glideTimer.start();
}

void ServerSettingsGeneralTabContentState::previewAccentColour(const QString &hex)
{
    if (hex == m_displayedAccentColour)
        return;
    m_displayedAccentColour = hex;
    emit accentChanged();
}

void ServerSettingsGeneralTabContentState::resetAccentSwatch() { glideSwatch(); }

// Can be called repeatedly: a handler id of 0 means none is registered. Both closing and the
// destructor come through here.
void ServerSettingsGeneralTabContentState::removeMenuHandlers()
{
    if (m_keyHandler) {
        EarlyKeyDispatcher::instance().remove(m_keyHandler);
        m_keyHandler = 0;
    }
    OpenMenus::remove(this);
}

bool ServerSettingsGeneralTabContentState::handleAccentMenuKeyEvent(const QKeyEvent &event)
{
    // The eyedropper takes its own Escape meanwhile.
    if (EyedropperOverlay::isActive() || event.key() != Qt::Key_Escape)
        return false;
    // Only the first press closes the menu. Repeats and releases that arrive here are consumed
    // without acting, so they go no further.
    if (event.type() == QEvent::KeyPress && !event.isAutoRepeat())
        closeAccentColourMenu(true);
    return true;
}

// With the menu open, the first request closes it and is refused; the next one passes, even while
// the fade still runs.
bool ServerSettingsGeneralTabContentState::mayCloseDialog()
{
    if (EyedropperOverlay::isActive())
        return false;
    if (!m_entry || m_isClosingAccentMenu)
        return true;
    closeAccentColourMenu(true);
    return false;
}

void ServerSettingsGeneralTabContentState::saveAccentColour(const QString &hex)
{
    if (m_isSavingAccentColour)
        return;
    UnhandledTask::start(saveAccent(hex));
}

// `hex` is taken by value because a reference could dangle once the coroutine suspends.
QCoro::Task<void> ServerSettingsGeneralTabContentState::saveAccent(QString hex)
{
    QPointer<ServerSettingsGeneralTabContentState> self(this);
    QPointer<ServerSettingsDialogState> dialog = m_dialog;
    const std::shared_ptr<const DashboardRequests> requests = m_dialog ? m_dialog->requests() : nullptr;
    if (!requests)
        co_return;
    const QString serverId = m_serverId;
    // Set before the first wait, so saveAccentColour turns away a second save while this one runs.
    m_isSavingAccentColour = true;
    emit accentChanged();
    const auto notify = [&](const QString &message, NotificationType::Value type) {
        if (dialog)
            dialog->showDialogNotification(message, type);
    };
    try {
        const auto reply = co_await requests->updateServerAccentColourService.request(hex, serverId);
        if (!self)
            co_return;
        if (reply.statusCode == 200) {
            notify(reply.data.message, NotificationType::Success);
            m_currentAccentColour = m_displayedAccentColour = hex;
            // Ends a running glide, so the saved colour appears without animation.
            m_animateAccentSwatch = false;
            emit accentChanged();
            if (dialog && dialog->dashboard())
                dialog->dashboard()->updateServerAccentColour(serverId, hex);
            // No revert, as both colours are already equal. On an error the menu stays as it is,
            // so the user can try again.
            closeAccentColourMenu(false);
        } else {
            notify(reply.data.message, NotificationType::Error);
        }
    } catch (const HttpError &error) {
        if (!self)
            co_return;
        notify(error.replyMessage().value_or(QStringLiteral("Something went wrong. Please try again.")), NotificationType::Error);
    } catch (...) {
        if (!self)
            co_return;
        notify(QStringLiteral("An unexpected error occurred."), NotificationType::Error);
    }
    // Reached after success and failure alike; only a vanished tab skips it.
    m_isSavingAccentColour = false;
    emit accentChanged();
}
