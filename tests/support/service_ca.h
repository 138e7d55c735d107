#pragma once

#include <QString>

#include "local_service.h"
#include "support/local_hosts.h"

// Trusts the local service's CA in this process the way development builds do: writes it to
// `caFile` and trusts that file, so point the hosts first. False when a step fails.
inline bool trustServiceCa(LocalService &service, const QString &caFile)
{
    return service.writeCaCertificate(caFile) && trustCaFile(caFile);
}
