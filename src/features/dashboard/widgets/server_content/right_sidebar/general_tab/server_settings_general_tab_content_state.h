#pragma once

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QQmlComponent>
#include <QQuickItem>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <memory>

#include "features/dashboard/widgets/server_content/right_sidebar/server_settings_dialog_state.h"
#include "shared/services/early_key_dispatcher.h"
#include "shared/utils/clock_timer.h"

class AnimationController;
class QKeyEvent;

// The General tab of Server Settings: loads the server's name and accent colour when shown,
// saves a new name through the dashboard, and holds the accent colour menu (its overlay entry,
// fade, Escape handling, OpenMenus entry and the dialog's close guard) and the accent save.
class ServerSettingsGeneralTabContentState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(ServerSettingsDialogState *dialog READ dialog WRITE setDialog NOTIFY dialogChanged)
    // Made with the required properties `tabState`, `controller` and `swatch`.
    Q_PROPERTY(QQmlComponent *menuComponent READ menuComponent WRITE setMenuComponent NOTIFY menuComponentChanged)
    // The swatch the menu stands beside.
    Q_PROPERTY(QQuickItem *swatch READ swatch WRITE setSwatch NOTIFY swatchChanged)
    Q_PROPERTY(bool isLoadingServerInfo READ isLoadingServerInfo NOTIFY loadingChanged)
    Q_PROPERTY(QString originalServerName READ originalServerName NOTIFY nameChanged)
    Q_PROPERTY(bool isNameValid READ isNameValid WRITE setNameValid NOTIFY nameChanged)
    Q_PROPERTY(bool isSavingName READ isSavingName NOTIFY nameChanged)
    // Enabled while the field's text is valid and differs from the saved name.
    Q_PROPERTY(bool canSaveName READ canSaveName NOTIFY nameChanged)
    Q_PROPERTY(QString currentAccentColour READ currentAccentColour NOTIFY accentChanged)
    Q_PROPERTY(QString displayedAccentColour READ displayedAccentColour NOTIFY accentChanged)
    Q_PROPERTY(QColor displayedColour READ displayedColour NOTIFY accentChanged)
    // The edit icon is dark on a light swatch.
    Q_PROPERTY(bool swatchIsLight READ swatchIsLight NOTIFY accentChanged)
    Q_PROPERTY(bool isSavingAccentColour READ isSavingAccentColour NOTIFY accentChanged)
    Q_PROPERTY(bool animateAccentSwatch READ animateAccentSwatch NOTIFY accentChanged)
    Q_PROPERTY(bool accentMenuOpen READ accentMenuOpen NOTIFY menuChanged)
    Q_PROPERTY(bool isClosingAccentMenu READ isClosingAccentMenu NOTIFY menuChanged)

public:
    static constexpr int swatchGlideMs = 300;
    static constexpr qreal menuHeightBeforeLayout = 245;

    explicit ServerSettingsGeneralTabContentState(QObject *parent = nullptr);
    ~ServerSettingsGeneralTabContentState() override;

    ServerSettingsDialogState *dialog() const { return m_dialog; }
    void setDialog(ServerSettingsDialogState *dialog);
    QQmlComponent *menuComponent() const { return m_menuComponent; }
    void setMenuComponent(QQmlComponent *component);
    QQuickItem *swatch() const { return m_swatch; }
    void setSwatch(QQuickItem *swatch);

    bool isLoadingServerInfo() const { return m_isLoadingServerInfo; }
    QString originalServerName() const { return m_originalServerName; }
    bool isNameValid() const { return m_isNameValid; }
    void setNameValid(bool valid);
    bool isSavingName() const { return m_isSavingName; }
    bool canSaveName() const;
    QString currentAccentColour() const { return m_currentAccentColour; }
    QString displayedAccentColour() const { return m_displayedAccentColour; }
    QColor displayedColour() const;
    bool swatchIsLight() const;
    bool isSavingAccentColour() const { return m_isSavingAccentColour; }
    bool animateAccentSwatch() const { return m_animateAccentSwatch; }
    bool accentMenuOpen() const { return m_entry != nullptr; }
    bool isClosingAccentMenu() const { return m_isClosingAccentMenu; }

    // WCAG relative light value of an sRGB colour, 0 to 1.
    static double relativeLuminance(const QColor &colour);
    // The menu's shift up from the swatch's top so that it ends 10 px above the overlay's bottom.
    static qreal menuShift(qreal swatchTop, qreal menuHeight, qreal overlayHeight);
    Q_INVOKABLE qreal menuShiftFor(qreal swatchTop, qreal menuHeight, qreal overlayHeight) const
    {
        return menuShift(swatchTop, menuHeight, overlayHeight);
    }
    // Whether any of `swatch` shows inside the views that clip it (the tab's scroll view).
    // `followed` is the menu's position, which changes as the swatch moves.
    Q_INVOKABLE bool swatchOnScreen(QQuickItem *swatch, qreal followed) const;

    // The name field's report after every change.
    Q_INVOKABLE void reportNameValidity(bool valid) { setNameValid(valid); }
    Q_INVOKABLE void saveName();
    // A tap on the swatch: opens the menu, or closes it with a revert.
    Q_INVOKABLE void toggleAccentColourMenu();
    Q_INVOKABLE void openAccentColourMenu();
    Q_INVOKABLE void closeAccentColourMenu(bool revert);
    // The picker's calls.
    Q_INVOKABLE void previewAccentColour(const QString &hex);
    Q_INVOKABLE void resetAccentSwatch();
    Q_INVOKABLE void saveAccentColour(const QString &hex);

    // Whether the dialog may close now; a refusal closes an open menu with a revert.
    bool mayCloseDialog();

    QCoro::Task<void> prefetch();

signals:
    void dialogChanged();
    void menuComponentChanged();
    void swatchChanged();
    void loadingChanged();
    void nameChanged();
    void accentChanged();
    void menuChanged();

private:
    QCoro::Task<void> loadServerInfo();
    QCoro::Task<void> saveAccent(QString hex);
    bool handleAccentMenuKeyEvent(const QKeyEvent &event);
    void removeMenuHandlers();
    void glideSwatch();
    void setSavingName(bool saving);

    QPointer<ServerSettingsDialogState> m_dialog;
    QPointer<QQmlComponent> m_menuComponent;
    QPointer<QQuickItem> m_swatch;
    QString m_serverId;
    bool m_isLoadingServerInfo = true;
    QString m_originalServerName;
    bool m_isNameValid = false;
    bool m_isSavingName = false;
    QString m_currentAccentColour;
    QString m_displayedAccentColour;
    bool m_isSavingAccentColour = false;
    bool m_animateAccentSwatch = false;
    ClockTimer m_glideTimer;
    QPointer<QQuickItem> m_entry;
    QPointer<AnimationController> m_controller;
    bool m_isClosingAccentMenu = false;
    EarlyKeyDispatcher::Id m_keyHandler = 0;
    // Bumped by each prefetch: only the newest one's answers are taken.
    quint64 m_prefetchCounter = 0;
};
