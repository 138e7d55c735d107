#pragma once

#include <QObject>
#include <QPointer>
#include <QQmlComponent>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include "shared/utils/clock_timer.h"
#include "shared/widgets/animation_controller.h"

// The bubble over a control: `show` a text for `displayDuration`, `showCustom` a view (kept
// until `hide` unless auto-dismissed), `hide`. The view inserts the overlay entry when asked
// and reports whether it found an overlay layer; the entry goes only once a hide has run its
// reverse animation to the end.
class AlignedNotificationState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int animationDuration READ animationDuration WRITE setAnimationDuration NOTIFY animationDurationChanged)
    Q_PROPERTY(int displayDuration READ displayDuration WRITE setDisplayDuration NOTIFY displayDurationChanged)
    Q_PROPERTY(QString text READ text NOTIFY contentChanged)
    Q_PROPERTY(QQmlComponent *customBuilder READ customBuilder NOTIFY contentChanged)
    Q_PROPERTY(bool entryInserted READ entryInserted NOTIFY entryInsertedChanged)
    Q_PROPERTY(AnimationController *controller READ controller CONSTANT)

public:
    explicit AlignedNotificationState(QObject *parent = nullptr);

    int animationDuration() const { return m_controller.duration(); }
    void setAnimationDuration(int ms);
    int displayDuration() const { return m_hideTimer.interval(); }
    void setDisplayDuration(int ms);
    QString text() const { return m_text; }
    QQmlComponent *customBuilder() const { return m_builder; }
    bool entryInserted() const { return m_entryInserted; }
    AnimationController *controller() { return &m_controller; }

    Q_INVOKABLE void show(const QString &text);
    Q_INVOKABLE void showCustom(QQmlComponent *builder, bool autoDismiss = false);
    Q_INVOKABLE void hide();

signals:
    void animationDurationChanged();
    void displayDurationChanged();
    void contentChanged();
    void entryInsertedChanged();
    // The view should create the entry in its overlay layer and answer with entryCreated().
    void insertEntry();
    void removeEntry();

public slots:
    // The view's answer to insertEntry: whether it found an overlay layer.
    void entryCreated(bool created);

private:
    void ensureEntry();
    void onDismissed();

    QString m_text;
    QPointer<QQmlComponent> m_builder;
    bool m_entryInserted = false;
    ClockTimer m_hideTimer;
    AnimationController m_controller;
};
