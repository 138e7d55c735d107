#pragma once

#include <QString>

// The remote hosts the client talks to. Compiled-in defaults; in a build with
// CORVALEN_DEVELOPMENT_OVERRIDES on (development and tests) the environment variables
// CORVALEN_API_HOST, CORVALEN_CDN_HOST and CORVALEN_DOWNLOAD_HOST ("host[:port]") replace them
// and CORVALEN_EXTRA_CA_FILE adds CAs, read once on first use. The scheme is always https.
class AppHosts
{
public:
    static QString api();
    static QString cdn();
    static QString download();

    // Path of a PEM file with CA certificates trusted in addition to the system's (or empty,
    // always in a release build).
    static QString extraCaFile();

    // Adds the extra CA certificates to the process-wide default TLS configuration, so every
    // network client trusts them. Returns false when the file is set but holds no certificate.
    static bool installExtraCa();

    // Tests only: forget the values read so far so the environment is read again.
    static void reloadForTests();
};
