#pragma once

#include <QObject>
#include <QQmlParserStatus>
#include <QtQml/qqmlregistration.h>

// An in-place confirmation's memory between its host's rebuilds: the loading flag it shows,
// taken from the host only while shown (a card fading out keeps what it last showed), and a
// counter of showings, so every showing starts with a fresh card.
class ConfirmationOverlayState : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(bool showing READ showing WRITE setShowing NOTIFY changed)
    Q_PROPERTY(bool loading READ loading WRITE setLoading NOTIFY changed)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY changed)
    Q_PROPERTY(int showCount READ showCount NOTIFY changed)

public:
    using QObject::QObject;

    bool showing() const { return m_showing; }
    void setShowing(bool showing);
    bool loading() const { return m_loading; }
    void setLoading(bool loading);
    bool isLoading() const { return m_isLoading; }
    int showCount() const { return m_showCount; }

    void classBegin() override {}
    void componentComplete() override { m_started = true; }

signals:
    void changed();

private:
    void sync();

    bool m_showing = false;
    bool m_loading = false;
    bool m_isLoading = false;
    bool m_started = false;
    int m_showCount = 0;
};
