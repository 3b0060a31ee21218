// Runs a command and writes its peak resident memory in KiB to a report file, then exits as the
// command did (128 + signal when a signal ended it).
//   peak_memory REPORT PROGRAM [ARGUMENT...]
// The kernel counts into a child's peak the memory of the process it was started from when that
// process shared or copied its address space (vfork, fork). A test process that has grown large
// would inflate every figure; this small helper starts the command from its own small address space.
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

int main(int argc, char* argv[]) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: peak_memory REPORT PROGRAM [ARGUMENT...]\n");
        return 2;
    }
    const pid_t child = fork();
    if (child < 0)
        return 125;
    if (child == 0) {
        // Killing this helper (a time-out) must not leave the command running.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        execv(argv[2], argv + 2);
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    while (wait4(child, &status, 0, &usage) < 0) {
        if (errno != EINTR)
            return 125;
    }
    if (FILE* report = std::fopen(argv[1], "w")) {
        std::fprintf(report, "%ld\n", usage.ru_maxrss);
        std::fclose(report);
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}
