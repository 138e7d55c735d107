#pragma once

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include "shared/widgets/animation_controller.h"

// The like icon's pop: driven by a caller's controller, 1 → `peak` along ease-out over the first
// half of its run and back to 1 along ease-in over the second half.
class AnimatedFireIconScale : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(AnimationController *controller READ controller WRITE setController NOTIFY controllerChanged)
    Q_PROPERTY(qreal peak READ peak WRITE setPeak NOTIFY valueChanged)
    Q_PROPERTY(qreal value READ value NOTIFY valueChanged)

public:
    explicit AnimatedFireIconScale(QObject *parent = nullptr);

    static qreal scaleAt(qreal t, qreal peak);
    // The pop for `controller`, owned by it.
    Q_INVOKABLE static AnimatedFireIconScale *createScaleAnimation(AnimationController *controller, qreal peak);

    AnimationController *controller() const { return m_controller; }
    void setController(AnimationController *controller);
    qreal peak() const { return m_peak; }
    void setPeak(qreal peak);
    qreal value() const { return m_controller ? scaleAt(m_controller->value(), m_peak) : 1.0; }

signals:
    void controllerChanged();
    void valueChanged();

private:
    QPointer<AnimationController> m_controller;
    QMetaObject::Connection m_listening;
    qreal m_peak = 1.2;
};
