#pragma once

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QQmlComponent>
#include <QQuickItem>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <QByteArray>
#include <QList>
#include <QUrl>
#include <QVariant>

#include <memory>
#include <optional>

#include "features/dashboard/services/servers/server_responses.h"
#include "features/dashboard/widgets/server_content/right_sidebar/general_tab/server_banner_phase.h"
#include "features/dashboard/widgets/server_content/right_sidebar/server_settings_dialog_state.h"
#include "shared/services/uploads/storage_upload.h"
#include "shared/services/early_key_dispatcher.h"
#include "shared/utils/clock_timer.h"

class AnimationController;
class QKeyEvent;

// The General tab of Server Settings: loads the server's name, accent colour and banner when
// shown, saves a new name through the dashboard, holds the accent colour menu (its overlay
// entry, fade, Escape handling, OpenMenus entry and the dialog's close guard) and the accent
// save, and the banner: its choice by file dialog or drop, upload, and deletion.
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

    Q_PROPERTY(bool isLoadingBanner READ isLoadingBanner NOTIFY bannerChanged)
    Q_PROPERTY(ServerBannerPhase::Value bannerPhase READ bannerPhase NOTIFY bannerChanged)
    Q_PROPERTY(QString bannerButtonLabel READ bannerButtonLabel NOTIFY bannerChanged)
    // Which label the right-hand badge keeps while hidden or fading: "Cancel" (true) or "Delete".
    Q_PROPERTY(bool showCancelLabel READ showCancelLabel NOTIFY bannerChanged)
    Q_PROPERTY(BannerContent bannerContent READ bannerContent NOTIFY bannerChanged)
    // The server banner's thumbnail on the CDN, "" without a thumbnail key.
    Q_PROPERTY(QString bannerThumbnailUrl READ bannerThumbnailUrl NOTIFY bannerChanged)
    Q_PROPERTY(QString bannerMediaId READ bannerMediaId NOTIFY bannerChanged)
    // The chosen image: its path ("" for a dropped item without one), name, and bytes (null
    // unless it was dropped without a path).
    Q_PROPERTY(QString selectedBannerPath READ selectedBannerPath NOTIFY bannerChanged)
    Q_PROPERTY(QString selectedBannerName READ selectedBannerName NOTIFY bannerChanged)
    Q_PROPERTY(QVariant selectedBannerBytes READ selectedBannerBytes NOTIFY bannerChanged)
    Q_PROPERTY(bool isDraggingBanner READ isDraggingBanner NOTIFY bannerChanged)
    Q_PROPERTY(bool isUploadingBanner READ isUploadingBanner NOTIFY bannerChanged)
    // The badges: "Preview" and Change while a choice is previewed; Cancel or Delete at the right.
    Q_PROPERTY(bool isPreviewingBanner READ isPreviewingBanner NOTIFY bannerChanged)
    Q_PROPERTY(bool showsRightBadge READ showsRightBadge NOTIFY bannerChanged)
    Q_PROPERTY(bool rightBadgeIsCancel READ rightBadgeIsCancel NOTIFY bannerChanged)
    Q_PROPERTY(bool bannerButtonEnabled READ bannerButtonEnabled NOTIFY bannerChanged)
    Q_PROPERTY(QStringList bannerNameFilters READ bannerNameFilters CONSTANT)

public:
    static constexpr int swatchGlideMs = 300;
    static constexpr qreal menuHeightBeforeLayout = 245;
    static constexpr int cancelLabelDelayMs = 300;

    // What the banner area shows.
    enum class BannerContent { Loading, Thumbnail, Placeholder, Selected };
    Q_ENUM(BannerContent)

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

    bool isLoadingBanner() const { return m_isLoadingBanner; }
    ServerBannerPhase::Value bannerPhase() const { return m_bannerPhase; }
    QString bannerButtonLabel() const { return ServerBannerPhase::buttonLabel(m_bannerPhase); }
    bool showCancelLabel() const { return m_showCancelLabel; }
    BannerContent bannerContent() const;
    QString bannerThumbnailUrl() const { return thumbnailUrl(m_bannerData); }
    QString bannerMediaId() const { return m_bannerData ? m_bannerData->mediaId : QString(); }
    QString selectedBannerPath() const { return m_selectedBannerPath; }
    QString selectedBannerName() const { return m_selectedBannerName; }
    QVariant selectedBannerBytes() const
    {
        return m_selectedBannerBytes.isEmpty() ? QVariant() : QVariant(m_selectedBannerBytes);
    }
    bool isDraggingBanner() const { return m_isDraggingBanner; }
    bool isUploadingBanner() const { return m_isUploadingBanner; }
    bool isPreviewingBanner() const { return !m_isLoadingBanner && m_bannerPhase == ServerBannerPhase::BannerPreview; }
    bool showsRightBadge() const;
    bool rightBadgeIsCancel() const;
    bool bannerButtonEnabled() const { return !m_isLoadingBanner && !m_isUploadingBanner; }
    static QStringList bannerNameFilters();
    // "Unsupported file type. Supported banner types: " and the image types.
    static QString unsupportedBannerText();
    // "https://" + CDN host + "/" + the banner's thumbnail key, or "" without one.
    static QString thumbnailUrl(const std::optional<ServerBannerData> &banner);

    // The banner button: uploads a previewed choice, else asks for a file.
    Q_INVOKABLE void pressBannerButton();
    // The button outside a preview and the Change badge: asks the view for the file dialog.
    Q_INVOKABLE void onChooseBannerPressed();
    // The file dialog's choice.
    Q_INVOKABLE void chooseBanner(const QUrl &file);
    Q_INVOKABLE void setDraggingBanner(bool dragging);
    // The first dropped item counts; `data` is its content when it has no local path.
    Q_INVOKABLE void dropBanner(const QList<QUrl> &files, const QByteArray &data = {});
    // The drop format `dropBanner` reads: the first item's content type when it is a banner
    // image without a local path, else "".
    Q_INVOKABLE QString bannerDropFormat(const QList<QUrl> &files) const;
    Q_INVOKABLE void cancelBannerChoice();
    // The right-hand badge: cancels a previewed choice, else asks to delete the banner.
    Q_INVOKABLE void pressRightBadge(QQuickItem *context);
    QCoro::Task<void> uploadBanner();
    void confirmDeleteBanner(QQuickItem *context);
    QCoro::Task<void> handleDeleteBanner();

signals:
    void dialogChanged();
    void menuComponentChanged();
    void swatchChanged();
    void loadingChanged();
    void nameChanged();
    void accentChanged();
    void menuChanged();
    void bannerChanged();
    // The view opens the file dialog.
    void chooseBannerFileRequested();

private:
    QCoro::Task<void> loadServerInfo();
    // The banner's record, also when the tab has gone meanwhile; none for no banner or a failure.
    QCoro::Task<std::optional<ServerBannerData>> loadBanner();
    QCoro::Task<std::optional<ServerBannerData>> fetchBanner();
    void notify(const QString &message, NotificationType::Value type);
    void setSelectedBanner(const QString &path, const QString &name, const QString &contentType, const QByteArray &bytes);
    void clearSelectedBanner();
    // Takes the first item when it is a banner image; else says which types are.
    void takeBannerFile(const QUrl &file, const QByteArray &data);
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
    // The faded-out entry until its deferred delete: it reads this state, so it goes with it.
    QPointer<QQuickItem> m_fadedEntry;
    QPointer<AnimationController> m_controller;
    bool m_isClosingAccentMenu = false;
    EarlyKeyDispatcher::Id m_keyHandler = 0;
    // Bumped by each prefetch: only the newest one's answers are taken.
    quint64 m_prefetchCounter = 0;

    bool m_isLoadingBanner = true;
    ServerBannerPhase::Value m_bannerPhase = ServerBannerPhase::NoBanner;
    bool m_showCancelLabel = true;
    std::optional<ServerBannerData> m_bannerData;
    QString m_selectedBannerPath;
    QString m_selectedBannerName;  // "" while nothing is chosen
    QString m_selectedBannerContentType;
    QByteArray m_selectedBannerBytes;
    bool m_isDraggingBanner = false;
    bool m_isUploadingBanner = false;
    // The storage POST's, while it runs: the tab's end aborts it.
    std::shared_ptr<StorageUploadCancelToken> m_uploadCancelToken;
    ClockTimer m_cancelLabelTimer;
};
