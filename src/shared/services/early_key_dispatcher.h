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

// One early key handler, registered for as long as this lives (or until reset). It is removed
// from the dispatcher it was added to, never found again through the services' owner, so it may
// end in a destructor that runs after that owner is gone.
class EarlyKeyRegistration
{
public:
    EarlyKeyRegistration() = default;
    EarlyKeyRegistration(EarlyKeyDispatcher &dispatcher, EarlyKeyDispatcher::Handler handler);
    EarlyKeyRegistration(EarlyKeyRegistration &&other) noexcept;
    EarlyKeyRegistration &operator=(EarlyKeyRegistration &&other) noexcept;
    EarlyKeyRegistration(const EarlyKeyRegistration &) = delete;
    EarlyKeyRegistration &operator=(const EarlyKeyRegistration &) = delete;
    ~EarlyKeyRegistration();

    void reset();
    explicit operator bool() const { return m_id != 0; }

private:
    QPointer<EarlyKeyDispatcher> m_dispatcher;
    EarlyKeyDispatcher::Id m_id = 0;
};
