#pragma once

class Router;
struct ServiceContext;

// Comments of one media item: list, create, reply, edit, delete (kept as a mark).
void addCommentRoutes(Router &router, ServiceContext &context);
