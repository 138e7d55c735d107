#pragma once

#include <QColor>
#include <QJSValue>
#include <QList>
#include <QPointer>
#include <QQmlListProperty>
#include <QQuickItem>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

#include <qcorotask.h>

#include "central_menu_tab.h"
#include "central_menu_tab_button.h"
#include "shared/services/early_key_dispatcher.h"

class QKeyEvent;

// The frame of the large modal dialogs and what its views share: the tabs and action rows,
// the selected tab, the pill behind the selected, hovered or confirming row, the in-place
// Yes/No confirmation with its Escape handler, the notification layer and the height rule.
// Rows are numbered across both lists: tabs 0 to n - 1, action rows from n on. CentralMenu.qml
// is this item with its views; contents reach it with `enclosing`.
class CentralMenuState : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString title READ title WRITE setTitle NOTIFY titleChanged)
    Q_PROPERTY(QQmlListProperty<CentralMenuTab> tabs READ tabs NOTIFY rowsChanged)
    Q_PROPERTY(QQmlListProperty<CentralMenuTabButton> tabButtons READ tabButtons NOTIFY rowsChanged)
    Q_PROPERTY(bool fixedHeight READ fixedHeight WRITE setFixedHeight NOTIFY heightRuleChanged)
    // The height the dialog is shown in and the frame's own natural height (content and margins).
    Q_PROPERTY(qreal screenHeight READ screenHeight WRITE setScreenHeight NOTIFY heightRuleChanged)
    Q_PROPERTY(qreal naturalHeight READ naturalHeight WRITE setNaturalHeight NOTIFY heightRuleChanged)
    Q_PROPERTY(qreal availableHeight READ availableHeight NOTIFY heightRuleChanged)
    Q_PROPERTY(qreal frameHeight READ frameHeight NOTIFY heightRuleChanged)
    Q_PROPERTY(int selectedTabIndex READ selectedTabIndex NOTIFY selectionChanged)
    Q_PROPERTY(CentralMenuTab *selectedTab READ selectedTab NOTIFY selectionChanged)
    Q_PROPERTY(int hoveredButtonIndex READ hoveredButtonIndex NOTIFY pillChanged)
    Q_PROPERTY(int confirmButtonIndex READ confirmButtonIndex NOTIFY pillChanged)
    Q_PROPERTY(int pillRow READ pillRow NOTIFY pillChanged)
    Q_PROPERTY(qreal pillTop READ pillTop NOTIFY pillChanged)
    Q_PROPERTY(QColor pillColour READ pillColour NOTIFY pillChanged)
    Q_PROPERTY(bool hasTabButtons READ hasTabButtons NOTIFY rowsChanged)
    Q_PROPERTY(qreal hairlineTop READ hairlineTop NOTIFY rowsChanged)
    Q_PROPERTY(bool showingConfirmation READ showingConfirmation NOTIFY confirmationChanged)
    Q_PROPERTY(bool isConfirming READ isConfirming NOTIFY confirmationChanged)
    Q_PROPERTY(QString confirmMessage READ confirmMessage NOTIFY confirmationChanged)
    Q_PROPERTY(QString confirmHighlightedMessage READ confirmHighlightedMessage NOTIFY confirmationChanged)
    Q_PROPERTY(QString confirmEndMessage READ confirmEndMessage NOTIFY confirmationChanged)
    Q_PROPERTY(QString confirmSubMessage READ confirmSubMessage NOTIFY confirmationChanged)
    // The layer over the frame into which contents put their AlignedNotification bubbles;
    // null until the frame's views are built.
    Q_PROPERTY(QQuickItem *notificationOverlay READ notificationOverlay WRITE setNotificationOverlay NOTIFY notificationOverlayChanged)

public:
    using ConfirmAction = std::function<QCoro::Task<void>()>;

    static constexpr qreal rowHeight = 30;
    static constexpr qreal frameWidth = 625;

    explicit CentralMenuState(QQuickItem *parent = nullptr);
    ~CentralMenuState() override;

    // The nearest menu state around `item` (the item itself included), or null.
    static CentralMenuState *enclosing(const QQuickItem *item);
    // The highest frame a dialog shown in `screenHeight` may have: 40 less than the screen, at
    // most 900, and never more than leaves 80 free above and below.
    static qreal availableHeightFor(qreal screenHeight);

    QString title() const { return m_title; }
    void setTitle(const QString &title);
    QQmlListProperty<CentralMenuTab> tabs();
    int tabCount() const { return int(m_tabs.size()); }
    QQmlListProperty<CentralMenuTabButton> tabButtons();
    bool fixedHeight() const { return m_fixedHeight; }
    void setFixedHeight(bool fixed);
    qreal screenHeight() const { return m_screenHeight; }
    void setScreenHeight(qreal height);
    qreal naturalHeight() const { return m_naturalHeight; }
    void setNaturalHeight(qreal height);
    qreal availableHeight() const { return availableHeightFor(m_screenHeight); }
    qreal frameHeight() const;

    int selectedTabIndex() const { return m_selectedTabIndex; }
    CentralMenuTab *selectedTab() const;
    int hoveredButtonIndex() const { return m_hoveredButtonIndex.value_or(-1); }
    int confirmButtonIndex() const { return m_confirmButtonIndex.value_or(-1); }
    int pillRow() const;
    qreal pillTop() const { return getPillTop(pillRow()); }
    QColor pillColour() const { return getPillColor(pillRow()); }
    bool hasTabButtons() const { return !m_tabButtons.isEmpty(); }
    qreal hairlineTop() const { return m_tabs.size() * rowHeight + 10; }
    // Top offset of row `row` in the column of rows, and the pill's colour behind it.
    qreal getPillTop(int row) const;
    QColor getPillColor(int row) const;

    bool showingConfirmation() const { return m_showingConfirmation; }
    bool isConfirming() const { return m_isConfirming; }
    QString confirmMessage() const { return m_confirmMessage; }
    QString confirmHighlightedMessage() const { return m_confirmHighlightedMessage; }
    QString confirmEndMessage() const { return m_confirmEndMessage; }
    QString confirmSubMessage() const { return m_confirmSubMessage.value_or(QString()); }

    QQuickItem *notificationOverlay() const { return m_notificationOverlay; }
    void setNotificationOverlay(QQuickItem *overlay);

    // Shows the confirmation, or replaces the texts and action of the one shown. "Yes" awaits
    // `onConfirm`; `tabButtonIndex` is the row that keeps the pill while it shows.
    void showConfirmation(const QString &message, const QString &highlightedMessage, const QString &endMessage,
                          ConfirmAction onConfirm, const std::optional<QString> &subMessage = std::nullopt,
                          std::optional<int> tabButtonIndex = std::nullopt);
    // The same for QML: `onConfirm` is a function; when it returns a promise, "Yes" waits for it.
    // `subMessage` "" and `tabButtonIndex` -1 mean none.
    Q_INVOKABLE void showConfirmation(const QString &message, const QString &highlightedMessage, const QString &endMessage,
                                      const QJSValue &onConfirm, const QString &subMessage = QString(),
                                      int tabButtonIndex = -1);
    // The "Yes" handler: a task that ends when the action has, and fails as it does.
    QCoro::Task<void> confirm();
    // The view's "Yes", which nobody awaits.
    Q_INVOKABLE void pressConfirm();
    Q_INVOKABLE void closeConfirmation();

    Q_INVOKABLE void selectTab(int index);
    Q_INVOKABLE void tapTabButton(int row);
    Q_INVOKABLE void enterTabButton(int row);
    Q_INVOKABLE void leaveTabButton(int row);
    // The close button: closes the dialog route this frame is shown in, while it is still open.
    Q_INVOKABLE void closeDialog();

signals:
    void titleChanged();
    void rowsChanged();
    void heightRuleChanged();
    void selectionChanged();
    void pillChanged();
    void confirmationChanged();
    void notificationOverlayChanged();

private:
    bool handleConfirmationKeyEvent(const QKeyEvent &event);
    void registerKeyHandler();
    void unregisterKeyHandler();
    void updateSize();
    void onRowsChanged();

    void onRowChanged();

    template<typename Row, QList<QPointer<Row>> CentralMenuState::*rows>
    struct RowList;

    QString m_title;
    QList<QPointer<CentralMenuTab>> m_tabs;
    QList<QPointer<CentralMenuTabButton>> m_tabButtons;
    bool m_fixedHeight = false;
    qreal m_screenHeight = 0;
    qreal m_naturalHeight = 0;
    int m_selectedTabIndex = 0;
    std::optional<int> m_hoveredButtonIndex;
    std::optional<int> m_confirmButtonIndex;
    bool m_showingConfirmation = false;
    bool m_isConfirming = false;
    QString m_confirmMessage;
    QString m_confirmHighlightedMessage;
    QString m_confirmEndMessage;
    std::optional<QString> m_confirmSubMessage;
    ConfirmAction m_onConfirm;
    QPointer<QQuickItem> m_notificationOverlay;
    EarlyKeyRegistration m_keyHandler;
};
