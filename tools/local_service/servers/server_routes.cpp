#include "servers/server_routes.h"

#include "http/router.h"
#include "servers/server_json.h"
#include "service_context.h"

void addServerRoutes(Router &router, ServiceContext &context)
{
    router.add("GET", QStringLiteral("/secure/servers"), [&context](const ServiceRequest &request, const QStringList &) {
        Json data = Json::array();
        for (const ServerRecord *server : context.servers.forMember(request.userId))
            data.push_back(server_json::server(context, *server));
        return ServiceReply::json(200, Json{{"message", "Servers retrieved successfully."}, {"data", data}});
    });
}
