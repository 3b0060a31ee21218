/*
 * Makes one loopback port count as a public server by wrapping the program's own address rule.
 */
#include "tests/support/public_stand_in_server.h"

#include "web/server_address.h"

TransferLimits PublicStandInServer::limits(TransferLimits base) const {
    // The port is copied when limits() runs, so start() must have succeeded before; until then it
    // is 0.
    base.isLocalServer = [publicPort = int(port())](const char* address, int serverPort) {
        return !(serverPort == publicPort && qstrcmp(address, "127.0.0.1") == 0) && isLocalNetworkAddress(address);
    };
    return base;
}

void PublicStandInServer::redirect(const QString& path, const QString& location) {
    LoopbackRoute route;
    route.status = 302;
    route.body = "moved\n";
    route.headers = {{"Location", location.toUtf8()}, {"Content-Type", "text/plain"}};
    setRoute(path, route);
}
