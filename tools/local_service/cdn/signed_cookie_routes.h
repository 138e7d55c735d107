#pragma once

class Router;
struct ServiceContext;

// The two endpoints that hand out signed CDN cookies: for shared assets and per server.
void addSignedCookieRoutes(Router &router, ServiceContext &context);
