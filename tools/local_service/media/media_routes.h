#pragma once

class Router;
struct ServiceContext;

// One media item, likes, views, deletion and the reserve, verify and cancel steps of an upload.
void addMediaRoutes(Router &router, ServiceContext &context);
