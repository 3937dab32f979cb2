// Runs a program as a child process and collects what it printed, for tests of the real
// program's command line and of what it leaves on disk.
#pragma once

#include <functional>
#include <string>
#include <vector>

struct ProgramRun {
    int status = -1;  // exit status, or 128 + signal number
    std::string out;
    std::string err;
    long peakKb = 0;  // the most memory it held (resident set, KiB)
};

// Runs program with args in folder cwd, with the extra environment entries ("NAME=value")
// added to the test's own. Kills it after timeoutSeconds.
ProgramRun RunProgramIn(const std::string& cwd, const std::string& program,
                        const std::vector<std::string>& args,
                        const std::vector<std::string>& environment = {},
                        int timeoutSeconds = 30);
// The same, for a program that runs until it is closed: after seconds it is asked to end with
// SIGTERM, as closing its window would (and killed if it has not ended 10 s later).
ProgramRun RunProgramFor(const std::string& cwd, const std::string& program,
                         const std::vector<std::string>& args,
                         const std::vector<std::string>& environment, double seconds);

// Runs it as RunProgramIn does, and asks it to close as a desktop would (SIGTERM) as soon as
// done(what it printed so far) holds, checked ten times a second; killed when it has not ended
// after timeoutSeconds.
ProgramRun RunProgramUntil(const std::string& cwd, const std::string& program,
                           const std::vector<std::string>& args,
                           const std::vector<std::string>& environment,
                           const std::function<bool(const ProgramRun&)>& done,
                           int timeoutSeconds = 60);
