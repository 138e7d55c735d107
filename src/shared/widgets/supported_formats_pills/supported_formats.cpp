/*
 * Gives QML one map per media kind, joining the fixed label, context, icon and colour written here
 * with the chips held in m_table. C++ and QML share the one instance that AppServices hands out.
 * The map is a copy and no signal tells of a new table, so setTable has to run before a view asks.
 */
#include "shared/widgets/supported_formats_pills/supported_formats.h"

#include "shared/services/app_services.h"
#include "shared/utils/app_colours.h"
#include "shared/widgets/qml_service.h"

SupportedFormats &SupportedFormats::instance()
{
    return AppServices::get<SupportedFormats>();
}

SupportedFormats *SupportedFormats::create(QQmlEngine *, QJSEngine *)
{
    return qmlService(instance());
}

QVariantMap SupportedFormats::category(int category) const
{
    struct Kind
    {
        const char *label;
        const char *mediaContext;
        const char *icon;
        QColor colour;
    };
    const Kind kinds[] = {
        {"Video", "server-video", "assets/icons/video.svg", AppColours::cyan()},
        {"Image", "server-image", "assets/icons/image.svg", AppColours::magenta()},
        {"Audio", "server-audio", "assets/icons/audio.svg", AppColours::yellow()},
    };
    // One index reads both `kinds` and m_table, so both keep the order Video, Image, Audio. Other
    // numbers are clamped: -1 gives Video, 7 gives Audio.
    const int index = qBound(0, category, 2);
    const Kind &kind = kinds[index];
    return {
        {QStringLiteral("label"), QString::fromLatin1(kind.label)},
        {QStringLiteral("mediaContext"), QString::fromLatin1(kind.mediaContext)},
        {QStringLiteral("icon"), QString::fromLatin1(kind.icon)},
        {QStringLiteral("colour"), kind.colour},
        {QStringLiteral("chipBackground"), m_table[index].chipBackground},
        {QStringLiteral("chips"), m_table[index].chips},
    };
}
