#pragma once

#include <optional>

#include <nlohmann/json.hpp>

#include "features/dashboard/models/media_ids.h"
#include "shared/services/json/json_value.h"

using DefaultTabs = OrderedMap<QString, ServerMediaTab>;

// The seen-media document of one user:
//   {"version": 1, "servers": {"<server id>": {"server-video": [ids...], ..., "default_media_tab": "server-image"}}}
namespace SeenMediaDocument {

// The seen sets; empty when there is no document, another version, or any malformed part.
ServerMediaIds parseSeen(const std::optional<JsonObject> &document);
// The default tabs; tab lists are not looked at, so a bad tab list keeps the default tabs.
DefaultTabs parseDefaultTabs(const std::optional<JsonObject> &document);
// Servers in the order of the seen sets, then those that only have a default tab.
nlohmann::ordered_json build(const ServerMediaIds &seen, const DefaultTabs &defaultTabs);

} // namespace SeenMediaDocument
