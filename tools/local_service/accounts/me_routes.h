#pragma once

class Router;
struct ServiceContext;

// The signed-in user's own record, username and identifier changes, and the profile picture.
void addMeRoutes(Router &router, ServiceContext &context);
