/*
 * Runs another program as a child process, collects what it prints through two pipes, and reports
 * its exit status and peak memory. The three public functions share Run and differ in what ends
 * the program: a time limit, a span after which it is asked to close, or a condition on its
 * output. The parent reads until both pipes close or time runs out, and only then collects the
 * child.
 */
#include "support/run_program.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>

extern char** environ;

namespace {

// Reads once, so it is called only after poll reports the pipe. End of file or an error closes the
// stream, while an interrupted read leaves it open for the next round.
void Drain(int fd, std::string* into, bool* open) {
    char buffer[4096];
    const ssize_t got = read(fd, buffer, sizeof buffer);
    if (got > 0) into->append(buffer, static_cast<size_t>(got));
    else if (got == 0 || errno != EINTR) *open = false;
}

// Runs the program; when done(what it printed so far) holds, checked ten times a second, it is
// asked to close as a desktop would (SIGTERM). At the deadline it is sent the signal, and if
// that is not SIGKILL, killed 10 s later.
ProgramRun Run(const std::string& cwd, const std::string& program,
               const std::vector<std::string>& args, const std::vector<std::string>& environment,
               const std::function<bool(const ProgramRun&)>& done, double seconds, int signal) {
    // The close-on-exec flag drops the pipe ends when the program starts; the copies dup2 makes as
    // 1 and 2 do not carry it and stay.
    int out[2], err[2];
    ProgramRun run;
    if (pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0) return run;
    std::vector<std::string> words{program};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<std::string> env;
    // An entry given replaces the test's own of the same name: the C library reads the first.
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        // The equals sign is kept, so that "PATH=" does not match a given "PATHX=1".
        const std::string name = entry.substr(0, entry.find('=') + 1);
        const bool replaced = std::any_of(environment.begin(), environment.end(),
                                          [&](const std::string& given) { return given.rfind(name, 0) == 0; });
        if (!replaced) env.push_back(entry);
    }
    env.insert(env.end(), environment.begin(), environment.end());

    const pid_t pid = fork();
    if (pid == 0) {
        dup2(out[1], 1);
        dup2(err[1], 2);
        // A relative program path is resolved after this change of folder. Status 126 means the
        // folder failed, 127 the start; _exit keeps the child from flushing output buffers copied
        // from the parent.
        if (chdir(cwd.c_str()) != 0) _exit(126);
        std::vector<char*> argv, envp;
        for (std::string& w : words) argv.push_back(w.data());
        for (std::string& e : env) envp.push_back(e.data());
        argv.push_back(nullptr);
        envp.push_back(nullptr);
        execve(program.c_str(), argv.data(), envp.data());
        _exit(127);
    }
    // While the parent held a write end, reading would never reach the end of file.
    close(out[1]);
    close(err[1]);
    bool outOpen = true, errOpen = true, asked = false;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    for (;;) {
        while ((outOpen || errOpen) && std::chrono::steady_clock::now() < deadline) {
            if (done && !asked && done(run)) {
                kill(pid, SIGTERM);
                asked = true;
            }
            // poll skips an entry whose descriptor is -1, so a closed stream does not wake it
            // again.
            pollfd fds[2] = {{outOpen ? out[0] : -1, POLLIN, 0}, {errOpen ? err[0] : -1, POLLIN, 0}};
            if (poll(fds, 2, 100) <= 0) continue;
            if (fds[0].revents) Drain(out[0], &run.out, &outOpen);
            if (fds[1].revents) Drain(err[0], &run.err, &errOpen);
        }
        // The end is told by the pipes, not by the exit: a process that inherited them keeps this
        // waiting until the deadline.
        if (!outOpen && !errOpen) break;
        kill(pid, signal);
        if (signal == SIGKILL) break;
        signal = SIGKILL;
        deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    }
    close(out[0]);
    close(err[0]);
    int status = 0;
    rusage usage{};
    while (wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) continue;
    // A death by signal becomes 128 plus its number: SIGKILL, 9, gives 137.
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    run.peakKb = usage.ru_maxrss;
    return run;
}

}  // namespace

ProgramRun RunProgramIn(const std::string& cwd, const std::string& program,
                        const std::vector<std::string>& args,
                        const std::vector<std::string>& environment, int timeoutSeconds) {
    return Run(cwd, program, args, environment, {}, timeoutSeconds, SIGKILL);
}

// A program that handles SIGTERM can still finish and report its own status.
ProgramRun RunProgramFor(const std::string& cwd, const std::string& program,
                         const std::vector<std::string>& args,
                         const std::vector<std::string>& environment, double seconds) {
    return Run(cwd, program, args, environment, {}, seconds, SIGTERM);
}

// The condition sees partial output and is not asked again once it has held. The time limit still
// applies after that.
ProgramRun RunProgramUntil(const std::string& cwd, const std::string& program,
                           const std::vector<std::string>& args,
                           const std::vector<std::string>& environment,
                           const std::function<bool(const ProgramRun&)>& done, int timeoutSeconds) {
    return Run(cwd, program, args, environment, done, timeoutSeconds, SIGKILL);
}
