/*
 * Prints benchmark results to standard output and sets Qt's platform, which only works before the
 * QApplication is constructed.
 */
#include "bench/bench_support.h"

void printFigure(const char* name, double value, const char* unit) {
    std::printf("%s %.3f %s\n", name, value, unit);
    std::fflush(stdout);
}

void printCount(const char* name, qint64 count, const char* unit) {
    std::printf("%s %lld %s\n", name, static_cast<long long>(count), unit);
    std::fflush(stdout);
}

void useOffscreenUnlessChosen() {
    // A variable set to an empty string counts as no choice and is overwritten.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}
