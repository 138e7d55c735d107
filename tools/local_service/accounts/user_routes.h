#pragma once

class Router;
struct ServiceContext;

// "/user/register", "/user/log-in", "/user/refresh-access-token", "/user/forgot-password".
void addUserRoutes(Router &router, ServiceContext &context);
