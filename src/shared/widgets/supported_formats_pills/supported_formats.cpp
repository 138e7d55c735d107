#include "supported_formats.h"

#include "features/dashboard/widgets/server_content/media/maximized/utils/maximized_media_colours.h"
#include "features/dashboard/widgets/server_content/media/navigation/upload/models/supported_media.h"
#include "shared/utils/app_colours.h"

QVariantMap SupportedFormats::category(int category) const
{
    struct Kind
    {
        const char *label;
        const char *mediaContext;
        const char *icon;
        QColor colour;
        QColor chipBackground;
    };
    const Kind kinds[] = {
        {"Video", "server-video", "assets/icons/video.svg", AppColours::cyan(), MaximizedMediaColours::metadataPillBgCyan()},
        {"Image", "server-image", "assets/icons/image.svg", AppColours::magenta(),
         MaximizedMediaColours::metadataPillBgMagenta()},
        {"Audio", "server-audio", "assets/icons/audio.svg", AppColours::yellow(),
         MaximizedMediaColours::metadataPillBgYellow()},
    };
    const Kind &kind = kinds[qBound(0, category, 2)];
    return {
        {QStringLiteral("label"), QString::fromLatin1(kind.label)},
        {QStringLiteral("mediaContext"), QString::fromLatin1(kind.mediaContext)},
        {QStringLiteral("icon"), QString::fromLatin1(kind.icon)},
        {QStringLiteral("colour"), kind.colour},
        {QStringLiteral("chipBackground"), kind.chipBackground},
        {QStringLiteral("chips"), SupportedMediaLists::pillLabels(QString::fromLatin1(kind.mediaContext))},
    };
}
