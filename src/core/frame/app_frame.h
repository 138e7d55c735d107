#pragma once

#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QUrl>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include "shared/widgets/frame_overlays.h"

class QJSEngine;
class QQmlEngine;

// What the application frame offers every view: the overlay host (pop-ups, tooltips, menus
// and the page stack of modal dialogs, all inside the zoomed content) and the shared flags
// the frame observes.
class AppFrame : public QObject, public FrameOverlays::PageHost
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QQuickItem *overlayHost READ overlayHost WRITE setOverlayHost NOTIFY overlayHostChanged)
    Q_PROPERTY(bool dashboardVisible READ dashboardVisible NOTIFY dashboardVisibleChanged)
    Q_PROPERTY(bool fullScreen READ fullScreen NOTIFY fullScreenChanged)
public:
    static AppFrame &instance();
    static AppFrame *create(QQmlEngine *, QJSEngine *);

    QQuickItem *overlayHost() const override { return m_overlayHost; }
    void setOverlayHost(QQuickItem *host);
    bool dashboardVisible() const;
    bool fullScreen() const;

    // Pushes the page component at `page` on the page stack, with `record` as its "dialog"
    // property and the route's `options` (by default a barrier that clicks do not dismiss); the
    // record then belongs to the route. Null when no page stack shows in the window of `context`
    // or the page does not build: the record is deleted then and the reason logged.
    QObject *pushRecordPage(const QObject *context, const QUrl &page, QObject *record,
                            const QVariantMap &options = {{QStringLiteral("barrierDismissible"), false}}) override;

    // The dialog route that shows `item`, or null.
    static QObject *enclosingRoute(const QQuickItem *item);
    // Asks `route` to close through its one close path, which the dialog may refuse (a menu
    // open inside it). False when refused, already closing, or `route` is no route.
    static bool requestRouteClose(QObject *route);

signals:
    void overlayHostChanged();
    void dashboardVisibleChanged();
    void fullScreenChanged();

private:
    friend class AppServices;
    AppFrame();
    ~AppFrame() override;
    QPointer<QQuickItem> m_overlayHost;
};
