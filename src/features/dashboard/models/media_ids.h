#pragma once

#include <QString>

#include "features/dashboard/models/server_media_tab.h"
#include "shared/utils/ordered_map.h"
#include "shared/utils/ordered_set.h"

// Media ids per tab and per server, in the order they were met.
using MediaIdSet = OrderedSet<QString>;
using TabMediaIds = OrderedMap<ServerMediaTab, MediaIdSet>;
using ServerMediaIds = OrderedMap<QString, TabMediaIds>;
