// Test support: starting the built rur.rorov in a program directory of the test's own, with its
// own registry and runtime folders, collecting its standard error, and ending it the way a
// user's close does (SIGTERM).
#pragma once

#include "base/testsupport/temp_dir.h"
#include "tests/support/hang_bound.h"

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <optional>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <vector>

extern char** environ;

namespace testsupport {

// A program directory with the built program and its databases, plus registry and runtime
// folders, all below one temporary folder. The environment of this process points at them, so
// the test reads the same registry and named objects as the program.
class ProgramFixture {
public:
    ProgramFixture()
    {
        useSystemFolders(dir_);
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        ::setenv("RUR_UNATTENDED", "1", 1);
        program_ = dir_.path() + "program/";
        std::filesystem::copy(RUR_PROGRAM_DIR_BUILT "Database", program_ + "Database",
                              std::filesystem::copy_options::recursive);
        // The optional manuals are there unless a test removes them.
        writeFile(program_ + "manual.pdf", "%PDF-1.4\n");
        writeFile(program_ + "anleit.pdf", "%PDF-1.4\n");
    }

    const std::string& programDir() const { return program_; }
    std::string logFile() const { return program_ + "logs/DEBUG.LOG"; }
    const TempDir& dir() const { return dir_; }

private:
    TempDir dir_;
    std::string program_;
};

// One run of a built program (RUR_PROGRAM_DIR_BUILT "rur.rorov" unless named) on the fixture's
// folders.
class ProgramRun {
public:
    ProgramRun(const ProgramFixture& fixture, const std::vector<std::string>& arguments = {},
               const std::string& programName = "rur.rorov")
        : errorFile_(fixture.dir().path() + "stderr-" + std::to_string(++count()) + ".txt")
    {
        const std::string program = RUR_PROGRAM_DIR_BUILT + programName;
        std::vector<std::string> args = {program};
        args.insert(args.end(), arguments.begin(), arguments.end());
        std::vector<char*> argv;
        for (auto& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 2, errorFile_.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        if (posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), environ) != 0)
            pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
    }

    ~ProgramRun()
    {
        if (pid_ > 0 && !exitCode_) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }

    bool started() const { return pid_ > 0; }
    pid_t pid() const { return pid_; }

    // The exit code (0..255) once the program ended within the time; nullopt while it runs. The
    // default time only bounds a hang: a program starting on a loaded machine may take long.
    std::optional<int> waitForExit(std::chrono::milliseconds timeout = kHangBound)
    {
        const auto end = std::chrono::steady_clock::now() + timeout;
        while (!exitCode_) {
            int status = 0;
            const pid_t done = ::waitpid(pid_, &status, WNOHANG);
            if (done == pid_) {
                exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
                break;
            }
            if (std::chrono::steady_clock::now() >= end)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return exitCode_;
    }

    bool running() { return !waitForExit(std::chrono::milliseconds(0)); }

    // Asks the program to close as a user would, and waits for its end.
    std::optional<int> close(std::chrono::milliseconds timeout = kHangBound)
    {
        if (running())
            ::kill(pid_, SIGTERM);
        return waitForExit(timeout);
    }

    std::string standardError() const { return readFile(errorFile_); }

private:
    static int& count()
    {
        static int n = 0;
        return n;
    }

    std::string errorFile_;
    pid_t pid_ = -1;
    std::optional<int> exitCode_;
};

// Polls the condition every 10 ms until it holds or the time is up (by default a bound against
// a hang only).
template <class Condition>
bool waitUntil(Condition condition, std::chrono::milliseconds timeout = kHangBound)
{
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

}  // namespace testsupport

#include "platform/win/named_event.h"

namespace testsupport {

// True when the named event exists and is set, as a running program's guard is.
inline bool namedEventIsSet(const std::string& name)
{
    if (!win::namedEventExists(name))
        return false;
    win::NamedEvent event;
    if (!event.create(name, win::NamedEvent::Reset::Manual, false))
        return false;
    return event.isSet();
}

}  // namespace testsupport
