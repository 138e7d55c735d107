#pragma once

#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

class SecureStorage;

// The application-wide zoom. scaleOf gives the factor that applies at a place in the tree
// (1.0 outside the scaler), for views that size decoded images or video in device pixels.
class WindowContentScaler
{
public:
    static constexpr double kStep = 0.1;
    static constexpr double kMinimum = 0.7;
    static constexpr double kMaximum = 1.5;
    static constexpr double kReset = 1.0;

    static qreal scaleOf(const QQuickItem *item);
};

class WindowContentScaleScope;

// What views read through `WindowContentScaleScope.scale`: the nearest scope's factor.
class WindowContentScaleAttached : public QObject
{
    Q_OBJECT
    Q_PROPERTY(qreal scale READ scale NOTIFY scaleChanged)
public:
    explicit WindowContentScaleAttached(QObject *owner);
    ~WindowContentScaleAttached() override;
    qreal scale() const;

signals:
    void scaleChanged();

private:
    friend class WindowContentScaleScope;
    void resolve();
    void setScope(WindowContentScaleScope *scope);

    QPointer<QQuickItem> m_item;
    QPointer<WindowContentScaleScope> m_scope;
    QMetaObject::Connection m_scopeConnection;
};

// Carries the applied zoom factor to the views below it.
class WindowContentScaleScope : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT
    QML_ATTACHED(WindowContentScaleAttached)
    Q_PROPERTY(qreal factor READ factor WRITE setFactor NOTIFY factorChanged)
public:
    explicit WindowContentScaleScope(QQuickItem *parent = nullptr);
    ~WindowContentScaleScope() override;

    qreal factor() const { return m_factor; }
    void setFactor(qreal factor);

    static WindowContentScaleScope *nearest(const QQuickItem *item);
    static WindowContentScaleAttached *qmlAttachedProperties(QObject *owner);

signals:
    void factorChanged();

private:
    friend class WindowContentScaleAttached;
    qreal m_factor = 1.0;
    // The attached objects that read this scope; they let go of it before it is half destroyed.
    QList<WindowContentScaleAttached *> m_readers;
};

// The zoom state: the held factor, the applied factor (1 unless zooming applies), the Ctrl key
// handling and the stored "window_zoom_scale".
class WindowContentScalerState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(qreal initialScale READ initialScale WRITE setInitialScale NOTIFY initialScaleChanged)
    Q_PROPERTY(bool enabled READ enabled WRITE setEnabled NOTIFY enabledChanged)
    Q_PROPERTY(qreal scale READ scale NOTIFY scaleChanged)
    Q_PROPERTY(qreal appliedScale READ appliedScale NOTIFY appliedScaleChanged)
public:
    explicit WindowContentScalerState(QObject *parent = nullptr);

    qreal initialScale() const { return m_initialScale; }
    void setInitialScale(qreal scale);
    bool enabled() const { return m_enabled; }
    void setEnabled(bool enabled);
    qreal scale() const { return m_scale; }
    qreal appliedScale() const;

    // Tests give the state their own store; otherwise the user's.
    void setStore(SecureStorage *store) { m_store = store; }

    // True when the key was a zoom key and was used.
    Q_INVOKABLE bool handleKeyEvent(int key, const QString &text, int modifiers, bool isAutoRepeat);
    void updateScale(double step);
    void setScale(double value);

signals:
    void initialScaleChanged();
    void enabledChanged();
    void scaleChanged();
    void appliedScaleChanged();

private:
    bool zoomApplies() const;

    qreal m_initialScale = 1.0;
    qreal m_scale = 1.0;
    bool m_enabled = false;
    SecureStorage *m_store = nullptr;
};
