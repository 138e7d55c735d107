#pragma once

#include <QColor>
#include <QString>

#include "features/dashboard/models/server_media_tab.h"

// The text, tooltip and colour of a new-media badge.
QString formatNewMediaCount(qint64 count);
QString newMediaLabel(ServerMediaTab tab, qint64 count);
QColor newMediaColour(ServerMediaTab tab);
