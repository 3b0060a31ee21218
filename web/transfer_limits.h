#pragma once

#include <QtGlobal>

#include <chrono>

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
};
