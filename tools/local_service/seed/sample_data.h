#pragma once

#include <QString>

struct ServiceContext;

// Sample users, servers, members and media for the demo. The passwords are those the README's
// demo section lists.
void seedSampleData(ServiceContext &context, const QString &mediaCacheDir);
