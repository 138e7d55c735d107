#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

#include "shared/services/early_key_dispatcher.h"

class QKeyEvent;

// A card option menu's own Escape: an early key handler for as long as it exists that takes
// every Escape event (press, repeat, release), so the dialog behind does not close, and
// reports a press. Other keys go on to the others.
class OptionsMenuEscape : public QObject
{
    Q_OBJECT
    QML_ELEMENT

public:
    explicit OptionsMenuEscape(QObject *parent = nullptr);
    ~OptionsMenuEscape() override;

    // The handler itself: true when it took the event.
    bool handleKeyEvent(const QKeyEvent &event);

signals:
    void escapePressed();

private:
    EarlyKeyDispatcher::Id m_id = 0;
};
