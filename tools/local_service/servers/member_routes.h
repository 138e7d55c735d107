#pragma once

class Router;
struct ServiceContext;

// Members, admins, kicks, bans, the invite code, storage and the dashboard reply of a server.
void addMemberRoutes(Router &router, ServiceContext &context);
