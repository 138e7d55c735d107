/*
 * Keeps one process-wide record of the frame's page host and repaint boundary and answers lookups
 * from it. Readers treat a missing record like an empty one, so they can be called before the
 * frame has registered.
 */
#include "shared/widgets/frame_overlays.h"

#include <QLoggingCategory>

#include "shared/services/app_services.h"

Q_LOGGING_CATEGORY(lcFrameOverlays, "corvalen.frame")

namespace {
// Held by the process-wide owner, so nothing registered outlives the application object.
struct Registered
{
    // A plain pointer that does not clear itself, so a host must unregister before it is
    // destroyed.
    FrameOverlays::PageHost *pageHost = nullptr;
    QPointer<QQuickItem> repaintBoundary;
};

Registered *registered()
{
    return AppServices::find<Registered>();
}
} // namespace

void FrameOverlays::setPageHost(PageHost *host)
{
    AppServices::get<Registered>().pageHost = host;
}

void FrameOverlays::unsetPageHost(PageHost *host)
{
    // Only the current host can clear the entry: if B has replaced A, a late call from A leaves B
    // registered.
    if (Registered *held = registered(); held && held->pageHost == host)
        held->pageHost = nullptr;
}

void FrameOverlays::setRepaintBoundary(QQuickItem *boundary)
{
    AppServices::get<Registered>().repaintBoundary = boundary;
}

QQuickItem *FrameOverlays::overlayHost()
{
    const Registered *held = registered();
    return held && held->pageHost ? held->pageHost->overlayHost() : nullptr;
}

QObject *FrameOverlays::pushRecordPage(const QObject *context, const QUrl &page, QObject *record, const QVariantMap &options)
{
    const Registered *held = registered();
    if (!held || !held->pageHost) {
        qCWarning(lcFrameOverlays).noquote() << "No page stack to open" << page.fileName() << "on";
        delete record;
        return nullptr;
    }
    return held->pageHost->pushRecordPage(context, page, record, options);
}

QQuickItem *FrameOverlays::repaintBoundary()
{
    const Registered *held = registered();
    return held ? held->repaintBoundary.data() : nullptr;
}
