#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

#include "shared/utils/clock_timer.h"

// The focus veil of a tab-like button: keyboard focus shows it; after `focusHighlightDuration`
// it fades and, 300 ms later, the button gives up its focus (when it still has it and the veil
// is still off). A tap ends the sequence at once.
class AutoUnfocusInkWellState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool hasFocus READ hasFocus WRITE setHasFocus NOTIFY hasFocusChanged)
    Q_PROPERTY(bool showVeil READ showVeil NOTIFY showVeilChanged)
    Q_PROPERTY(int focusHighlightDuration READ focusHighlightDuration WRITE setFocusHighlightDuration NOTIFY focusHighlightDurationChanged)

public:
    static constexpr int kReleaseDelayMs = 300;

    explicit AutoUnfocusInkWellState(QObject *parent = nullptr);

    bool hasFocus() const { return m_hasFocus; }
    void setHasFocus(bool focus);
    bool showVeil() const { return m_showVeil; }
    int focusHighlightDuration() const { return m_veilTimer.interval(); }
    void setFocusHighlightDuration(int ms);

    // Clears the veil and asks for the focus to be released; the view then runs its action.
    Q_INVOKABLE void tap();

signals:
    void hasFocusChanged();
    void showVeilChanged();
    void focusHighlightDurationChanged();
    // The view should take the focus away from the button.
    void releaseFocus();

private:
    void setShowVeil(bool show);
    void onVeilTimeout();

    bool m_hasFocus = false;
    bool m_showVeil = false;
    ClockTimer m_veilTimer;
};
