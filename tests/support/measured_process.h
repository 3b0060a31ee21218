#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// How a child process ended and what it cost.
struct MeasuredRun {
    bool started = false;
    bool timedOut = false;
    // Exit status, 128 + the signal when a signal ended the process, or -1 when it was killed at the deadline.
    int exitCode = -1;
    QByteArray standardOutput;
    // Peak resident memory of the program alone, from the kernel's accounting at its end; 0 when it was
    // killed at the deadline.
    long peakResidentKiB = 0;
    qint64 elapsedMs = 0;
};

// Runs program with arguments, collecting its standard output (its error output goes to ours),
// and kills it once timeoutMs have passed.
MeasuredRun runMeasured(const QString& program, const QStringList& arguments, int timeoutMs);
