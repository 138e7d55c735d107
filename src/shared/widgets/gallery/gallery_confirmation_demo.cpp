/*
 * Opens the confirmation dialog with sample texts and an action that only waits for the given
 * milliseconds.
 */
#include "shared/widgets/gallery/gallery_confirmation_demo.h"

#include <qcorotimer.h>

#include "shared/widgets/global_confirmation_dialog.h"

void GalleryConfirmationDemo::open(QQuickItem *context, int actionMs)
{
    showGlobalConfirmationDialog(
        context,
        [actionMs]() -> QCoro::Task<void> {
            // The timer is a local of the coroutine, so it lives across the wait.
            QTimer wait;
            wait.setSingleShot(true);
            wait.start(actionMs);
            co_await wait;
        },
        QStringLiteral("Are you sure you want to delete "), QStringLiteral("This action cannot be undone."),
        QStringLiteral("Photo Club"), QStringLiteral("?"));
}
