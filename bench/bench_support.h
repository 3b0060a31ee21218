#pragma once

#include <QApplication>

#include <cstdio>

// Prints one figure on a line of its own as "name value unit", at once, so that what a benchmark
// measured before a later step fails is kept.
void printFigure(const char* name, double value, const char* unit);
// The same for a count: bytes, rows.
void printCount(const char* name, qint64 count, const char* unit);

// Makes Qt use the offscreen platform unless the caller chose another, so that benchmarks that make
// windows run without a display.
void useOffscreenUnlessChosen();

// Runs measure(server) with a widgets application on the offscreen platform and a started Server (a
// loopback or hostile server of the tests); 1 when the server does not come up.
template <typename Server, typename Measure> int runWithServer(int argc, char* argv[], Measure measure) {
    useOffscreenUnlessChosen();
    QApplication application(argc, argv);
    Server server;
    if (!server.start()) {
        std::fputs("the benchmark's server did not start\n", stderr);
        return 1;
    }
    measure(server);
    return 0;
}
