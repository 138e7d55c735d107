/*
 * Opens the maximized view in a fixed order: take the player released by the audio cards, give it
 * to a new state, push the page with that state, wire up closing, then start the state.
 */
#include "show_maximized_media_view.h"

#include "core/frame/app_frame.h"
#include "features/dashboard/widgets/server_content/media/audio_card/server_media_audio_card_state.h"
#include "features/dashboard/widgets/server_content/media/maximized/maximized_media_view_state.h"

#include <QPointer>

void showMaximizedMediaView(QQuickItem *context, const MaximizedMediaViewInputs &inputs)
{
    // Before anything else: the item's own card hands over its live player, the others stop.
    std::unique_ptr<MediaPlayer> handedOver = ServerMediaAudioCard::releaseAll(inputs.item.id);
    auto *state = new MaximizedMediaViewState(inputs);
    state->setHandedOverPlayer(std::move(handedOver));
    QObject *route = AppFrame::instance().pushRecordPage(
        context, QUrl(QStringLiteral("qrc:/qt/qml/Corvalen/features/dashboard/widgets/server_content/media/maximized/MaximizedMediaView.qml")),
        state,
        {{QStringLiteral("barrierDismissible"), true},
         {QStringLiteral("barrierLabel"), QStringLiteral("Close Maximized Media")},
         {QStringLiteral("transition"), QStringLiteral("maximized")}});
    if (!route)
        return;
    // With the route as context object, the connection ends when the route is destroyed, so the
    // lambda cannot run on a dead pointer.
    QObject::connect(state, &MaximizedMediaViewState::closeRequested, route,
                     [route] { QMetaObject::invokeMethod(route, "close", Q_ARG(QVariant, QVariant())); });
    // Comes after the connection, so a close requested during the start already reaches the route.
    state->start();
}
