// Starting other programs of the system and waiting for them. Programs are started by absolute
// path with an argument list, never through a shell. Exit codes are 8 bits here: -1 arrives as
// 255, a child ended by a signal reports 128 + the signal's number (as shells do), and one ended
// by terminate() reports the code given there. Programs that return a wider value print it on
// standard output; runAndCollectOutput() reads it.
#pragma once

#include "platform/win/wait.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace win {

struct StartOptions {
    std::string workingDirectory;  // empty: the caller's
    bool newProcessGroup = false;  // the terminal's Ctrl-C at the caller does not reach the child
    bool idlePriority = false;     // the child runs at the lowest scheduling priority (nice 19)
    bool captureOutput = false;    // standard output goes to a pipe read by Process::readOutput
    // When set, standard input reads this text and then its end, so a secret reaches the child
    // without showing on its command line. At most what one pipe holds (64 KiB); it is written
    // before the child starts.
    std::optional<std::string> input;
};

class Process {
public:
    Process();
    // A child still running is left running (as closing a handle does) and reaped in the
    // background when it ends, so it never stays a zombie.
    ~Process();
    Process(Process&&) noexcept;
    Process& operator=(Process&&) noexcept;

    // Starts `program` (an absolute path) with `args`, the arguments after the program name.
    // The child inherits the environment, standard input and standard error.
    bool start(const std::string& program, const std::vector<std::string>& args,
               const StartOptions& options = {}, std::string* error = nullptr);
    bool isStarted() const;
    int id() const;  // the child's process id; 0 when none was started

    // True when the child ended within `timeoutMs` (0 tests at once, kInfinite never times out).
    bool wait(std::uint32_t timeoutMs);
    bool hasEnded() { return wait(0); }
    // 0..255 once the child ended; none while it runs or when its end could not be read.
    std::optional<int> exitCode() const;

    // Kills the child at once with SIGKILL (there is no grace period, as with TerminateProcess)
    // and waits for it; its exit code then reads `exitCode` (8 bits). False when it had ended.
    bool terminate(int exitCode);

    // Asks the child to end (SIGTERM, as the kill command does), so it can finish its work
    // first; does not wait. False when it had ended.
    bool askToEnd();

    // Reads the captured standard output into `into` until the child closes it or ends, or for at
    // most `timeoutMs`. True when all of it was read (at once when output is not captured).
    bool readOutput(std::string& into, std::uint32_t timeoutMs);

    // Gives the child up: this object forgets it and it is reaped in the background.
    void detach();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;

    friend int startDetached(const std::string&, const std::vector<std::string>&, const StartOptions&,
                             std::string*);
};

// Starts a program that the caller neither waits for nor watches, cut off from the caller's
// terminal and process group (setsid); no zombie is left when it ends. Returns its process id,
// 0 on failure.
int startDetached(const std::string& program, const std::vector<std::string>& args,
                  const StartOptions& options = {}, std::string* error = nullptr);

int currentProcessId();

struct RunResult {
    bool started = false;
    bool finished = false;  // ended within the time-out; otherwise it was terminated
    int exitCode = -1;      // 0..255 when finished
    std::string output;     // its standard output, at most kMaxCollectedOutput bytes
    std::string error;      // why it could not be started
};

inline constexpr std::size_t kMaxCollectedOutput = 1 << 20;

// Runs a program, collects its standard output and waits at most `timeoutMs` for it to end; a
// child still running then is terminated and the result is not finished.
RunResult runAndCollectOutput(const std::string& program, const std::vector<std::string>& args,
                              std::uint32_t timeoutMs, const StartOptions& options = {});

}  // namespace win
