#pragma once

#include "web/server_address.h"

#include <QtGlobal>

#include <chrono>
#include <functional>

// Every bound a request of the program keeps. The defaults are the program's own; tests pass shorter
// time bounds (TransferLimits{.totalTimeout = 1s}) so that a time-out is seen quickly.
struct TransferLimits {
    // Connecting (name lookup and TCP/TLS handshake) gives up after this long.
    std::chrono::milliseconds connectTimeout{10'000};
    // The whole request, redirects included, ends after this long.
    std::chrono::milliseconds totalTimeout{30'000};
    // A transfer slower than lowSpeedBytesPerSecond for lowSpeedTime is aborted early.
    long lowSpeedBytesPerSecond = 100;
    std::chrono::seconds lowSpeedTime{10};
    // The body, counted after decompression, may hold at most this many bytes.
    qint64 maxBodyBytes = 16 * 1024 * 1024;
    // Redirects followed before the request fails; only http and https are ever followed.
    long maxRedirects = 5;
    // Whether a server, by its numeric address and port, lies in the user's own machine or network.
    // Once a request has reached a server outside it, no redirect takes it to one inside; a request
    // that starts inside may move about there. Tests let one loopback port stand for a public host.
    std::function<bool(const char* address, int port)> isLocalServer = [](const char* address, int) {
        return isLocalNetworkAddress(address);
    };
};
