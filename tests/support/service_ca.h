#pragma once

#include <QString>

#include "local_service.h"
#include "shared/services/app_hosts.h"

// Trusts the local service's CA in this process the way development builds do: writes it to
// `caFile`, names that file in CORVALEN_EXTRA_CA_FILE and reloads the hosts, so set the host
// variables first. False when a step fails.
inline bool trustServiceCa(LocalService &service, const QString &caFile)
{
    if (!service.writeCaCertificate(caFile))
        return false;
    qputenv("CORVALEN_EXTRA_CA_FILE", caFile.toLocal8Bit());
    AppHosts::reloadForTests();
    return AppHosts::installExtraCa();
}
