#pragma once

class Router;
struct ServiceContext;

// Server-level endpoints: list, create, info, rename, delete, join, leave, accent colour, banner.
void addServerRoutes(Router &router, ServiceContext &context);
