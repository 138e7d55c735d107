/*
 * Converts between the stored JSON document and the in-memory seen sets and default tabs. Both
 * parsers take the server list from `servers` and walk it with `forEachServer`, but they judge
 * errors separately: a malformed id list empties the result of `parseSeen` and leaves that of
 * `parseDefaultTabs` alone. `build` goes the other way and joins both maps under one object per
 * server.
 */
#include "features/dashboard/utils/new_media/seen_media_document.h"

namespace {

constexpr std::string_view defaultTabKey = "default_media_tab";

// The "servers" object of a version-1 document.
std::optional<JsonObject> servers(const std::optional<JsonObject> &document)
{
    if (!document)
        return std::nullopt;
    // A document without a version is treated like one of another version: nothing is read from
    // it.
    const auto version = document->value("version");
    if (!version || version->toDouble() != 1.0)
        return std::nullopt;
    const auto servers = document->value("servers");
    return servers ? servers->toObject() : std::nullopt;
}

QString text(std::string_view view) { return QString::fromUtf8(view.data(), qsizetype(view.size())); }

// Calls visit(server id, server object) for each server; false when one is not an object.
template <typename F> bool forEachServer(const JsonObject &servers, F &&visit)
{
    // The walk has no early exit, so the flag turns the remaining calls into no-ops. Once false it
    // stays false, since the check comes before the next visit can assign it.
    bool valid = true;
    servers.forEach([&](std::string_view id, const JsonValue &value) {
        const auto server = value.toObject();
        if (!valid || !server) {
            valid = false;
            return;
        }
        valid = visit(text(id), *server);
    });
    return valid;
}

// One element that is not a string voids the whole list, so a caller never gets a partial set. An
// empty array is valid and gives an empty set.
std::optional<MediaIdSet> idSet(const JsonValue &value)
{
    const auto array = value.toArray();
    if (!array)
        return std::nullopt;
    MediaIdSet ids;
    bool valid = true;
    array->forEach([&](const JsonValue &element) {
        const auto id = element.toString();
        if (!id)
            valid = false;
        else if (valid)
            ids.insert(*id);
    });
    return valid ? std::optional(ids) : std::nullopt;
}

} // namespace

ServerMediaIds SeenMediaDocument::parseSeen(const std::optional<JsonObject> &document)
{
    const auto all = servers(document);
    if (!all)
        return {};
    ServerMediaIds seen;
    const bool valid = forEachServer(*all, [&](const QString &id, const JsonObject &server) {
        // A server with no seen set gets no entry, as in the document written back.
        TabMediaIds tabs;
        bool tabsValid = true;
        server.forEach([&](std::string_view key, const JsonValue &value) {
            // A key that names no tab is passed over, not treated as an error; the default-tab
            // entry sits among the tab lists in the same object.
            const auto tab = ServerMediaTab::fromMediaContext(text(key));
            if (!tab || !tabsValid)
                return;
            const auto ids = idSet(value);
            if (!ids)
                tabsValid = false;
            else
                tabs.insert(*tab, *ids);
        });
        // May still add the tabs read before a bad list; they are dropped with the rest at the
        // end.
        if (!tabs.isEmpty()) {
            TabMediaIds &entry = seen.entry(id);
            tabs.forEach([&](const ServerMediaTab &tab, const MediaIdSet &ids) { entry.insert(tab, ids); });
        }
        return tabsValid;
    });
    // All or nothing: one bad list in one server discards the seen sets of every server.
    return valid ? seen : ServerMediaIds();
}

DefaultTabs SeenMediaDocument::parseDefaultTabs(const std::optional<JsonObject> &document)
{
    const auto all = servers(document);
    if (!all)
        return {};
    DefaultTabs defaults;
    const bool valid = forEachServer(*all, [&](const QString &id, const JsonObject &server) {
        const auto value = server.value(defaultTabKey);
        const auto context = value ? value->toString() : std::nullopt;
        // A missing, non-text or unknown tab just leaves this server without a default.
        if (const auto tab = context ? ServerMediaTab::fromMediaContext(*context) : std::nullopt)
            defaults.insert(id, *tab);
        // Always true, so only a server that is not an object can void the default tabs.
        return true;
    });
    return valid ? defaults : DefaultTabs();
}

nlohmann::ordered_json SeenMediaDocument::build(const ServerMediaIds &seen, const DefaultTabs &defaultTabs)
{
    // The ordered JSON type keeps insertion order, so the output follows the order of the maps.
    nlohmann::ordered_json servers = nlohmann::ordered_json::object();
    seen.forEach([&](const QString &serverId, const TabMediaIds &tabs) {
        nlohmann::ordered_json server = nlohmann::ordered_json::object();
        tabs.forEach([&](const ServerMediaTab &tab, const MediaIdSet &ids) {
            nlohmann::ordered_json list = nlohmann::ordered_json::array();
            for (const QString &id : ids)
                list.push_back(id.toStdString());
            server[tab.mediaContext().toStdString()] = std::move(list);
        });
        // Added after the lists, in the same object, so a server in both maps gets one entry.
        if (const ServerMediaTab *tab = defaultTabs.find(serverId))
            server[std::string(defaultTabKey)] = tab->mediaContext().toStdString();
        servers[serverId.toStdString()] = std::move(server);
    });
    // Without this second pass, a default tab whose server has no seen entry would be lost on
    // saving.
    defaultTabs.forEach([&](const QString &serverId, const ServerMediaTab &tab) {
        if (!seen.contains(serverId))
            servers[serverId.toStdString()] = {{std::string(defaultTabKey), tab.mediaContext().toStdString()}};
    });
    // The library reads a braced list of pairs that each start with a string as an object.
    return {{"version", 1}, {"servers", std::move(servers)}};
}
