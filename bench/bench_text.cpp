// Figures for the text functions: the one Split the program makes at start-up, and the cost of
// each function on a megabyte of text, where a rewrite-per-replacement would be quadratic.
#include "bench/bench_support.h"
#include "text/text_functions.h"

#include <QElapsedTimer>
#include <QString>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <limits>

namespace {

// Fastest of `rounds` timings of `work`, in nanoseconds.
qint64 fastestNs(int rounds, const std::function<void()>& work) {
    qint64 best = std::numeric_limits<qint64>::max();
    for (int round = 0; round < rounds; ++round) {
        QElapsedTimer timer;
        timer.start();
        work();
        best = std::min(best, timer.nsecsElapsed());
    }
    return best;
}

// About a million 16-bit characters: words of seven letters, each followed by a colon.
QString megabyteOfFields() {
    QString text;
    text.reserve(1 << 20);
    while (text.size() < (1 << 20))
        text += QStringLiteral("abcdefg:");
    return text;
}

} // namespace

int main() {
    volatile qsizetype sink = 0;

    const QString record = QStringLiteral("editor@blog.example:The Example Blog:blog.example/feed.xml:blog.example:"
                                          "12:00:00 AM");
    constexpr int splitsPerRound = 20000;
    const qint64 splitNs = fastestNs(5, [&] {
        for (int i = 0; i < splitsPerRound; ++i)
            sink = sink + text::Split(record, QStringLiteral(":"), -1, text::BinaryCompare).size();
    });
    printFigure("split_record_ns", double(splitNs) / splitsPerRound, "ns");

    const QString big = megabyteOfFields();
    const auto ms = [](qint64 ns) { return double(ns) / 1e6; };
    printFigure("split_1MB_ms", ms(fastestNs(5, [&] { sink = sink + text::Split(big, QStringLiteral(":")).size(); })),
                "ms");
    printFigure(
        "replace_1MB_ms",
        ms(fastestNs(5, [&] { sink = sink + text::Replace(big, QStringLiteral(":"), QStringLiteral("--")).size(); })),
        "ms");
    printFigure(
        "replace_1MB_text_compare_ms",
        ms(fastestNs(
            5, [&] { sink = sink + text::Replace(big, QStringLiteral("G:"), QStringLiteral("-"), 1, -1, 1).size(); })),
        "ms");
    printFigure("instrrev_1MB_miss_ms",
                ms(fastestNs(5, [&] { sink = sink + text::InStrRev(big, QStringLiteral("zz")); })), "ms");
    return sink < 0;
}
