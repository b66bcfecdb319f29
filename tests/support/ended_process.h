// The id of a process that has ended, for tests of files that name the process that made them:
// a child made and waited for here. The system hands the number out again only after it has
// gone round its whole range of ids, so it names no running process while a test looks at it.
#pragma once

#include <stdexcept>

#include <sys/wait.h>
#include <unistd.h>

namespace testsupport {

inline long endedProcessId()
{
    const pid_t child = ::fork();
    if (child < 0)
        throw std::runtime_error("fork failed");
    if (child == 0)
        ::_exit(0);
    int status = 0;
    if (::waitpid(child, &status, 0) != child)
        throw std::runtime_error("waitpid failed");
    return child;
}

}  // namespace testsupport
