#pragma once

#include <QObject>
#include <QPointer>
#include <QWindow>
#include <functional>
#include <vector>

class QKeyEvent;

// The application's early key handlers: callbacks that see every key event of the window
// (press, repeat, release) before the focused view does, in the order they were added; the
// first that reports the event handled ends its delivery. Qt runs event filters newest first,
// so the handlers share this one filter instead of installing their own.
class EarlyKeyDispatcher : public QObject
{
    Q_OBJECT
public:
    using Handler = std::function<bool(QKeyEvent &)>;
    using Id = quint64;

    static EarlyKeyDispatcher &instance();

    void install(QWindow *window);
    Id add(Handler handler);
    void remove(Id id);
    // Delivers one event to the handlers; true when one of them handled it.
    bool dispatch(QKeyEvent &event);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Entry
    {
        Id id;
        std::shared_ptr<Handler> handler;
    };
    QPointer<QWindow> m_window;
    std::vector<Entry> m_entries;
    Id m_nextId = 1;
};
