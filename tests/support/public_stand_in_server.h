#pragma once

#include "tests/support/loopback_server.h"
#include "web/transfer_limits.h"

// A scripted loopback server that stands for a host on the internet: requests made with limits()
// take its port on the loopback address for a public server, and every other address by the
// program's own rule. So a redirect from it to another loopback port is one from the internet
// into the user's machine, with only 127.0.0.1 to listen on.
class PublicStandInServer : public LoopbackServer {
public:
    // base, with its server check changed as above.
    TransferLimits limits(TransferLimits base = {}) const;
    // Answers path with "302 Found" and location.
    void redirect(const QString& path, const QString& location);
};
