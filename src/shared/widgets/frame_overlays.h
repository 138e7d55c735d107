#pragma once

#include <QPointer>
#include <QQuickItem>
#include <QUrl>
#include <QVariantMap>

// What the views of this layer use of the application frame, which sits above them: the frame
// registers its page host and its repaint boundary here, so a dialog or the eyedropper finds
// them without knowing the frame.
class FrameOverlays
{
public:
    // The frame's overlay layer and page stack.
    class PageHost
    {
    public:
        virtual QQuickItem *overlayHost() const = 0;
        virtual QObject *pushRecordPage(const QObject *context, const QUrl &page, QObject *record,
                                        const QVariantMap &options) = 0;

    protected:
        ~PageHost() = default;
    };

    // Registers the page host until it unregisters itself (null); one at a time.
    static void setPageHost(PageHost *host);
    static void unsetPageHost(PageHost *host);
    static void setRepaintBoundary(QQuickItem *boundary);

    // The overlay host of the registered frame, or null.
    static QQuickItem *overlayHost();
    // Pushes `page` with `record` through the registered frame; without one the record is
    // deleted, the reason logged and null returned, as when the frame has no page stack.
    static QObject *pushRecordPage(const QObject *context, const QUrl &page, QObject *record,
                                   const QVariantMap &options = {{QStringLiteral("barrierDismissible"), false}});
    // The item that encloses the whole window content, or null while none exists.
    static QQuickItem *repaintBoundary();
};
