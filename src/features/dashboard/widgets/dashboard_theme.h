/*
 * Hands the dashboard's colours and one animation duration to QML through a singleton that keeps
 * no values of its own. The getters are static and forward to the shared C++ definitions, so a
 * value edited there reaches widgets and QML alike. The properties are CONSTANT and have no change
 * signal: a binding will not follow a value that changes while the program runs.
 */
#pragma once

#include <QColor>
#include <QObject>
#include <QtQml/qqmlregistration.h>

#include "features/dashboard/utils/dashboard_palette.h"

// The dashboard's colours and dimensions for QML.
class DashboardTheme : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QColor emptyStateIcon READ emptyStateIcon CONSTANT)
    Q_PROPERTY(QColor emptyStateText READ emptyStateText CONSTANT)
    Q_PROPERTY(QColor userAvatarHoverDim READ userAvatarHoverDim CONSTANT)
    Q_PROPERTY(QColor destructiveText READ destructiveText CONSTANT)
    Q_PROPERTY(QColor destructivePill READ destructivePill CONSTANT)
    Q_PROPERTY(int serverBannerTooltipAnimationDuration READ serverBannerTooltipAnimationDuration CONSTANT)

public:
    using QObject::QObject;

    static QColor emptyStateIcon() { return DashboardColours::emptyStateIcon(); }
    static QColor emptyStateText() { return DashboardColours::emptyStateText(); }
    static QColor userAvatarHoverDim() { return DashboardColours::userAvatarHoverDim(); }
    static QColor destructiveText() { return DashboardColours::destructiveText(); }
    static QColor destructivePill() { return DashboardColours::destructivePill(); }
    static int serverBannerTooltipAnimationDuration() { return DashboardDimensions::serverBannerTooltipAnimationDuration; }
};
