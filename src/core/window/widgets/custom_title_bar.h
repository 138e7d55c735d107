#pragma once

#include <QObject>

// The title bar's add-server button. The dashboard sets the handler while it exists (the
// latest dashboard's handler replaces an earlier one, and goes with its context); the button
// does nothing without one.
class CustomTitleBar : public QObject
{
    Q_OBJECT
public:
    static CustomTitleBar &instance();

    template<typename Receiver, typename Handler>
    void setAddServerHandler(const Receiver *context, Handler handler)
    {
        disconnect(m_addServer);
        m_addServer = connect(this, &CustomTitleBar::addServerRequested, context, std::move(handler));
    }
    void clearAddServerHandler() { disconnect(m_addServer); }
    bool hasAddServerHandler() const;

    // The button's action.
    void addServer() { emit addServerRequested(); }

signals:
    void addServerRequested();

private:
    friend class AppServices;
    CustomTitleBar() = default;
    QMetaObject::Connection m_addServer;
};
