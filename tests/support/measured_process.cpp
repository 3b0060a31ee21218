/*
 * Runs a program under a memory-reporting helper, collects its standard output through a pipe and
 * applies one deadline to the whole run. The clock starts just before the spawn and serves both
 * drain() and the wait for the exit, so time spent in one counts against the other. The report
 * file is read only after the child has been waited for.
 */
#include "tests/support/measured_process.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cerrno>
#include <csignal>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

// Reads what the child writes until it closes its end or the deadline passes; false on time-out.
bool drain(int fd, QByteArray& into, const QElapsedTimer& clock, int timeoutMs) {
    char buffer[65536];
    for (;;) {
        const qint64 left = timeoutMs - clock.elapsed();
        if (left <= 0)
            return false;
        pollfd watched{fd, POLLIN, 0};
        // Waits at most a second at a time, and no longer than what remains: with 2500 ms allowed
        // and 1800 gone, 700.
        const int ready = poll(&watched, 1, int(qMin<qint64>(left, 1000)));
        if (ready < 0 && errno != EINTR)
            return true;
        // Here a negative result means an interrupting signal and 0 an idle slice; both go back to
        // recompute the time left.
        if (ready <= 0)
            continue;
        const ssize_t got = read(fd, buffer, sizeof buffer);
        // 0 means that every write end of the pipe is closed; a read error ends the collection the
        // same way.
        if (got <= 0)
            return true;
        into.append(buffer, qsizetype(got));
    }
}

} // namespace

MeasuredRun runMeasured(const QString& program, const QStringList& arguments, int timeoutMs) {
    MeasuredRun run;
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
        return run;
    // The command runs under a small helper that reports its peak memory to a file.
    QTemporaryDir scratch;
    const QString report = scratch.filePath(QStringLiteral("peak"));
    QList<QByteArray> argumentBytes{QByteArrayLiteral(TOVRIN_PEAK_MEMORY_TOOL), report.toLocal8Bit(),
                                    program.toLocal8Bit()};
    for (const QString& argument : arguments)
        argumentBytes.append(argument.toLocal8Bit());
    std::vector<char*> argv;
    // argv points into the buffers of argumentBytes, so that list must stay unchanged and alive
    // until the spawn.
    for (QByteArray& argument : argumentBytes)
        argv.push_back(argument.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[1]);
    QElapsedTimer clock;
    clock.start();
    pid_t child = 0;
    const int spawned = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // While the parent holds a write end the pipe cannot reach its end, and drain() would run
    // until the deadline.
    close(pipeEnds[1]);
    if (spawned != 0) {
        close(pipeEnds[0]);
        return run;
    }
    run.started = true;
    run.timedOut = !drain(pipeEnds[0], run.standardOutput, clock, timeoutMs);
    close(pipeEnds[0]);
    int status = 0;
    // A child that closed its output may still be running: wait for it no longer than the deadline.
    while (!run.timedOut && waitpid(child, &status, WNOHANG) == 0) {
        run.timedOut = clock.elapsed() >= timeoutMs;
        if (!run.timedOut)
            usleep(10000);
    }
    if (run.timedOut) {
        kill(child, SIGKILL);
        while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
    }
    run.elapsedMs = clock.elapsed();
    QFile peak(report);
    if (peak.open(QIODevice::ReadOnly))
        run.peakResidentKiB = peak.readAll().trimmed().toLong();
    // This is the helper's own status; one ended by a signal, as by the kill above, gives -1.
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}
