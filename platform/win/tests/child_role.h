// Lets a test binary act as the child process of its own multi-process tests. Started as
// `<binary> --child-role ROLE ARG...`, it runs ROLE before any test and exits with the role's
// result, so the tests need no separate program.
#pragma once

#include "tests/support/hang_bound.h"

#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace childrole {

using Role = std::function<int(const std::vector<std::string>& args)>;

inline constexpr const char* kFlag = "--child-role";

// The running binary's own path, to start it again as a child.
inline std::string ownExecutable()
{
    char path[4096];
    const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
    return n > 0 ? std::string(path, static_cast<std::size_t>(n)) : std::string();
}

// The arguments that make a child play `role`.
inline std::vector<std::string> arguments(const std::string& role, std::vector<std::string> args = {})
{
    args.insert(args.begin(), {kFlag, role});
    return args;
}

// Runs before main(): plays the role named on the command line and exits, or returns false.
inline bool playIfAsked(const std::map<std::string, Role>& roles)
{
    std::ifstream in("/proc/self/cmdline", std::ios::binary);
    const std::string raw((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::string> argv;
    std::string current;
    for (char c : raw) {
        if (c == '\0') {
            argv.push_back(current);
            current.clear();
        } else {
            current += c;
        }
    }
    if (argv.size() < 3 || argv[1] != kFlag)
        return false;
    const auto role = roles.find(argv[2]);
    const int code = role == roles.end() ? 99 : role->second({argv.begin() + 3, argv.end()});
    std::fflush(stdout);
    ::_exit(code);
}

// How long a test waits for a child (to start, answer, end) before it counts as hung.
using testsupport::kHangBoundMs;

// Polls `condition` until it holds or `timeoutMs` passed; true when it held.
inline bool waitUntil(const std::function<bool()>& condition, int timeoutMs)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

}  // namespace childrole
