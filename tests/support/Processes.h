#pragma once
// Outside programs that run beside a test or a benchmark (nginx).

#include <sys/types.h>

#include <string>
#include <vector>

namespace tarn::test {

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
