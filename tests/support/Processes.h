#pragma once
// Running the outside programs that tests talk to (curl, wrk, nginx).

#include <sys/types.h>

#include <string>
#include <vector>

namespace tarn::test {

struct CommandResult {
    int exitStatus = -1;
    std::string output;  // standard output
};

// Runs a shell command to completion and captures its standard output.
CommandResult runCommand(const std::string& command);

// A program started in the background, stopped (SIGTERM, then waited for) when this goes.
class ChildProcess {
public:
    explicit ChildProcess(const std::vector<std::string>& argv);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;
    pid_t pid() const { return pid_; }

private:
    pid_t pid_ = -1;
};

// Whether a program is on PATH.
bool haveProgram(const std::string& name);

}  // namespace tarn::test
